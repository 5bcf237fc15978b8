// HTTP GET for routines: one shared transfer queue that whoever waits on a request pumps (at most
// once a frame is plenty), so no frame ever blocks on the network. Every download comes from
// servers the game does not control, so each request carries hard limits; breaking one ends the
// transfer with an error text that names the limit.
//
//   auto req = HttpRequest::Get(url, HttpLimits::Catalogue());
//   co_await WaitUntil([&] { return req->done(); });
//   if (!req->error().empty()) ... else use req->body();
//
// Destroying a request cancels its transfer (a routine stopped by a scene unload takes its
// request with it).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace wl {

// The clocks of every request; tests shorten them so a stalled server costs milliseconds.
struct HttpTiming {
  int connectTimeoutMs = 5000;  // until the connection is up
  int totalTimeoutMs = 15000;   // the whole transfer, redirects included
  // A transfer that receives less than this many bytes in a window of this length ends (a slow
  // drip, or a server that accepted and stopped answering).
  int minBytesPerWindow = 1024;
  int rateWindowMs = 5000;
};

struct HttpLimits {
  size_t maxBytes = 1024 * 1024;  // refused as soon as more arrives (or is announced)
  int maxRedirects = 3;
  HttpTiming timing;

  static HttpTiming& DefaultTiming();  // what Catalogue() and Icon() copy
  static HttpLimits Catalogue();       // 1 MiB
  static HttpLimits Icon();            // 512 KiB
};

class HttpRequest {
 public:
  // Starts a GET. Only http and https addresses are fetched (redirects included), never with
  // credentials or cookies, with TLS peer and host verification on. A refused address gives a
  // request that is done at once with the error.
  static std::unique_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits);
  ~HttpRequest();  // cancels a transfer still running
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Moves every running transfer on (without waiting) and tells whether this one has ended.
  bool done();
  // Empty on success (a 2xx answer received whole within the limits).
  const std::string& error() const { return error_; }
  const std::string& body() const { return body_; }
  long status() const { return status_; }
  const std::string& url() const { return url_; }

  // Transfers not yet ended, of every request alive.
  static int RunningCount();

 private:
  HttpRequest() = default;
  friend struct HttpInternal;
  void Finish(int curlCode);

  std::string url_;
  HttpLimits limits_;
  std::string body_;
  std::string error_;
  std::string limitHit_;  // set by the callbacks when they end the transfer themselves
  char curlError_[256] = {};
  long status_ = 0;
  bool done_ = false;
  void* easy_ = nullptr;
  std::chrono::steady_clock::time_point start_, windowStart_;
  size_t windowBytes_ = 0;
};

}  // namespace wl
