// The shipped translation table against the shipped scenes: every fixed text has a label, every
// label's key is a row with five translations, every translation fits its label's rectangle
// (measured with the real font at the label's size, wrapped where the label wraps), and the font
// draws every character the table uses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include <imgui.h>

#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
#include "game/race/ghost/GhostCodeText.h"
#include "game/race/hud/RaceResult.h"
#include "game/ui/ControlsScreen.h"
#include "game/ui/MenuSession.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/TextCatalog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace wl::test {
namespace {

// Reference pixels a button's label keeps free on its left and right.
constexpr float kButtonPadding = 8;

const char* const kLanguageNames[] = {"English", "French", "Spanish", "Italian", "German"};

struct Row {
  std::vector<std::string> values;
  std::set<int> fallback;  // languages that keep the authored text on purpose
};

std::map<std::string, Row> ReadTable() {
  std::ifstream in(WL_SOURCE_DIR "/assets/data/LocalizationData.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  std::map<std::string, Row> rows;
  for (const auto& item : doc["localizationItems"]) {
    Row r;
    for (const auto& v : item["values"]) r.values.push_back(v.get<std::string>());
    if (item.contains("fallback"))
      for (const auto& f : item["fallback"]) r.fallback.insert(f.get<int>());
    rows.emplace(item["key"].get<std::string>(), r);
  }
  return rows;
}

std::vector<unsigned int> Codepoints(const std::string& v) {
  std::vector<unsigned int> out;
  for (size_t i = 0; i < v.size();) {
    unsigned int c = static_cast<unsigned char>(v[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > 1) c &= (0x7Fu >> n);
    for (int k = 1; k < n && i + k < v.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(v[i + k]) & 0x3Fu);
    i += n;
    out.push_back(c);
  }
  return out;
}

// The ad test scenes are a developer's tools, reached only with --scene: they stay in English.
bool EnglishOnly(const std::string& scene) { return scene == "AdsTest" || scene == "GamePlay"; }

// The build list's scenes that a player reads, with their files.
std::vector<std::pair<std::string, std::string>> Scenes() {
  std::ifstream in(WL_SOURCE_DIR "/assets/build.json");
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::vector<std::pair<std::string, std::string>> scenes;
  for (const auto& s : doc["scenes"])
    if (!EnglishOnly(s["name"].get<std::string>()))
      scenes.emplace_back(s["name"].get<std::string>(), s["file"].get<std::string>());
  return scenes;
}

// Letters make a text fixed; the game writes the others (counters, timers, prices, arrows).
bool HasLetter(const std::string& s) {
  for (unsigned int c : Codepoints(s))
    if ((c < 0x80 && std::isalpha(static_cast<int>(c))) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
      return true;
  return false;
}

// The rectangle's size in reference pixels, from the root canvas down (at 1280x720 the canvas is
// the reference resolution).
Vector2 SizeOf(GameObject* go) {
  if (Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) {
    Rect r = c->canvasRect();
    return {r.width, r.height};
  }
  Transform* parent = go->transform()->parent();
  Vector2 p = parent ? SizeOf(parent->gameObject()) : Vector2{1280, 720};
  RectTransform* rt = go->GetComponent<RectTransform>();
  if (!rt) return p;
  return {p.x * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
          p.y * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
}

void ForEachObject(const std::function<void(GameObject*)>& f) {
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    f(g);
    for (Transform* ch : g->transform()->children()) walk(ch->gameObject());
  };
  for (Scene* s : Engine::Get().loadedScenes())
    for (GameObject* root : s->rootObjects()) walk(root);
}

// Why `text` does not fit the label, or empty when it does.
// `pad` is kept free left and right of the lines (laid out over the whole width, as drawn).
// At the current text size (Text::SetTextScale), the size the label shows the text in.
std::string Overflow(const Text& label, const std::string& text, Vector2 size, float pad) {
  const Text::Extent e = label.MeasureShown(text, size);
  char buf[160];
  if (e.brokeWord) {
    float word = 0;  // the widest word, unbroken
    for (size_t a = 0; a < text.size();) {
      size_t b = text.find_first_of(" \n", a);
      if (b == std::string::npos) b = text.size();
      word = std::max(word, label.Measure(text.substr(a, b - a), 1e9f).width);
      a = b + 1;
    }
    std::snprintf(buf, sizeof buf, "overflows by %.0f px (a word of %.0f px in a label %.0f px wide)",
                  std::ceil(word + 2 * pad - size.x), word, size.x);
    return buf;
  }
  const float over = std::max(e.width + 2 * pad - size.x, e.height - size.y);
  if (over <= 0.5f) return {};
  std::snprintf(buf, sizeof buf,
                "overflows by %.0f px (%.0f x %.0f px in %.0f x %.0f less %.0f px each side, %d line%s)",
                std::ceil(over), e.width, e.height, size.x, size.y, pad, e.lines, e.lines == 1 ? "" : "s");
  return buf;
}

class LocalizationTableTest : public MenuSession {};

TEST_F(LocalizationTableTest, EveryRowHasFiveTranslationsOrAMarkedFallBack) {
  const auto rows = ReadTable();
  ASSERT_FALSE(rows.empty());
  for (const auto& [key, row] : rows) {
    ASSERT_EQ(row.values.size(), 5u) << key;
    EXPECT_FALSE(row.values[0].empty()) << key << ": the English text is the authored one and never empty";
    for (int i = 1; i < 5; ++i)
      EXPECT_EQ(row.values[i].empty(), row.fallback.count(i) == 1)
          << key << " [" << kLanguageNames[i] << "]: "
          << (row.values[i].empty() ? "empty and not marked as a fall-back" : "marked as a fall-back but translated");
  }
  for (const std::string* key : loc::kAll) EXPECT_EQ(rows.count(*key), 1u) << "the game composes with " << *key;
  for (const codes_text::Line* line : codes_text::kAll)
    EXPECT_EQ(rows.count(line->key), 1u) << "the ghost codes compose with " << line->key;
  for (const codes_text::Line* line : codes_text::why::kAll)
    EXPECT_EQ(rows.count(line->key), 1u) << "the ghost codes compose with " << line->key;
  for (int place = 1; place <= 8; ++place) EXPECT_EQ(rows.count(loc::kPlace + std::to_string(place)), 1u) << place;
  for (const char* key : {"rewards.daily_ready", "rewards.come_back", "rewards.gift_ready", "rewards.next_gift"})
    EXPECT_EQ(rows.count(key), 1u) << "the rewards package composes with " << key;
  for (const char* key : {"ads.skip", "ads.seconds_left", "ads.banner", "ad.tag", "common.close"})
    EXPECT_EQ(rows.count(key), 1u) << "the ad service composes with " << key;
  for (int ad = 0; ad < 4; ++ad)
    for (const char* part : {"headline", "body", "action"})
      EXPECT_EQ(rows.count("ads.house." + std::to_string(ad) + "." + part), 1u) << "house ad " << ad << " " << part;
}

TEST_F(LocalizationTableTest, TheFontDrawsEveryCharacterTheTableUsesAndAQuestionMarkForOthers) {
  ASSERT_FALSE(ImGuiLayer::usingFallbackFont());
  std::set<unsigned int> missing;
  for (const auto& [key, row] : ReadTable())
    for (const std::string& v : row.values)
      for (unsigned int c : Codepoints(v))
        if (c >= 0x20 && !ImGuiLayer::HasGlyph(c)) missing.insert(c);
  for (unsigned int c : missing) ADD_FAILURE() << "no glyph for U+" << std::hex << c;
  for (unsigned int c : {0xE9u, 0xDFu, 0xBFu, 0xA1u, 0xABu, 0xBBu, 0x153u, 0x20ACu, 0x2026u})
    EXPECT_TRUE(ImGuiLayer::HasGlyph(c)) << std::hex << c;
  // A character outside the font is drawn as the fall-back '?', not as an empty box.
  ImFont* font = ImGuiLayer::WidgetFont(24);
  ASSERT_FALSE(ImGuiLayer::HasGlyph(0x4E2D));
  ASSERT_NE(font->FallbackGlyph, nullptr);
  EXPECT_EQ(font->FallbackGlyph->Codepoint, static_cast<unsigned int>('?'));
  EXPECT_EQ(font->FindGlyph(0x4E2D), font->FallbackGlyph);
}

// Each scene file's fixed texts (the authored ones, before the game writes any) have a label.
TEST_F(LocalizationTableTest, EveryFixedTextInEverySceneHasALabelWithAKnownKey) {
  const auto rows = ReadTable();
  std::vector<std::string> problems;
  for (const auto& [scene, file] : Scenes()) {
    std::ifstream in(std::string(WL_SOURCE_DIR "/assets/") + file);
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                              const std::string& parent) {
      const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
      std::string text, key;
      bool isText = false, labelled = false;
      for (const auto& c : o.value("components", nlohmann::json::array())) {
        const auto fields = c.value("fields", nlohmann::json::object());
        if (c["type"] == "Text") {
          isText = true;
          text = fields.value("text", "");
        }
        if (c["type"] == "LocalizedText") {
          labelled = true;
          key = fields.value("key", "");
        }
      }
      if (labelled && !rows.count(key))
        problems.push_back("scene " + scene + ": " + path + ": key \"" + key + "\" is not in LocalizationData");
      if (isText && !labelled && HasLetter(text))
        problems.push_back("scene " + scene + ": " + path + ": fixed text \"" + text +
                           "\" has no row in LocalizationData (add it to tools/wl_content/localization.py)");
      for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch, path);
      for (const auto& ov : o.value("overrides", nlohmann::json::array()))
        if (ov.value("type", "") == "Text" && HasLetter(ov["fields"].value("text", "")))
          problems.push_back("scene " + scene + ": " + path + "/" + ov.value("path", "") + ": fixed text \"" +
                             ov["fields"].value("text", "") + "\" in an override has no label");
    };
    for (const auto& o : doc["objects"]) walk(o, "");
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Every label in every language, in the live scenes (templates and overrides applied).
TEST_F(LocalizationTableTest, EveryLabelFitsItsRectangleInEveryLanguage) {
  const auto rows = ReadTable();
  std::vector<std::string> problems;
  int checked = 0, largest = 0, grown = 0;
  // The pieces the game composes, with the longest number they are shown with: put in for "{n}"
  // or "{t}", else after the piece. Texts built from several pieces come from the game's own
  // composer (`make`), run in each language.
  struct Composed {
    const char* scene;
    const char* path;
    std::string key;
    std::string number;
    std::function<std::string()> make;
  };
  auto seconds = [](const std::string& key, const std::string& english, float s) {
    return [=] {
      char text[64];
      RaceResult::SecondsText(key, english, s, text, sizeof text);
      return std::string(text);
    };
  };
  auto place = [] {
    char text[64];
    RaceResult::PlaceText(3, 3, text, sizeof text);
    return std::string(text);
  };
  auto controls = [](const std::string& key, const std::string& input) {
    return [=] {
      char text[256];
      TextCatalog::Compose(text, sizeof text, Localized(key, key),
                           {{"{a}", ControlsScreen::ActionName(Action::Brake).c_str()}, {"{k}", input.c_str()}});
      return std::string(text);
    };
  };
  const Composed composed[] = {
      {"home", "Canvas/ShowroomPanel/Buy/Price", loc::kBuy, "152500", {}},
      {"home", "Canvas/DailyRewards/Popup/Status", "rewards.daily_ready", "7", {}},
      {"home", "Canvas/DailyRewards/Popup/Status", "rewards.come_back", "", {}},
      {"home", "Canvas/GiftPanel/Timer", "rewards.gift_ready", "", {}},
      {"home", "Canvas/GiftPanel/Timer", "rewards.next_gift", "03:59:59", {}},
      {"home", "Canvas/LevelPanel/Heading", loc::kCheckpointLevels, "", {}},
      {"home", "Canvas/LevelPanel/Heading", loc::kRacingLevels, "", {}},
      {"game", "Canvas/Gameplay/PositionPanel/First", loc::kYou, "", {}},
      {"game", "Canvas/CountText", loc::kGo, "", {}},
      {"game", "Canvas/Gameplay/ProgressBox/Caption", loc::kCaptionCheckpoints, "", {}},
      {"game", "Canvas/Gameplay/ProgressBox/Caption", loc::kCaptionPlace, "", {}},
      {"game", "Canvas/CompletePanel/Place", loc::kPlaceOf, "", place},
      {"game", "Canvas/CompletePanel/RunTime", loc::kTime, "", seconds(loc::kTime, RaceResult::kTimeText, 999.9f)},
      {"game", "Canvas/CompletePanel/BestTime", loc::kBest, "", seconds(loc::kBest, RaceResult::kBestText, 999.9f)},
      {"game", "Canvas/FailPanel/FailPlace", loc::kPlaceOf, "", place},
      {"game", "Canvas/FailPanel/FailTime", loc::kTime, "", seconds(loc::kTime, RaceResult::kTimeText, 999.9f)},
      {"game", "Canvas/FailPanel/FailBest", loc::kBest, "", seconds(loc::kBest, RaceResult::kBestText, 999.9f)},
      {"game", "Canvas/FailPanel/FailBest", loc::kNoBest, "", {}},
      // The Controls screen's named keys on the narrowest slot, and its messages with the longest
      // action's name and input.
      {"home", "Canvas/ControlsPanel/Action0/Key1/Label", "controls.key.Backspace", "", {}},
      {"home", "Canvas/ControlsPanel/Action0/Key1/Label", "controls.key.Return", "", {}},
      {"home", "Canvas/ControlsPanel/Action0/Key1/Label", "controls.key.Space", "", {}},
      {"home", "Canvas/ControlsPanel/Action0/Key1/Label", "controls.key.Right", "", {}},
      {"home", "Canvas/ControlsPanel/Action0/Pad/Label", "controls.pad.d_pad_right", "", {}},
      {"home", "Canvas/ControlsPanel/Action0/Pad/Label", "controls.pad.d_pad_left", "", {}},
      {"home", "Canvas/ControlsPanel/Action0/Pad/Label", "controls.pad.ls_left", "", {}},
      {"home", "Canvas/ControlsPanel/Message", "controls.press_key", "", controls("controls.press_key", "")},
      {"home", "Canvas/ControlsPanel/Message", "controls.press_pad", "", controls("controls.press_pad", "")},
      {"home", "Canvas/ControlsPanel/Message", "controls.taken", "", controls("controls.taken", "D-pad right")},
      {"home", "Canvas/ControlsPanel/Message", "controls.reserved", "", controls("controls.reserved", "Backspace")},
      {"home", "Canvas/SettingsPanel/TextSize/Label", "settings.text_size", "150", {}},
      {"home", "Canvas/SettingsPanel/Palette/Label", "settings.palette.0", "", {}},
      {"home", "Canvas/SettingsPanel/Palette/Label", "settings.palette.1", "", {}}};
  // The house ads the ad service shows in the main menu's native panel.
  std::vector<Composed> houseAds;
  for (int ad = 0; ad < 4; ++ad) {
    const std::string k = "ads.house." + std::to_string(ad) + ".";
    houseAds.push_back({"home", "Canvas/MainPanel/NativeAd/Panel/Headline", k + "headline", "", {}});
    houseAds.push_back({"home", "Canvas/MainPanel/NativeAd/Panel/Body", k + "body", "", {}});
    houseAds.push_back({"home", "Canvas/MainPanel/NativeAd/Panel/CallToAction/Label", k + "action", "", {}});
  }
  for (const auto& [scene, file] : Scenes()) {
    if (scene == "demo") continue;  // a hand-written test scene with no texts
    Start("[]", scene);
    ASSERT_TRUE(Frames(2)) << scene;
    // textIn(lang) is the text shown in that language.
    auto check = [&](GameObject* g, Text* label, const std::function<std::string(int)>& textIn) {
      const Vector2 size = SizeOf(g);
      // A button's label keeps clear of the button's edges.
      Transform* up = g->transform()->parent();
      const bool onButton = g->GetComponent<Button>() || (up && up->gameObject()->GetComponent<Button>());
      const float pad = onButton ? kButtonPadding : 0.0f;
      for (int lang = 0; lang < 5; ++lang) {
        const std::string t = textIn(lang);
        // At the player's smallest, usual and largest text size.
        for (float scale : {1.0f, Text::kMinTextScale, Text::kMaxTextScale}) {
          Text::SetTextScale(scale);
          const std::string why = Overflow(*label, t, size, pad);
          ++checked;
          if (scale == Text::kMaxTextScale && !t.empty()) {
            ++largest;
            grown += label->ShownFontSize(t, size) >= std::lround(label->fontSize * scale);
          }
          if (!why.empty())
            problems.push_back("scene " + scene + ": " + g->path() + " [" + kLanguageNames[lang] + "] at " +
                               std::to_string(std::lround(scale * 100)) + " % \"" + t + "\": " + why);
        }
        Text::SetTextScale(1.0f);
      }
    };
    auto fromTable = [&](const std::string& key, const std::string& suffix) -> std::function<std::string(int)> {
      const auto it = rows.find(key);
      if (it == rows.end()) return {};
      return [row = it->second, suffix](int lang) {
        std::string t = row.values[lang].empty() ? row.values[0] : row.values[lang];
        size_t at = t.find("{n}");
        if (at == std::string::npos) at = t.find("{t}");
        if (at != std::string::npos)
          t.replace(at, 3, suffix);
        else
          t += suffix;
        return t;
      };
    };
    ForEachObject([&](GameObject* g) {
      LocalizedText* lt = g->GetComponent<LocalizedText>();
      Text* label = g->GetComponent<Text>();
      if (!lt || !label) return;
      if (!rows.count(lt->key)) problems.push_back("scene " + scene + ": " + g->path() + ": unknown key " + lt->key);
      if (auto textIn = fromTable(lt->key, "")) check(g, label, textIn);
    });
    std::vector<Composed> all(std::begin(composed), std::end(composed));
    all.insert(all.end(), houseAds.begin(), houseAds.end());
    // The ghost codes' lines: every one on the level screen (a refusal with each reason), Share's
    // on the complete panel.
    for (const codes_text::Line* line : codes_text::kAll) {
      if (line == &codes_text::kFriend) continue;
      const bool shared = line == &codes_text::kCopied || line == &codes_text::kNoRun ||
                          line == &codes_text::kCopyFailed;
      if (shared) all.push_back({"game", "Canvas/CompletePanel/GhostCodes/Status", line->key, "20", {}});
      if (line != &codes_text::kRefused) {
        all.push_back({"home", "Canvas/LevelPanel/GhostCodes/Status", line->key, "20", {}});
        continue;
      }
      for (const codes_text::Line* reason : codes_text::why::kAll)
        all.push_back(
            {"home", "Canvas/LevelPanel/GhostCodes/Status", line->key, "", [line, reason] {
               char detail[200], text[320];
               TextCatalog::Compose(detail, sizeof detail, Localized(reason->key, reason->english),
                                    {{"{n}", "999"}, {"{m}", "999"}});
               TextCatalog::Compose(text, sizeof text, Localized(line->key, line->english), {{"{w}", detail}});
               return std::string(text);
             }});
    }
    for (const Composed& c : all)
      if (scene == c.scene) {
        GameObject* g = Obj(c.path);
        ASSERT_NE(g, nullptr) << c.path;
        ASSERT_EQ(rows.count(c.key), 1u) << c.key;
        if (!c.make) {
          check(g, g->GetComponent<Text>(), fromTable(c.key, c.number));
          continue;
        }
        ASSERT_TRUE(LocalizationManager::instance) << scene;
        check(g, g->GetComponent<Text>(), [&](int lang) {
          LocalizationManager::instance->SelectLanguage(lang);
          return c.make();
        });
        LocalizationManager::instance->SelectLanguage(0);
      }
    Stop();
  }
  EXPECT_GT(checked, 500);
  // How many of the labels show at the full largest size (the rest as large as their box holds).
  RecordProperty("labels_at_150_percent", std::to_string(grown) + " of " + std::to_string(largest));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The race texts the game composes, in a language chosen on the race screen: each language puts
// the place, the number of racers and the time where its grammar wants them, with its own
// decimal sign; English keeps the game's own forms.
TEST_F(LocalizationTableTest, RaceTextsAreComposedInTheLanguageOfTheRaceScreen) {
  Start(R"([{"frame": 30, "quit": true}])", "game");
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(LocalizationManager::instance);
  struct Case {
    int lang;
    const char* place;  // 2nd of 3
    const char* time;   // 12.34 s
    const char* best;   // 41.5 s
  };
  const Case cases[] = {{0, "2nd of 3", "Time 12.3 s", "Best 41.5 s"},
                        {1, "2e sur 3", "Temps 12,3 s", "Record 41,5 s"},
                        {2, "2.º de 3", "Tiempo 12,3 s", "Récord 41,5 s"},
                        {3, "2º su 3", "Tempo 12,3 s", "Record 41,5 s"},
                        {4, "Platz 2 von 3", "Zeit 12,3 s", "Bestzeit 41,5 s"}};
  for (const Case& c : cases) {
    LocalizationManager::instance->SelectLanguage(c.lang);
    char text[64];
    RaceResult::PlaceText(2, 3, text, sizeof text);
    EXPECT_STREQ(text, c.place);
    RaceResult::SecondsText(loc::kTime, RaceResult::kTimeText, 12.34f, text, sizeof text);
    EXPECT_STREQ(text, c.time);
    RaceResult::SecondsText(loc::kBest, RaceResult::kBestText, 41.5f, text, sizeof text);
    EXPECT_STREQ(text, c.best);
  }
  // The result panel's figure under "Coins" is the balance, named as the main menu names it (not
  // "Total", which read as the sum of the two figures above it).
  GameObject* caption = Obj("Canvas/CompletePanel/TotalCaption");
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(caption->GetComponent<LocalizedText>(), nullptr);
  EXPECT_EQ(caption->GetComponent<LocalizedText>()->key, "menu.coins");
  // The missed-gate notice stands on a dark band, so it reads over sand and bright water alike.
  GameObject* missed = Obj("Canvas/Gameplay/MissedGate");
  ASSERT_NE(missed, nullptr);
  const Image* band = missed->GetComponent<Image>();
  ASSERT_NE(band, nullptr);
  EXPECT_GE(band->color.a, 0.5f);
  EXPECT_LT(0.3f * band->color.r + 0.59f * band->color.g + 0.11f * band->color.b, 0.25f);
  ASSERT_NE(missed->transform()->Find("Text"), nullptr);
  // Past the table's eighth place the English ordinal stands.
  LocalizationManager::instance->SelectLanguage(0);
  char text[64];
  RaceResult::PlaceText(12, 12, text, sizeof text);
  EXPECT_STREQ(text, "12th of 12");
}

// The ad service's own cards and banner, drawn over the game: each house ad's texts, the buttons and
// the seconds left fit the card's labels in every language, and the banner's text fits its strip
// and follows a language chosen while it shows.
TEST_F(LocalizationTableTest, TheHouseAdsFitTheirCardsAndBannerInEveryLanguage) {
  const auto rows = ReadTable();
  auto text = [&](const std::string& key, int lang) {
    const auto it = rows.find(key);
    EXPECT_NE(it, rows.end()) << key;
    return it == rows.end() ? std::string() : it->second.values[lang];
  };
  auto banner = [&](int lang) {  // the banner shows the racing levels' ad: "Racing levels: Race"
    std::string t = text("ads.banner", lang);
    t.replace(t.find("{h}"), 3, text("ads.house.2.headline", lang));
    return t.replace(t.find("{a}"), 3, text("ads.house.2.action", lang));
  };
  struct Piece {
    const char* path;
    std::function<std::string(int lang, int ad)> textIn;
    float pad;
  };
  std::vector<std::string> problems;
  auto check = [&](const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces) {
      GameObject* g = Obj(p.path);
      ASSERT_NE(g, nullptr) << p.path;
      for (int lang = 0; lang < 5; ++lang)
        for (int ad = 0; ad < 4; ++ad) {
          const std::string t = p.textIn(lang, ad);
          const std::string why = Overflow(*g->GetComponent<Text>(), t, SizeOf(g), p.pad);
          if (!why.empty())
            problems.push_back(std::string(p.path) + " [" + kLanguageNames[lang] + "] \"" + t + "\": " + why);
        }
    }
  };
  reachability = "local";
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
            {"t": 2, "call": "RewardedAdsController.ShowRewarded"}])");
  ASSERT_TRUE(RunTo(2.2));
  ASSERT_EQ(LocalAdService::cardShowing(), "video");
  auto house = [&](const char* part) {
    return [&, part](int l, int ad) { return text("ads.house." + std::to_string(ad) + "." + part, l); };
  };
  check({{"HouseAdVideo/Headline", house("headline"), 0},
         {"HouseAdVideo/Body", house("body"), 0},
         {"HouseAdVideo/Tag", [&](int l, int) { return text("ad.tag", l); }, 0},
         {"HouseAdVideo/Skip/Text", [&](int l, int) { return text("ads.skip", l); }, kButtonPadding},
         {"HouseAdVideo/Close/Text", [&](int l, int) { return text("common.close", l); }, kButtonPadding},
         {"HouseAdVideo/SecondsLeft",
          [&](int l, int) {
            std::string t = text("ads.seconds_left", l);
            return t.replace(t.find("{n}"), 3, "30");
          },
          0}});
  // The race screen asks for the banner; German is chosen once it shows.
  Start(R"([{"t": 3, "call": "LocalizationManager.SelectLanguage", "arg": 4}])", "game");
  ASSERT_TRUE(RunTo(2.9));
  ASSERT_TRUE(LocalAdService::bannerVisible());
  EXPECT_EQ(TextOf("AdBanner/Strip/Headline"), banner(0));
  ASSERT_TRUE(RunTo(3.2));
  EXPECT_EQ(TextOf("AdBanner/Strip/Headline"), banner(4));
  check({{"AdBanner/Strip/Headline", [&](int l, int) { return banner(l); }, 0}});
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A player's way: a tap opens the drop-down in the settings panel, a tap on "Español" picks it.
TEST_F(LocalizationTableTest, ThePlayerPicksALanguageInTheSettingsPanel) {
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
            {"frame": 2, "click": "MainMenu.OpenSettings"},
            {"frame": 4, "pointer": "down", "x": 525, "y": 645}, {"frame": 5, "pointer": "up", "x": 525, "y": 645},
            {"frame": 7, "pointer": "down", "x": 525, "y": 465}, {"frame": 8, "pointer": "up", "x": 525, "y": 465},
            {"frame": 10, "click": "Settings.Back"}, {"frame": 12, "click": "MainMenu.Play"},
            {"frame": 20, "quit": true}])");
  ASSERT_TRUE(Frames(7));
  EXPECT_TRUE(Find<Dropdown>()->isExpanded());
  ASSERT_TRUE(Frames(4));
  EXPECT_EQ(LocalizationManager::instance->currentLanguage, 2);
  EXPECT_EQ(TextOf("Canvas/SettingsPanel/Language/Label"), "Español");
  EXPECT_EQ(TextOf("Canvas/SettingsPanel/SoundTitle"), "Sonido");
  EXPECT_EQ(TextOf("Canvas/MainPanel/Play/Label"), "JUGAR");
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(TextOf("Canvas/ModePanel/Title"), "Elige un modo");  // first shown after the change
}

// The texts the game and the rewards package compose follow the language chosen in the settings.
TEST_F(LocalizationTableTest, ComposedTextsFollowTheLanguage) {
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
            {"frame": 2, "click": "MainMenu.OpenSettings"},
            {"frame": 3, "call": "LocalizationManager.SelectLanguage", "arg": 1},
            {"frame": 4, "click": "Settings.Back"},
            {"frame": 5, "click_path": "Canvas/MainPanel/Gift"},
            {"frame": 12, "click_path": "Canvas/GiftPanel/Gifts/Gift0"},
            {"frame": 15, "click_path": "Canvas/GiftPanel/Close"},
            {"frame": 16, "call": "MainMenu.OpenBikesPanel"},
            {"frame": 17, "call": "VehicleSelection.Next"}, {"frame": 40, "quit": true}])");
  ASSERT_TRUE(Frames(4));
  EXPECT_EQ(Find<Dropdown>()->value, 1);
  EXPECT_EQ(TextOf("Canvas/SettingsPanel/Language/Label"), "Français");
  EXPECT_EQ(TextOf("Canvas/SettingsPanel/Back/Label"), "Retour");
  ASSERT_TRUE(Frames(4));
  EXPECT_EQ(TextOf("Canvas/GiftPanel/Timer"), "Cadeau prêt");
  ASSERT_TRUE(Frames(6));
  EXPECT_EQ(TextOf("Canvas/GiftPanel/Timer").rfind("Prochain cadeau dans 0", 0), 0u)
      << TextOf("Canvas/GiftPanel/Timer");
  ASSERT_TRUE(Frames(8));
  EXPECT_EQ(TextOf("Canvas/ShowroomPanel/Buy/Price").rfind("Acheter\u00a0: ", 0), 0u)
      << TextOf("Canvas/ShowroomPanel/Buy/Price");
}

// A screen reopened after a language change shows its composed texts in the new language.
TEST_F(LocalizationTableTest, ComposedTextsOfAScreenReopenedAfterAChangeAreInTheNewLanguage) {
  const auto table = ReadTable();
  for (int language = 1; language < 5; ++language) {
    SCOPED_TRACE(kLanguageNames[language]);
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
              {"frame": 2, "call": "MainMenu.OpenBikesPanel"}, {"frame": 3, "call": "VehicleSelection.Next"},
              {"frame": 5, "call": "VehicleSelection.Back"}, {"frame": 6, "call": "MainMenu.OpenSettings"},
              {"frame": 7, "call": "LocalizationManager.SelectLanguage", "arg": )" +
          std::to_string(language) + R"(}, {"frame": 8, "click": "Settings.Back"},
              {"frame": 9, "call": "MainMenu.OpenBikesPanel"}, {"frame": 11, "call": "VehicleSelection.Back"},
              {"frame": 12, "click": "ModeSelection.SelectMode", "arg": 1}, {"frame": 30, "quit": true}])");
    ASSERT_TRUE(Frames(5));
    const std::string english = TextOf("Canvas/ShowroomPanel/Buy/Price");
    ASSERT_EQ(english.rfind(table.at(loc::kBuy).values[0], 0), 0u) << english;
    ASSERT_TRUE(Frames(8));
    const std::string shown = TextOf("Canvas/ShowroomPanel/Buy/Price");
    EXPECT_EQ(shown.rfind(table.at(loc::kBuy).values[static_cast<size_t>(language)], 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.find_last_of(' ') + 1), english.substr(english.find_last_of(' ') + 1));
    // The level screen's heading is its mode's, in the new language.
    ASSERT_TRUE(Frames(6));
    EXPECT_EQ(TextOf("Canvas/LevelPanel/Heading"),
              table.at(loc::kCheckpointLevels).values[static_cast<size_t>(language)]);
  }
}

}  // namespace
}  // namespace wl::test
