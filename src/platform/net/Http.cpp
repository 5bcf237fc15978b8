/*
 * Fetches web addresses through one curl multi handle without blocking the caller. Get checks the
 * address, sets up an easy handle and queues it; nothing moves until done() on an unfinished
 * request pumps the queue, which advances the other transfers too. During a pump curl calls back
 * to store body bytes and check the clocks, and either callback can end the transfer after noting
 * the limit that broke. Finish then turns curl's result into the error text and releases the
 * handle. The queue and its running count have no lock, so requests have to stay on one thread.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace wl {

namespace {

// Addresses longer than this come from no catalogue the game would write.
constexpr size_t kMaxUrlLength = 2048;

struct Multi {
  CURLM* handle = nullptr;
  int running = 0;  // requests added and not yet finished or cancelled
  Multi() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handle = curl_multi_init();
  }
  ~Multi() {
    // The multi handle has to go before curl's global state does.
    if (handle) curl_multi_cleanup(handle);
    curl_global_cleanup();
  }
};
Multi& Shared() {
  static Multi m;
  return m;
}

std::string Kib(size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }
// 5000 gives "5 s", while 1500 gives "1500 ms".
std::string Secs(int ms) { return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"; }

// Only s is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The checks made before anything is sent; curl enforces the scheme again on every redirect.
std::string CheckUrl(const std::string& url) {
  if (url.empty()) return "no address";
  if (url.size() > kMaxUrlLength) return "an address longer than " + std::to_string(kMaxUrlLength) + " characters";
  size_t schemeEnd = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else
    return "only http and https addresses are fetched";
  // The cast keeps bytes of 0x80 and above from turning negative and counting as control
  // characters.
  for (char ch : url)
    if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f) return "an address with blanks or control characters";
  // For an https address with host "host" and path "/a@b" the search starts at 8 and stops at 12,
  // so the authority is "host" and the @ in the path is allowed. With no delimiter the end is npos
  // and substr takes the rest.
  const size_t authorityEnd = url.find_first_of("/?#", schemeEnd);
  const std::string authority = url.substr(schemeEnd, authorityEnd - schemeEnd);
  if (authority.empty()) return "an address without a host";
  if (authority.find('@') != std::string::npos) return "an address with credentials";
  return {};
}

}  // namespace

struct HttpInternal {
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<HttpRequest*>(user);
    const size_t n = size * count;
    // A body of exactly maxBytes still passes. Returning fewer bytes than were offered makes curl
    // end with CURLE_WRITE_ERROR, which Finish matches with limitHit_.
    if (r->body_.size() + n > r->limits_.maxBytes) {
      r->limitHit_ = "larger than " + Kib(r->limits_.maxBytes);
      return 0;  // ends the transfer now, before the rest arrives
    }
    r->body_.append(data, n);
    return n;
  }

  // A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. The total time
  // runs from Get, so time in which nobody pumps counts as well.
  static int Progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* r = static_cast<HttpRequest*>(user);
    const auto now = std::chrono::steady_clock::now();
    const auto ms = [&](auto since) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
    };
    const HttpTiming& t = r->limits_.timing;
    if (ms(r->start_) > t.totalTimeoutMs) {
      r->limitHit_ = "took longer than " + Secs(t.totalTimeoutMs);
      return 1;
    }
    // The rate floor counts from the moment the connection is up; until then the connection
    // time-out is what applies.
    if (r->windowStart_ == std::chrono::steady_clock::time_point{}) {
      curl_off_t connect = 0;
      curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_CONNECT_TIME_T, &connect);
      if (connect <= 0) return 0;
      r->windowStart_ = now;
      r->windowBytes_ = static_cast<size_t>(dlnow);
      return 0;
    }
    if (ms(r->windowStart_) >= t.rateWindowMs) {
      // With the default limits, a window opened at 4000 bytes that stands at 4900 after five
      // seconds got 900, under 1024, and the transfer ends. At 5100 it got 1100, and a new window
      // opens from there.
      const size_t got = static_cast<size_t>(dlnow) - r->windowBytes_;
      if (got < static_cast<size_t>(t.minBytesPerWindow)) {
        r->limitHit_ = "slower than " + std::to_string(t.minBytesPerWindow) + " bytes in " + Secs(t.rateWindowMs);
        return 1;
      }
      r->windowStart_ = now;
      r->windowBytes_ = static_cast<size_t>(dlnow);
    }
    return 0;
  }

  static void Pump() {
    Multi& m = Shared();
    if (!m.handle || m.running == 0) return;
    int still = 0;
    curl_multi_perform(m.handle, &still);
    int left = 0;
    // One perform can end several transfers, including those of requests other than the one being
    // asked.
    while (CURLMsg* msg = curl_multi_info_read(m.handle, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      HttpRequest* r = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      // The result goes by value because Finish removes the easy handle, after which msg is no
      // longer valid.
      if (r) r->Finish(msg->data.result);
    }
  }
};

// Returned by reference so it can be changed; a change reaches only limits made afterwards, since
// requests keep their own copy.
HttpTiming& HttpLimits::DefaultTiming() {
  static HttpTiming t;
  return t;
}

HttpLimits HttpLimits::Catalogue() {
  HttpLimits l;
  l.maxBytes = 1024 * 1024;
  l.timing = DefaultTiming();
  return l;
}

HttpLimits HttpLimits::Icon() {
  HttpLimits l;
  l.maxBytes = 512 * 1024;
  l.timing = DefaultTiming();
  return l;
}

// Never returns null: a refusal or failed set-up gives a request that is already done, with its
// error set and no easy handle.
std::unique_ptr<HttpRequest> HttpRequest::Get(const std::string& url, const HttpLimits& limits) {
  std::unique_ptr<HttpRequest> r(new HttpRequest());
  r->url_ = url;
  r->limits_ = limits;
  r->start_ = std::chrono::steady_clock::now();
  if (std::string why = CheckUrl(url); !why.empty()) {
    r->error_ = "refused " + why;
    r->done_ = true;
    return r;
  }
  Multi& m = Shared();
  CURL* e = m.handle ? curl_easy_init() : nullptr;
  if (!e) {
    r->error_ = "the download library could not start";
    r->done_ = true;
    return r;
  }
  r->easy_ = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // curl keeps this bare pointer, here and for both callbacks, and also writes into curlError_, so
  // the request must stay at one address until its handle is cleaned up.
  curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->curlError_);
  // CURLOPT_NOSIGNAL stays off: host names resolve on curl's own thread (no alarm signals), and
  // curl then keeps a peer's closed socket from raising SIGPIPE in the game.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.timing.connectTimeoutMs));
  // A backstop behind the progress check, which names the limit itself.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timing.totalTimeoutMs) + 2000L);
  // Stops an answer whose announced length is too large; the count in HttpInternal::Write covers
  // answers that announce none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Wakeline");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpInternal::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  // curl calls the progress function only when this is 0; without it the total time and rate
  // checks would not run.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpInternal::Progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, r.get());
  if (curl_multi_add_handle(m.handle, e) != CURLM_OK) {
    curl_easy_cleanup(e);
    r->easy_ = nullptr;
    r->error_ = "the download could not be queued";
    r->done_ = true;
    return r;
  }
  // Counted only once the handle is queued; Finish or the destructor takes it off again.
  ++m.running;
  return r;
}

void HttpRequest::Finish(int code) {
  CURL* e = static_cast<CURL*>(easy_);
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status_);
  curl_off_t connect = 0;
  curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connect);
  const CURLcode c = static_cast<CURLcode>(code);
  // curl's code says only that a callback stopped the transfer, so the text that callback left is
  // used.
  if (!limitHit_.empty() && (c == CURLE_WRITE_ERROR || c == CURLE_ABORTED_BY_CALLBACK)) {
    error_ = limitHit_;
  } else if (c == CURLE_OK) {
    // A complete answer is a success to curl whatever its status, so a 404 arrives here and
    // becomes "HTTP 404".
    if (status_ < 200 || status_ >= 300) error_ = "HTTP " + std::to_string(status_);
  } else if (c == CURLE_FILESIZE_EXCEEDED) {
    error_ = "larger than " + Kib(limits_.maxBytes);
  } else if (c == CURLE_TOO_MANY_REDIRECTS) {
    error_ = "more than " + std::to_string(limits_.maxRedirects) + " redirects";
  } else if (c == CURLE_UNSUPPORTED_PROTOCOL) {
    // The first address was checked before sending: either a redirect pointed to another scheme
    // (the address curl ended on is no longer http), or what came back was not an HTTP answer.
    const char* last = nullptr;
    // The string belongs to the easy handle, so it is read before the cleanup below.
    curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &last);
    const std::string_view at = last ? last : "";
    const bool http = at.substr(0, 7) == "http://" || at.substr(0, 8) == "https://";
    error_ = http ? "the server's answer is not HTTP" : "redirected to an address that is not http or https";
  } else if (c == CURLE_OPERATION_TIMEDOUT) {
    // A connect time of zero means the connection never came up.
    error_ = connect <= 0 ? "no connection within " + Secs(limits_.timing.connectTimeoutMs)
                          : "took longer than " + Secs(limits_.timing.totalTimeoutMs);
  } else {
    error_ = curlError_[0] ? std::string(curlError_) : std::string(curl_easy_strerror(c));
  }
  if (!error_.empty()) body_.clear();  // nothing half-received is handed out
  // The handle must leave the queue before it is freed. Clearing easy_ then tells the destructor
  // there is nothing to cancel, so running drops once per request.
  curl_multi_remove_handle(Shared().handle, e);
  curl_easy_cleanup(e);
  easy_ = nullptr;
  --Shared().running;
  done_ = true;
}

HttpRequest::~HttpRequest() {
  if (!easy_) return;
  CURL* e = static_cast<CURL*>(easy_);
  curl_multi_remove_handle(Shared().handle, e);
  curl_easy_cleanup(e);
  --Shared().running;
}

// A finished request no longer pumps, so other transfers advance only when an unfinished one is
// asked.
bool HttpRequest::done() {
  if (!done_) HttpInternal::Pump();
  return done_;
}

int HttpRequest::RunningCount() { return Shared().running; }

}  // namespace wl
