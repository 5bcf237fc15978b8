// The connectivity probe against loopback ports that answer at once, answer late or refuse, and
// the local ad service's threads (its answering port, the native ad's delivery). These suites also
// run in the thread-sanitizer build.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "game/ads/AdsFixture.h"
#include "game/ads/CheckInternetPing_KVX.h"
#include "game/ads/Native_AdsController.h"
#include "platform/core/Time.h"

namespace wl::test {
namespace {

// A loopback listener. With `late`, its queue is kept full, so a new connection is answered only
// when the kernel retries it (about a second later).
struct Listener {
  int fd = -1, filler = -1, port = 0;
  explicit Listener(bool late) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (late) {
      filler = socket(AF_INET, SOCK_STREAM, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }
  ~Listener() {
    if (filler >= 0) close(filler);
    close(fd);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  // Frees the queue after a while, so the kernel's retry gets through.
  void DrainAfter(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
    int c = accept(fd, nullptr, nullptr);
    if (c >= 0) close(c);
  }
};

int ClosedPort() {
  Listener l(false);
  return l.port;  // closed again when l goes
}

class PingProbe : public AdsTest {
 protected:
  // Runs frames (with real time passing) until the probe answers or `limit` seconds of wall time.
  std::optional<std::pair<bool, int>> Probe(float timeScale, double limit = 5) {
    EXPECT_TRUE(LoadAdScene({}));
    Frames(1);
    Time::SetTimeScale(timeScale);
    std::optional<std::pair<bool, int>> got;
    CheckInternetPing_KVX::_instance->CheckInternetConnection(
        [&](bool ok, Ping* p) { got = std::make_pair(ok, p ? p->time() : -2); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (!got && std::chrono::steady_clock::now() < end) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
  }
};

TEST_F(PingProbe, AnswersAtOnceLateOrNever) {
  // The local service's own port answers at once.
  auto fast = Probe(1.0f);
  ASSERT_TRUE(fast);
  EXPECT_TRUE(fast->first);
  EXPECT_GE(fast->second, 0);
  EXPECT_LT(fast->second, 120);

  // A refused connection gets no answer: the budget of 1 s of game time runs out.
  Restart({{"pingTarget", "127.0.0.1:" + std::to_string(ClosedPort())}});
  auto refused = Probe(1.0f);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->first);
  EXPECT_EQ(refused->second, -1);
  EXPECT_FALSE(CheckInternetPing_KVX::_instance->busy);
  EXPECT_EQ(CheckInternetPing_KVX::_instance->tempTime, 0);
}

TEST_F(PingProbe, PausedTheBudgetStandsStillAndALateReplyIsNotOk) {
  Listener late(true);
  Restart({{"pingTarget", late.address()}});
  std::thread drain([&] { late.DrainAfter(std::chrono::milliseconds(200)); });
  auto got = Probe(0.0f);  // paused: only the reply ends the probe
  drain.join();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->first);
  EXPECT_GE(got->second, 120);
}

TEST_F(PingProbe, PausedAFastReplyLeadsToThePauseRule) {
  ASSERT_TRUE(LoadAdScene({2}));
  Seconds(1);  // the video-ad network's default placement is ready
  Time::SetTimeScale(0.0f);
  Show(0);
  for (int i = 0; i < 200 && Card().empty(); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Card(), "interstitial");
  EXPECT_EQ(CountLogs("HandleInterstitialOpened event received"), 0);  // not AdMob's
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(PingProbe, ASlowPingSendsTheCallerToAdMob) {
  Restart({{"pingTarget", "127.0.0.1:" + std::to_string(ClosedPort())}});
  ASSERT_TRUE(LoadAdScene({2}));
  Seconds(1);
  Show(0);
  Seconds(1.1);  // the probe's budget
  EXPECT_EQ(Card(), "interstitial");
  EXPECT_EQ(CountLogs("HandleInterstitialOpened event received"), 1);
}

TEST_F(PingProbe, ServiceThreadsDeliverTheNativeAdAndAnswerPings) {
  ASSERT_TRUE(LoadAdScene({}, R"(, {"name": "Native", "components": [
      {"type": "Native_AdsController", "fields": {"nativePanel": {"ref": "panel"}}}],
      "children": [{"id": "panel", "name": "Panel"}]})"));
  auto* n = FindObjectOfType<Native_AdsController>();
  for (int round = 0; round < 5; ++round) {
    Seconds(0.6);
    EXPECT_EQ(n->adStatus, AdStatus::Loaded);
    EXPECT_TRUE(n->nativePanel->activeSelf());
    auto ping = AdPlatform::StartPing(LocalAdService::pingAddress());
    for (int i = 0; i < 100 && !ping->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ping->isDone());
    n->gameObject()->SetActive(false);
    n->gameObject()->SetActive(true);
  }
}

}  // namespace
}  // namespace wl::test
