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

#include "MenuSession.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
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

// "Canvas/MainPanel/Play/Label" without the persistent scene's objects.
std::string PathOf(GameObject* g) { return g->path(); }

// Why `text` does not fit the label, or empty when it does.
// `pad` is kept free left and right of the lines (laid out over the whole width, as drawn).
std::string Overflow(const Text& label, const std::string& text, Vector2 size, float pad) {
  const Text::Extent e = label.Measure(text, size.x);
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
  for (int place = 1; place <= 8; ++place) EXPECT_EQ(rows.count(loc::kPlace + std::to_string(place)), 1u) << place;
  for (const char* key : {"rewards.daily_ready", "rewards.come_back", "rewards.gift_ready", "rewards.next_gift"})
    EXPECT_EQ(rows.count(key), 1u) << "the rewards package composes with " << key;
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
  int checked = 0;
  // The pieces the game composes, with the longest number they are shown with: put in for "{n}"
  // or "{t}", else after the piece.
  struct Composed {
    const char* scene;
    const char* path;
    std::string key;
    std::string number;
  };
  const Composed composed[] = {{"home", "Canvas/ShowroomPanel/Buy/Price", loc::kBuy, "152500"},
                               {"home", "Canvas/DailyRewards/Popup/Status", "rewards.daily_ready", "7"},
                               {"home", "Canvas/DailyRewards/Popup/Status", "rewards.come_back", ""},
                               {"home", "Canvas/GiftPanel/Timer", "rewards.gift_ready", ""},
                               {"home", "Canvas/GiftPanel/Timer", "rewards.next_gift", "03:59:59"},
                               {"game", "Canvas/Gameplay/PositionPanel/First", loc::kYou, ""},
                               {"game", "Canvas/CountText", loc::kGo, ""}};
  for (const auto& [scene, file] : Scenes()) {
    if (scene == "demo") continue;  // a hand-written test scene with no texts
    Start("[]", scene);
    ASSERT_TRUE(Frames(2)) << scene;
    auto check = [&](GameObject* g, Text* label, const std::string& key, const std::string& suffix) {
      const auto it = rows.find(key);
      if (it == rows.end()) return;
      const Vector2 size = SizeOf(g);
      // A button's label keeps clear of the button's edges.
      Transform* up = g->transform()->parent();
      const bool onButton = g->GetComponent<Button>() || (up && up->gameObject()->GetComponent<Button>());
      const float pad = onButton ? kButtonPadding : 0.0f;
      for (int lang = 0; lang < 5; ++lang) {
        std::string t = it->second.values[lang].empty() ? it->second.values[0] : it->second.values[lang];
        size_t at = t.find("{n}");
        if (at == std::string::npos) at = t.find("{t}");
        if (at != std::string::npos)
          t.replace(at, 3, suffix);
        else
          t += suffix;
        const std::string why = Overflow(*label, t, size, pad);
        ++checked;
        if (!why.empty())
          problems.push_back("scene " + scene + ": " + PathOf(g) + " [" + kLanguageNames[lang] + "] \"" + t +
                             "\": " + why);
      }
    };
    ForEachObject([&](GameObject* g) {
      LocalizedText* lt = g->GetComponent<LocalizedText>();
      Text* label = g->GetComponent<Text>();
      if (!lt || !label) return;
      if (!rows.count(lt->key)) problems.push_back("scene " + scene + ": " + PathOf(g) + ": unknown key " + lt->key);
      check(g, label, lt->key, "");
    });
    for (const Composed& c : composed)
      if (scene == c.scene) {
        GameObject* g = Obj(c.path);
        ASSERT_NE(g, nullptr) << c.path;
        check(g, g->GetComponent<Text>(), c.key, c.number);
      }
    Stop();
  }
  EXPECT_GT(checked, 500);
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

}  // namespace
}  // namespace wl::test
