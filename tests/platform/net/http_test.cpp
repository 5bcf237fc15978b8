// Downloads against a loopback server that misbehaves in every way a real one could: each limit
// ends the transfer with an error that names it, soon, and hands out nothing half-received.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/net/Http.h"
#include "support/Loopback.h"

namespace wl::test {
namespace {

using Clock = std::chrono::steady_clock;

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = HttpLimits::DefaultTiming();
    // Short clocks: a stalled server costs a fraction of a second here.
    HttpLimits::DefaultTiming() = {1000, 2500, 1024, 400};
  }
  void TearDown() override { HttpLimits::DefaultTiming() = saved_; }

  // Pumps until the request ends; fails the test if it outlives its own limits.
  static std::unique_ptr<HttpRequest> Fetch(const std::string& url, HttpLimits limits, double* seconds = nullptr) {
    const auto start = Clock::now();
    auto r = HttpRequest::Get(url, limits);
    while (!r->done()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (Clock::now() - start > std::chrono::seconds(10)) {
        ADD_FAILURE() << url << " still running after 10 s";
        break;
      }
    }
    if (seconds) *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
  }

  Loopback server;
  HttpTiming saved_;
};

TEST_F(HttpTest, AGoodAnswerComesWholeAndWithinThreeRedirects) {
  server.Serve("/ok", "hello", "text/plain");
  server.On("/r1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  server.On("/r2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/r1"); });
  server.On("/r3", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/r2"); });
  for (const char* path : {"/ok", "/r3"}) {
    auto r = Fetch(server.Url(path), HttpLimits::Catalogue());
    EXPECT_EQ(r->error(), "") << path;
    EXPECT_EQ(r->body(), "hello") << path;
    EXPECT_EQ(r->status(), 200);
  }
  // Exactly at the limit is still allowed.
  server.Serve("/exact", std::string(512 * 1024, 'x'));
  EXPECT_EQ(Fetch(server.Url("/exact"), HttpLimits::Icon())->body().size(), 512u * 1024u);
  EXPECT_EQ(HttpRequest::RunningCount(), 0);
}

TEST_F(HttpTest, EveryLimitEndsTheTransferWithAnErrorNamingIt) {
  server.Serve("/missing404", "no", "text/plain", 404);
  server.Serve("/broken", "oops", "text/plain", 500);
  server.On("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  server.On("/tofile", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
  server.On("/toftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
  server.Serve("/announced", std::string(2 * 1024 * 1024, 'x'));
  Loopback* s = &server;
  // Accepts the request and never answers.
  server.On("/silent", [s](const httplib::Request&, httplib::Response& res) {
    for (int i = 0; i < 300 && !s->stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.set_content("late", "text/plain");
  });
  // Ten bytes every 50 ms: always something, never enough.
  server.On("/drip", [s](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [s](size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return !s->stopping() && sink.write("0123456789", 10);
    });
  });
  // A body without end and without a length.
  server.On("/endless", [s](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [s](size_t, httplib::DataSink& sink) {
      static const std::string block(64 * 1024, '[');
      return !s->stopping() && sink.write(block.data(), block.size());
    });
  });

  struct Case {
    std::string url;
    std::string error;  // a part of the expected error text
    double within;      // seconds
  };
  const std::string closedPort = "http://127.0.0.1:1/x";  // nothing listens on port 1
  const std::vector<Case> cases = {
      {server.Url("/missing404"), "HTTP 404", 3},
      {server.Url("/broken"), "HTTP 500", 3},
      {server.Url("/loop"), "more than 3 redirects", 3},
      {server.Url("/tofile"), "redirected to an address that is not http or https", 3},
      {server.Url("/toftp"), "redirected to an address that is not http or https", 3},
      {server.Url("/announced"), "larger than 1024 KiB", 3},
      {server.Url("/endless"), "larger than 1024 KiB", 3},
      {server.Url("/silent"), "slower than 1024 bytes in 400 ms", 3},
      {server.Url("/drip"), "slower than 1024 bytes in 400 ms", 3},
      {"file:///etc/passwd", "refused only http and https addresses are fetched", 0.1},
      {"ftp://127.0.0.1/x", "refused only http and https addresses are fetched", 0.1},
      {"gopher://127.0.0.1/", "refused only http and https addresses are fetched", 0.1},
      {"http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/missing404",
       "refused an address with credentials", 0.1},
      {"http://127.0.0.1/a b", "refused an address with blanks", 0.1},
      {"http://" + std::string(3000, 'a'), "refused an address longer than 2048", 0.1},
      {"", "refused no address", 0.1},
      {closedPort, "", 3},
  };
  for (const Case& c : cases) {
    double took = 0;
    auto r = Fetch(c.url, HttpLimits::Catalogue(), &took);
    EXPECT_NE(r->error(), "") << c.url;
    EXPECT_NE(r->error().find(c.error), std::string::npos) << c.url.substr(0, 80) << ": " << r->error();
    EXPECT_EQ(r->body(), "") << c.url.substr(0, 80);
    EXPECT_LT(took, c.within) << c.url.substr(0, 80);
  }
  EXPECT_EQ(server.Hits("/missing404"), 1);  // the credentials were refused before anything was sent
  EXPECT_EQ(server.Hits("/loop"), 4);        // the first request and three redirects
  EXPECT_EQ(HttpRequest::RunningCount(), 0);
}

TEST_F(HttpTest, TheIconLimitIsSmallerAndTheWholeTransferHasAClock) {
  server.Serve("/big", std::string(600 * 1024, 'x'));
  EXPECT_EQ(Fetch(server.Url("/big"), HttpLimits::Icon())->error(), "larger than 512 KiB");
  EXPECT_EQ(Fetch(server.Url("/big"), HttpLimits::Catalogue())->error(), "");
  // Fast enough for the rate floor, too slow for the whole-transfer clock.
  Loopback* s = &server;
  server.On("/steady", [s](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [s](size_t, httplib::DataSink& sink) {
      static const std::string block(2048, 'x');
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return !s->stopping() && sink.write(block.data(), block.size());
    });
  });
  double took = 0;
  auto r = Fetch(server.Url("/steady"), HttpLimits::Catalogue(), &took);
  EXPECT_EQ(r->error(), "took longer than 2500 ms");
  EXPECT_GT(took, 2.4);
  EXPECT_LT(took, 5.0);
}

TEST_F(HttpTest, AServerThatNeverAcceptsTheConnectionTimesOut) {
  // A listening socket whose accept queue is full: the kernel drops further connection attempts,
  // so the client waits for a connection that never comes.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double took = 0;
  auto r = Fetch("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x", HttpLimits::Catalogue(), &took);
  EXPECT_EQ(r->error(), "no connection within 1 s");
  EXPECT_GT(took, 0.9);
  EXPECT_LT(took, 3.0);
  for (int c : fillers) close(c);
  close(listener);
}

// A server that answers every connection with bytes that are no HTTP at all, then hangs up.
TEST_F(HttpTest, AnAnswerThatIsNotHttpIsNamedAsSuchNotAsARedirect) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::thread raw([listener] {
    for (int k = 0; k < 2; ++k) {
      const int c = accept(listener, nullptr, nullptr);
      if (c < 0) return;
      char request[2048];
      (void)!read(c, request, sizeof request);
      (void)!write(c, "\x89\x01garbage\r\n\r\n", 13);
      close(c);
    }
  });
  const std::string rawUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
  server.On("/toraw", [rawUrl](const httplib::Request&, httplib::Response& res) { res.set_redirect(rawUrl); });
  for (const std::string& url : {rawUrl, server.Url("/toraw")})
    EXPECT_EQ(Fetch(url, HttpLimits::Catalogue())->error(), "the server's answer is not HTTP") << url;
  raw.join();
  close(listener);
}

TEST_F(HttpTest, DestroyingARequestCancelsItsTransfer) {
  Loopback* s = &server;
  server.On("/silent", [s](const httplib::Request&, httplib::Response& res) {
    for (int i = 0; i < 300 && !s->stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.set_content("late", "text/plain");
  });
  auto r = HttpRequest::Get(server.Url("/silent"), HttpLimits::Catalogue());
  for (int i = 0; i < 50 && server.Hits("/silent") == 0; ++i) {
    r->done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server.Hits("/silent"), 1);
  EXPECT_EQ(HttpRequest::RunningCount(), 1);
  r.reset();
  EXPECT_EQ(HttpRequest::RunningCount(), 0);
}

}  // namespace
}  // namespace wl::test
