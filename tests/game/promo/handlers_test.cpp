// The three handlers against a loopback server: the first run, the cache on later runs, the
// version rule, icons, the built-in list, hostile catalogues and icons, a damaged cache, no
// address, a scene left mid-download and a data folder that takes no writes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game/promo/Catalogue.h"
#include "game/promo/MoreAppsHandler.h"
#include "game/promo/SinglePromo.h"
#include "game/ui/MainMenu.h"
#include "platform/net/CacheFile.h"
#include "platform/net/Http.h"
#include "support/EngineTest.h"
#include "support/Loopback.h"

namespace wl::test {
namespace {

namespace fs = std::filesystem;
// The identifier set for the running app, equal to the id of "The game" in the built-in list
// below. Entries with it must stay out of the list and off the card.
constexpr const char* kSelf = "com.wakeline.game";

// Has no icon field: CatalogueText derives the icon from the app's position.
struct TestApp {
  std::string title, id;
};

// Fixture for the handlers: a loopback server plays the catalogue host, Load builds a small menu
// scene, Settle runs frames until the downloads are done, and the tests then look at the files,
// the log and what the menu shows.
class PromoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The timings are shared by the whole process, so they are kept here and put back in TearDown.
    saved_ = HttpLimits::DefaultTiming();
    HttpLimits::DefaultTiming() = {1000, 2500, 1024, 400};
    NewRun();
    Application::SetIdentifier(kSelf);
    Application::SetSetting("crossPromoUrl", server.Url("/catalogue.json"));
    Application::SetSetting("storeWebURL", "https://store.example");
    for (int i = 0; i < 4; ++i) {
      // The widths run from 48 to 51, so the four pictures differ in their bytes and a test can
      // tell which one was saved or shown.
      icons.push_back(Picture(48 + i, 48));
      server.Serve("/icon" + std::to_string(i) + ".png", icons.back(), "image/png");
    }
  }
  void TearDown() override {
    // Goes first, because a hook set by a test can hold references to that test's locals, which no
    // longer exist here.
    CacheFile::BeforeRenameHook() = nullptr;
    HttpLimits::DefaultTiming() = saved_;
    Application::SetSetting("storeWebURL", "page:store.html");
    EngineTest::TearDown();
  }
  // A new run of the app: the once-per-run checks are due again.
  static void NewRun() {
    MoreAppsHandler::_updatesChecked = false;
    SelfCrossPromotionHandler::_updatesChecked = false;
    NativeAdsHandler::_updatesChecked = false;
  }

  // App number i gets the picture firstIcon + i. With firstIcon 2, two apps use icon2 and icon3,
  // which lets a newer catalogue bring pictures unlike the cached ones. Titles and ids go in
  // unescaped.
  std::string CatalogueText(int version, const std::vector<TestApp>& apps, int firstIcon = 0) {
    std::string s = "{\"Version\": " + std::to_string(version) + ", \"AppsList-Android\": [";
    for (size_t i = 0; i < apps.size(); ++i)
      s += std::string(i ? ", " : "") + "{\"AppTitle\": \"" + apps[i].title + "\", \"IconUrl\": \"" +
           server.Url("/icon" + std::to_string(firstIcon + static_cast<int>(i)) + ".png") + "\", \"Id\": \"" +
           apps[i].id + "\"}";
    return s + "]}";
  }
  void ServeCatalogue(const std::string& text) { server.Serve("/catalogue.json", text, "application/json"); }

  // The menu's pieces: a promo card for `single` ("" for none) and the list page.
  bool Load(const std::string& single = "SelfCrossPromotionHandler") {
    std::string promo;
    if (!single.empty()) {
      // The two card handlers name their close button differently, and only
      // SelfCrossPromotionHandler is given an OkBtn. The field names have to follow the type.
      const bool self = single == "SelfCrossPromotionHandler";
      promo = R"(, {"name": "Promo", "components": [{"type": ")" + single + R"(", "fields": {"logOn": true,
          "PromoImage": {"ref": "card/Icon"}, "PlayBtn": {"ref": "card/Icon"}, "promoCard": {"ref": "card"},
          "titleText": {"ref": "card/Title"}, )" +
              (self ? R"("closeBtn": {"ref": "card/Close"}, "OkBtn": {"ref": "card/Get"})"
                    : R"("closeButton": {"ref": "card/Close"})") +
              "}}]}";
    }
    // The card starts inactive, so a card seen later was switched on by its handler. configFileUrl
    // names an address the test server doesn't use, so a request that arrives there came from the
    // setting.
    return LoadScene(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
        {"id": "card", "name": "Card", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}],
         "children": [
          {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
          {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "Get", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
          {"name": "Close", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
        {"id": "more", "name": "More", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
        {"id": "list", "name": "List", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [800, 400]}},
          {"type": "ListView", "fields": {"content": {"ref": "content"}}}], "children": [
          {"id": "content", "name": "Content", "components": [{"type": "RectTransform", "fields": {
            "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1]}}]}]}]},
      {"name": "MoreApps", "components": [
        {"type": "MoreAppsHandler", "fields": {"logOn": true, "configFileUrl": "http://127.0.0.1:1/unused",
          "_moreAppsBtn": {"ref": "more"}, "list": {"ref": "list"}}},
        {"type": "MoreAppsStaticItems", "fields": {"android": [
          {"icon": "white", "name": "Built-in A", "id": "com.builtin.a"},
          {"icon": "grey", "name": "The game", "id": "com.wakeline.game"}],
          "ios": [{"icon": "black", "name": "Other platform", "id": "com.builtin.ios"}]}}]})" +
                     promo + "]}");
  }

  // Frames (with a little wall time each) until no download has run for a while.
  void Settle(double maxSeconds = 8) {
    const auto start = std::chrono::steady_clock::now();
    // Counts quiet frames in a row and starts again at any running download. One quiet frame
    // proves little: a finished catalogue leads to icon downloads, and the count can be 0 between
    // the two.
    int idle = 0;
    while (idle < 20) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      idle = HttpRequest::RunningCount() == 0 ? idle + 1 : 0;
      // The limit is in real time, as the server answers in real time. Running out is recorded as
      // a failure and the test goes on with its other checks.
      if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(maxSeconds)) {
        ADD_FAILURE() << "downloads still running after " << maxSeconds << " s";
        return;
      }
    }
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // A missing file gives empty text here, so the tests use fs::exists where absence matters.
  static std::string Slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Plants a file as an earlier run would have left it. It goes through CacheFile::Write and so
  // sets off BeforeRenameHook: a test that counts writes must install its hook after its Put
  // calls. A failed ASSERT leaves only this helper.
  void Put(const std::string& name, const std::string& bytes) {
    std::string err;
    ASSERT_TRUE(CacheFile::Write(Path(name), bytes, err)) << err;
  }
  // Looked up again on each call, because loading a scene replaces the handlers and a pointer from
  // before the load must not be used.
  MoreAppsHandler* More() { return FindObjectOfType<MoreAppsHandler>(); }
  // Searches by the base class, so it finds either kind of card.
  SinglePromoHandler* Single() { return FindObjectOfType<SinglePromoHandler>(); }
  // Reads the titles from the rows themselves, so it checks what the player would see and not what
  // the handler has stored.
  std::vector<std::string> ListTitles() {
    std::vector<std::string> out;
    ListView* l = More()->list.get();
    for (int i = 0; i < l->itemCount(); ++i)
      out.push_back(l->item(i)->transform()->Find("Title")->gameObject()->GetComponent<Text>()->text);
    return out;
  }
  bool MoreButtonShown() { return More()->_moreAppsBtn->gameObject()->activeSelf(); }
  // Counts the log lines that contain the text. The log runs on across scenes and runs in one
  // test, so the expected numbers are totals since the start or the last clear.
  int Count(const std::string& line) const {
    int n = 0;
    for (auto& l : logs) n += l.find(line) != std::string::npos;
    return n;
  }

  Loopback server;
  std::vector<std::string> icons;
  HttpTiming saved_;
};

TEST_F(PromoTest, TheFirstRunDownloadsAndLaterRunsShowTheCacheAndCheckOnce) {
  // The game sits in the middle, so leaving it out of the list must not shift the pictures of the
  // apps after it.
  const std::string text = CatalogueText(1, {{"App A", "com.a"}, {"Self", kSelf}, {"App B", "com.b"}});
  ServeCatalogue(text);
  ASSERT_TRUE(Load());
  Frames(1);
  // The built-in list shows at once, without the game itself.
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"Built-in A"});
  EXPECT_TRUE(MoreButtonShown());
  Settle();
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"App A", "App B"}));
  EXPECT_TRUE(MoreButtonShown());
  for (const char* file : {"MoreAppsDescriptor.json", "SelfCrossPromoDescriptor.json"})
    EXPECT_EQ(Slurp(Path(file)), text);
  // Pictures are saved by catalogue position, including number 1, which belongs to the game itself
  // and isn't listed. Two hits per picture come from the two handlers, each with its own file
  // prefix.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Slurp(Path("MoreAppIcon_" + std::to_string(i) + ".png")), icons[static_cast<size_t>(i)]);
    EXPECT_EQ(Slurp(Path("SelfCrossPromo_" + std::to_string(i) + ".png")), icons[static_cast<size_t>(i)]);
    EXPECT_EQ(server.Hits("/icon" + std::to_string(i) + ".png"), 2);  // once per handler class
  }
  EXPECT_EQ(server.Hits("/catalogue.json"), 2);
  EXPECT_EQ(Count("MoreAppsPage: First time file load"), 1);
  EXPECT_EQ(Count("SelfCrossPromo: First time file load"), 1);
  EXPECT_EQ(Count("MoreAppsPage: Descriptor downloaded"), 1);
  EXPECT_EQ(Count("MoreAppsPage: data path: " + Path("MoreAppsDescriptor.json")), 1);
  SinglePromoHandler* single = Single();
  // The pick is random, so the checks must hold for each of the three. The index must lead to the
  // same id in the catalogue, and the card is hidden exactly when that id is the game's.
  ASSERT_GE(single->randomNumberofApps, 0);
  ASSERT_LT(single->randomNumberofApps, 3);
  EXPECT_EQ(single->id,
            std::vector<std::string>({"com.a", kSelf, "com.b"})[static_cast<size_t>(single->randomNumberofApps)]);
  EXPECT_EQ(single->promoCard->activeSelf(), single->id != kSelf);

  // The same run, the menu loaded again: the cache, and no second check.
  ASSERT_TRUE(Load());
  Settle();
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"App A", "App B"}));
  // Still the two requests from before: the static flags were not reset, so the second menu shows
  // the cache and asks for nothing.
  EXPECT_EQ(server.Hits("/catalogue.json"), 2);

  // A later run: the cache at once, one check each, an equal version changes nothing.
  NewRun();
  ASSERT_TRUE(Load());
  Frames(2);
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"App A", "App B"}));
  Settle();
  // Two more checks, one per handler, make 4. The pictures stay at 2 hits because the version was
  // equal and the cached files serve.
  EXPECT_EQ(server.Hits("/catalogue.json"), 4);
  EXPECT_EQ(server.Hits("/icon0.png"), 2);
  EXPECT_EQ(Count("MoreAppsPage: Downloaded version is not new."), 1);
  EXPECT_EQ(Count("SelfCrossPromo: Downloaded version is not new."), 1);
}

// Starts from a cache of version 3 without picture 1 and offers a different catalogue that is also
// version 3.
TEST_F(PromoTest, AnEqualVersionChangesNothingNotEvenMissingIcons) {
  const std::string cached = CatalogueText(3, {{"App A", "com.a"}, {"App B", "com.b"}, {"App C", "com.c"}});
  Put("MoreAppsDescriptor.json", cached);
  Put("MoreAppIcon_0.png", icons[0]);
  Put("MoreAppIcon_2.png", icons[2]);
  server.Serve("/icon1.png", "gone", "text/plain", 404);
  // Other app, other bytes, same number. The cached file must stay as it was, which shows that the
  // version alone decides and not a comparison of the texts.
  ServeCatalogue(" " + CatalogueText(3, {{"Other", "com.other"}}) + " ");
  ASSERT_TRUE(Load(""));
  Settle();
  EXPECT_EQ(server.Hits("/icon1.png"), 1);  // tried once, from the cache, before the check
  EXPECT_EQ(Count("MoreAppsPage: WWW error: HTTP 404"), 1);
  // The spelling is the one the game logs, so it has to stay like this for the count to match.
  EXPECT_EQ(Count("MoreAppsPage: Failded to load image"), 1);
  EXPECT_EQ(Count("MoreAppsPage: Downloaded version is not new."), 1);
  EXPECT_EQ(Slurp(Path("MoreAppsDescriptor.json")), cached);
  EXPECT_FALSE(fs::exists(Path("MoreAppIcon_1.png")));
  // App B has no picture and is left out, while App C keeps picture 2, its own position.
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"App A", "App C"}));
}

TEST_F(PromoTest, AHigherVersionWithFewerAppsDropsTheIconsPastItsEndBeforeItIsWritten) {
  Put("MoreAppsDescriptor.json", CatalogueText(1, {{"App A", "com.a"}, {"App B", "com.b"}, {"App C", "com.c"}}));
  for (int i = 0; i < 3; ++i) Put("MoreAppIcon_" + std::to_string(i) + ".png", icons[static_cast<size_t>(i)]);
  // The one new app takes picture 3, so a leftover picture 0 from version 1 can't pass for the new
  // one.
  const std::string newer = CatalogueText(2, {{"App D", "com.d"}}, 3);
  ServeCatalogue(newer);
  std::vector<bool> iconsWhenWritten;
  const std::string descriptor = Path("MoreAppsDescriptor.json");
  // Runs just before a finished temporary file takes its final name. For the catalogue it notes
  // whether pictures 1 and 2 still exist, so they must be gone while the old catalogue is still in
  // place. A stop in between then can't leave a new catalogue beside the old one's extra pictures.
  CacheFile::BeforeRenameHook() = [&](const std::string& temp) {
    if (temp.rfind(descriptor, 0) == 0)
      for (int i = 1; i < 3; ++i)
        iconsWhenWritten.push_back(fs::exists(Path("MoreAppIcon_" + std::to_string(i) + ".png")));
  };
  ASSERT_TRUE(Load(""));
  Settle();
  // Exactly two entries, so the catalogue was also written just once.
  EXPECT_EQ(iconsWhenWritten, (std::vector<bool>{false, false}));
  EXPECT_EQ(Slurp(descriptor), newer);
  EXPECT_EQ(Slurp(Path("MoreAppIcon_0.png")), icons[3]);  // every icon fetched again
  EXPECT_FALSE(fs::exists(Path("MoreAppIcon_1.png")));
  EXPECT_FALSE(fs::exists(Path("MoreAppIcon_2.png")));
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"App D"});
  EXPECT_EQ(server.Hits("/catalogue.json"), 1);
}

TEST_F(PromoTest, AnIconThatFailsWithANewerCatalogueLeavesNoOldPictureAtItsPlace) {
  Put("MoreAppsDescriptor.json", CatalogueText(1, {{"App A", "com.a"}, {"App B", "com.b"}}));
  Put("MoreAppIcon_0.png", icons[0]);
  Put("MoreAppIcon_1.png", icons[1]);
  // The new apps use pictures 2 and 3 at positions 0 and 1. Picture 2 is not found, so position 0
  // ends without one.
  ServeCatalogue(CatalogueText(2, {{"Beta New", "com.beta"}, {"App D", "com.d"}}, 2));
  server.Serve("/icon2.png", "gone", "text/plain", 404);
  ASSERT_TRUE(Load(""));
  Settle();
  // Left in place, this file would show App A's picture under the title of Beta New, because files
  // are matched to apps by position alone.
  EXPECT_FALSE(fs::exists(Path("MoreAppIcon_0.png")));
  EXPECT_EQ(Slurp(Path("MoreAppIcon_1.png")), icons[3]);
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"App D"});
  // The next run shows the cached catalogue: the app without a picture stays out of the list.
  NewRun();
  ASSERT_TRUE(Load(""));
  Settle();
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"App D"});
}

TEST_F(PromoTest, TheRandomChoiceMayBeTheGameItselfAndThenNothingIsShown) {
  // With one entry, the random choice has to fall on the game itself.
  ServeCatalogue(CatalogueText(1, {{"Self", kSelf}}));
  for (const char* type : {"SelfCrossPromotionHandler", "NativeAdsHandler"}) {
    NewRun();
    ASSERT_TRUE(Load(type));
    Settle();
    SinglePromoHandler* s = Single();
    EXPECT_EQ(s->id, kSelf) << type;
    EXPECT_FALSE(s->promoCard->activeSelf()) << type;
    EXPECT_FALSE(s->PromoImage->enabled()) << type;
    // Found through the card and not through a handler field, because the two handler types name
    // that field differently.
    EXPECT_FALSE(s->PromoImage->gameObject()->transform()->parent()->Find("Close")->gameObject()->activeSelf());
    // The play button still carries the action for that id.
    EXPECT_EQ(s->PlayBtn->listenerCount(), 1) << type;
    // The picture is downloaded and saved even though it isn't shown, under the prefix of the
    // handler's own class.
    EXPECT_TRUE(fs::exists(Path(std::string(s->iconPrefix()) + "0.png"))) << type;
  }
  EXPECT_EQ(Count("NativeAds: First time file load"), 1);
  // The list page never lists the game, from the catalogue or built in: the catalogue's only
  // entry is ready, so the built-in entries went and the list is empty.
  EXPECT_EQ(ListTitles(), std::vector<std::string>{});
  EXPECT_FALSE(MoreButtonShown());
}

TEST_F(PromoTest, ANewerCatalogueReplacesThePlayButtonsActionInsteadOfAddingOne) {
  Put("SelfCrossPromoDescriptor.json", CatalogueText(1, {{"App A", "com.a"}}));
  Put("SelfCrossPromo_0.png", icons[0]);
  // App B gets picture 1, which is 48 + 1 = 49 pixels wide. The width checked below tells it from
  // the cached picture of App A.
  ServeCatalogue(CatalogueText(2, {{"App B", "com.b"}}, 1));
  ASSERT_TRUE(Load());
  Settle();
  SinglePromoHandler* s = Single();
  EXPECT_EQ(s->id, "com.b");
  EXPECT_TRUE(s->promoCard->activeSelf());
  EXPECT_EQ(s->titleText->text, "App B");
  EXPECT_EQ(s->PromoImage->sprite->width, 49);  // the new icon
  EXPECT_EQ(s->PlayBtn->listenerCount(), 1);
  // The cast holds because Load() without an argument builds this type of card.
  auto* self = static_cast<SelfCrossPromotionHandler*>(s);
  EXPECT_EQ(self->OkBtn->listenerCount(), 1);
  // The cached catalogue and the newer one each set up the button. Had the second added to the
  // first, one press would open two pages and the count below would be 2.
  s->PlayBtn->Press();
  EXPECT_EQ(Application::lastOpenedURL(), "https://store.example/store/apps/details?id=com.b");
  EXPECT_EQ(Count("OpenURL "), 1);  // one press, one page
  self->OkBtn->Press();
  EXPECT_EQ(Count("OpenURL https://store.example/store/apps/details?id=com.b"), 2);
}

TEST_F(PromoTest, ACardThePlayerClosedStaysClosedWhenANewerCatalogueArrives) {
  Put("SelfCrossPromoDescriptor.json", CatalogueText(1, {{"App A", "com.a"}}));
  Put("SelfCrossPromo_0.png", icons[0]);
  Loopback* srv = &server;
  // Outlives the test body, which the server thread may still be reading after a failed check.
  static std::atomic<bool> release;
  // Being static, it keeps its value if the test runs again in this process, so it starts at false
  // each time.
  release = false;
  const std::string newer = CatalogueText(2, {{"App B", "com.b"}}, 1);
  // Holds the answer back until release, so that the cached card can appear and be closed first.
  // Watching stopping() as well lets the server shut down if the test ends early.
  server.On("/catalogue.json", [srv, newer](const httplib::Request&, httplib::Response& res) {
    while (!release && !srv->stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    res.set_content(newer, "application/json");
  });
  ASSERT_TRUE(Load());
  // Gives the cached card up to 100 frames to appear. The check after the loop stops the test if
  // it didn't.
  for (int i = 0; i < 100 && !Single()->promoCard->activeSelf(); ++i) Frames(1);
  SinglePromoHandler* s = Single();
  ASSERT_TRUE(s->promoCard->activeSelf());
  EXPECT_EQ(s->id, "com.a");
  s->promoCard->SetActive(false);  // the player closes it
  release = true;
  Settle();
  // The new app is taken in, with its action in place of the old one, but the card must stay
  // hidden: a newer catalogue may change what a closed card holds, not open it.
  EXPECT_EQ(s->id, "com.b");
  EXPECT_FALSE(s->promoCard->activeSelf());
  EXPECT_EQ(s->PlayBtn->listenerCount(), 1);
}

TEST_F(PromoTest, BuiltInEntriesStayWhenEveryIconFails) {
  ServeCatalogue(CatalogueText(1, {{"App A", "com.a"}, {"App B", "com.b"}}));
  // Two different statuses, so each failure has its own log line to count.
  server.Serve("/icon0.png", "", "text/plain", 404);
  server.Serve("/icon1.png", "", "text/plain", 500);
  ASSERT_TRUE(Load());
  Settle();
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"Built-in A"});
  EXPECT_TRUE(MoreButtonShown());
  EXPECT_EQ(Count("MoreAppsPage: WWW error: HTTP 404"), 1);
  EXPECT_EQ(Count("MoreAppsPage: WWW error: HTTP 500"), 1);
  EXPECT_EQ(Count("MoreAppsPage: Failded to load image"), 2);
  // The promo has no picture to show for whichever app it picked.
  EXPECT_FALSE(Single()->promoCard->activeSelf());
  // The built-in list's component is gone 0.1 s later; its entries stay.
  Frames(10);
  // The component is gone while its row is still there, so the list must hold its own entries and
  // not read them from the component.
  EXPECT_EQ(More()->GetComponent<MoreAppsStaticItems>(), nullptr);
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"Built-in A"});
}

TEST_F(PromoTest, HostileCataloguesChangeNothing) {
  Loopback* s = &server;
  struct Case {
    const char* what;
    std::function<void()> serve;
    std::vector<std::string> lines;
  };
  // Balanced brackets, so nesting is what is wrong with this text, in a size that stays under the
  // catalogue limit.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<Case> cases = {
      {"not JSON",
       [&] { ServeCatalogue("<html>Service unavailable</html>"); },
       {"MoreAppsPage: Json parse error", "MoreAppsPage: Error parsing downloaded descriptor file"}},
      {"100,000 nested arrays",
       [&] { ServeCatalogue(nested); },
       {"MoreAppsPage: Json parse error", "MoreAppsPage: Error parsing downloaded descriptor file"}},
      {"wrong types",
       [&] { ServeCatalogue(R"({"Version": "2", "AppsList-Android": [{"AppTitle": 1}]})"); },
       {"MoreAppsPage: Json parse error", "MoreAppsPage: Error parsing downloaded descriptor file"}},
      {"404", [&] { server.Serve("/catalogue.json", "", "text/plain", 404); }, {"MoreAppsPage: WWW error: HTTP 404"}},
      {"500", [&] { server.Serve("/catalogue.json", "", "text/plain", 500); }, {"MoreAppsPage: WWW error: HTTP 500"}},
      {"endless",
       [&] {
         // Sent in chunks with no length given up front, so the limit has to be applied while the
         // bytes come in. The provider returns false, ending the answer, once the server stops or
         // the client has gone.
         server.On("/catalogue.json", [s](const httplib::Request&, httplib::Response& res) {
           res.set_chunked_content_provider("application/json", [s](size_t, httplib::DataSink& sink) {
             static const std::string block(64 * 1024, ' ');
             return !s->stopping() && sink.write(block.data(), block.size());
           });
         });
       },
       {"MoreAppsPage: WWW error: larger than 1024 KiB"}},
      {"redirect to file:",
       [&] {
         // Following this would turn a web request into a read of a local file, so the address
         // must be checked again after a redirect.
         server.On("/catalogue.json",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
       },
       {"MoreAppsPage: WWW error: redirected to an address that is not http or https"}},
  };
  for (const Case& c : cases) {
    NewRun();
    // The log otherwise runs on from case to case, and lines shared by several cases would be
    // counted more than once.
    logs.clear();
    c.serve();
    ASSERT_TRUE(Load(""));
    Settle();
    for (const std::string& line : c.lines) EXPECT_EQ(Count(line), 1) << c.what << ": " << line;
    EXPECT_FALSE(fs::exists(Path("MoreAppsDescriptor.json"))) << c.what;
    EXPECT_EQ(ListTitles(), std::vector<std::string>{"Built-in A"}) << c.what;
    // No retry in the same run, even with no cache to show.
    const int hits = server.Hits("/catalogue.json");
    ASSERT_TRUE(Load(""));
    Settle();
    EXPECT_EQ(server.Hits("/catalogue.json"), hits) << c.what;
  }
}

TEST_F(PromoTest, HostileIconsAreFailedDownloadsAndAJpegIsFine) {
  std::string png = Picture(32, 32);
  std::string huge = png;
  const unsigned char dims[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};  // 60,000 x 60,000
  // Bytes 16 to 23 of a PNG are its width and height, high byte first, and 0xEA60 is 60000. The
  // file stays small while claiming billions of pixels.
  for (int i = 0; i < 8; ++i) huge[16 + static_cast<size_t>(i)] = static_cast<char>(dims[i]);
  const std::string jpeg = Picture(32, 32, true);
  server.Serve("/icon0.png", "<html>not an image</html>", "text/html");
  server.Serve("/icon1.png", png.substr(0, png.size() / 2), "image/png");
  server.Serve("/icon2.png", huge, "image/png");
  // 600 KiB is over the 512 KiB limit for a picture, so the size is reported and not the contents.
  server.Serve("/icon3.png", std::string(600 * 1024, 'x'), "image/png");
  server.Serve("/icon4.png", jpeg, "image/jpeg");
  // Five apps in order, so app A has picture 0 and E has picture 4, the JPEG. The numbers in the
  // messages below follow from that.
  ServeCatalogue(CatalogueText(1, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}}));
  ASSERT_TRUE(Load(""));
  Settle();
  EXPECT_EQ(Count("MoreAppsPage: WWW error: icon 0 is not a PNG or JPEG image"), 1);
  EXPECT_EQ(Count("MoreAppsPage: WWW error: icon 1 is the image does not decode"), 1);
  EXPECT_EQ(Count("MoreAppsPage: WWW error: icon 2 is an image of 60000 x 60000 pixels"), 1);
  EXPECT_EQ(Count("MoreAppsPage: WWW error: larger than 512 KiB"), 1);
  EXPECT_EQ(Count("MoreAppsPage: Failded to load image"), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(fs::exists(Path("MoreAppIcon_" + std::to_string(i) + ".png"))) << i;
  EXPECT_EQ(Slurp(Path("MoreAppIcon_4.png")), jpeg);  // the bytes as downloaded, under the ".png" name
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"E"});
}

TEST_F(PromoTest, ADamagedCachedCatalogueIsMovedAsideAndFetchedAfresh) {
  Put("MoreAppsDescriptor.json", "{\"Version\": 4, \"AppsList-Andr");
  // Version 1 is lower than the 4 in the damaged text, yet it must be taken: a cache that can't be
  // read has no version to compare with.
  const std::string fresh = CatalogueText(1, {{"App A", "com.a"}});
  ServeCatalogue(fresh);
  ASSERT_TRUE(Load(""));
  Settle();
  EXPECT_EQ(Count("MoreAppsPage: Json parse error"), 1);
  EXPECT_EQ(Count("MoreAppsPage: the cached catalogue cannot be read; moved aside to "), 1);
  std::vector<std::string> aside;
  // The name gets an ending that isn't known beforehand, so the file is found by its prefix.
  // Exactly one may exist, still holding the damaged text.
  for (auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("MoreAppsDescriptor.json.damaged-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Slurp(aside[0]), "{\"Version\": 4, \"AppsList-Andr");
  EXPECT_EQ(Slurp(Path("MoreAppsDescriptor.json")), fresh);
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"App A"});
}

TEST_F(PromoTest, WithoutAnAddressNothingIsSentAndTheSettingOverridesTheScene) {
  ServeCatalogue(CatalogueText(1, {{"App A", "com.a"}}));
  Application::SetSetting("crossPromoUrl", "");
  ASSERT_TRUE(Load());
  Settle();
  // Neither the catalogue nor a picture is asked for, with both handlers in the scene.
  EXPECT_EQ(server.Hits("/catalogue.json") + server.Hits("/icon0.png"), 0);
  EXPECT_EQ(Count("MoreAppsPage: no catalogue address is set"), 1);
  EXPECT_EQ(Count("SelfCrossPromo: no catalogue address is set"), 1);
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"Built-in A"});
  EXPECT_FALSE(Single()->promoCard->activeSelf());
  EXPECT_FALSE(fs::exists(Path("MoreAppsDescriptor.json")));
  // The scene's address (a closed port here) gives way to the setting.
  NewRun();
  Application::SetSetting("crossPromoUrl", server.Url("/catalogue.json"));
  ASSERT_TRUE(Load(""));
  Settle();
  // The scene itself still names the closed port, so this one hit shows which of the two addresses
  // was used.
  EXPECT_EQ(server.Hits("/catalogue.json"), 1);
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"App A"});
}

TEST_F(PromoTest, LeavingTheSceneCancelsItsDownloads) {
  Loopback* s = &server;
  // Holds each request for up to three seconds (300 times 10 ms), so both are still open when the
  // scene goes.
  server.On("/catalogue.json", [s](const httplib::Request&, httplib::Response& res) {
    for (int i = 0; i < 300 && !s->stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.set_content("{}", "application/json");
  });
  ASSERT_TRUE(Load());
  // Waits until both handlers' requests have reached the server. Leaving earlier could pass
  // without a running download to cancel.
  for (int i = 0; i < 200 && server.Hits("/catalogue.json") < 2; ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(HttpRequest::RunningCount(), 2);
  ASSERT_TRUE(LoadScene(R"({"objects": []})", nullptr, "other"));
  Frames(2);
  // Two frames are far less than the server's wait, so the count can't have reached 0 because the
  // answers came.
  EXPECT_EQ(HttpRequest::RunningCount(), 0);
}

TEST_F(PromoTest, ADataFolderThatTakesNoWritesIsLoggedAndTheGameGoesOn) {
  // A plain file stands in for the data folder. Nothing can be created beneath it whoever runs the
  // tests, which could not be said of a folder with its write permission removed.
  Put("blocker", "x");
  Application::SetPersistentDataPath(Path("blocker"));
  ServeCatalogue(CatalogueText(1, {{"App A", "com.a"}}));
  ASSERT_TRUE(Load());
  Settle();
  // A catalogue that can't be saved doesn't stop the handler: it goes on to the pictures. A
  // picture that can't be saved counts as failed even though it arrived, so App A is not listed.
  EXPECT_EQ(Count("MoreAppsPage: cannot save the catalogue"), 1);
  EXPECT_EQ(Count("MoreAppsPage: cannot save icon 0"), 1);
  EXPECT_EQ(Count("MoreAppsPage: Failded to load image"), 1);
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"Built-in A"});
  Frames(5);
}

// Uses the scene file from the assets instead of the small one above, so it also checks the
// references set up there. Its first load must show the built-in list, its second the catalogue.
TEST_F(PromoTest, TheMenuSceneShowsTheCardAndTheListFromACatalogue) {
  ServeCatalogue(CatalogueText(1, {{"App A", "com.a"}, {"Self", kSelf}}, 0));
  Application::SetSetting("crossPromoUrl", "");
  // The source folder is a string literal joined at compile time, so the test does not depend on
  // the directory it is started from.
  Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/home.json", "home", 1, &err)) << err;
  Frames(2);
  // The shipped built-in list, without the game itself, and no card without a catalogue.
  EXPECT_EQ(ListTitles(), (std::vector<std::string>{"Harbour Dash", "Reef Diver"}));
  EXPECT_TRUE(MoreButtonShown());
  EXPECT_FALSE(Single()->promoCard->activeSelf());
  EXPECT_EQ(server.Hits("/catalogue.json"), 0);

  NewRun();
  Application::SetSetting("crossPromoUrl", server.Url("/catalogue.json"));
  ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/home.json", "home", 1, &err)) << err;
  Settle();
  EXPECT_EQ(ListTitles(), std::vector<std::string>{"App A"});
  SinglePromoHandler* s = Single();
  // The pick is random between App A and the game. Comparing the two sides covers both outcomes:
  // shown for App A, hidden for the game.
  EXPECT_EQ(s->promoCard->activeSelf(), s->id == "com.a");
  EXPECT_EQ(s->PlayBtn->listenerCount(), 1);
  ListView* list = More()->list.get();
  ASSERT_EQ(list->itemCount(), 1);
  // Opened first, so that the row is pressed on an open page, as a player would do it.
  FindObjectOfType<MainMenu>()->MoreGame();  // the page opens in the menu
  Frames(1);
  list->item(0)->GetComponent<Button>()->Press();
  EXPECT_EQ(Application::lastOpenedURL(), "https://store.example/store/apps/details?id=com.a");
}

}  // namespace
}  // namespace wl::test
