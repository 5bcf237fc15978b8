// The manager and its labels on a small table: the language drop-down, labels switched off during
// a change, empty translations, positions outside the five languages, a scene loaded again, and
// what the loader does with duplicate keys and a missing table.
#include <gtest/gtest.h>

#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

constexpr const char* kTable = R"({"localizationItems": [
  {"key": "play", "values": ["Play", "Jouer", "Jugar", "Gioca", "Spielen"]},
  {"key": "back", "values": ["Back", "Retour", "Atrás", "Indietro", "Zurück"]},
  {"key": "noGerman", "values": ["Coins", "Pièces", "Monedas", "Monete", ""], "fallback": [4]},
  {"key": "play", "values": ["Second", "Second", "Second", "Second", "Second"]}
]})";

// The manager comes first, as the scene writer puts it; the drop-down lists six positions so that
// one outside the five languages can be picked.
constexpr const char* kScene = R"({"objects": [
  {"id": "loc", "name": "LocalizationManager", "components": [
    {"type": "LocalizationManager", "fields": {"dropdown": {"ref": "dd"}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "dd", "name": "Language", "components": [{"type": "Image"}, {"type": "Dropdown", "fields": {
      "options": ["English", "Français", "Español", "Italiano", "Deutsch", "Sixth"],
      "onValueChanged": [{"target": {"ref": "loc"}, "component": "LocalizationManager", "method": "ChangeLanguage"}]}}]},
    {"name": "Play", "components": [{"type": "Text", "fields": {"text": "authored play"}},
                                    {"type": "LocalizedText", "fields": {"key": "play"}}]},
    {"name": "Back", "components": [{"type": "Text", "fields": {"text": "authored back"}},
                                    {"type": "LocalizedText", "fields": {"key": "back"}}]},
    {"name": "Coins", "components": [{"type": "Text", "fields": {"text": "authored coins"}},
                                     {"type": "LocalizedText", "fields": {"key": "noGerman"}}]},
    {"name": "Later", "active": false, "components": [{"type": "Text", "fields": {"text": "authored coins"}},
                                     {"type": "LocalizedText", "fields": {"key": "noGerman"}}]},
    {"name": "Unknown", "components": [{"type": "Text", "fields": {"text": "authored unknown"}},
                                       {"type": "LocalizedText", "fields": {"key": "missing"}}]}]}
]})";

class LocalizationTest : public EngineTest {
 protected:
  void Load(const char* table = kTable) {
    if (table) WriteAsset("data/LocalizationData.json", table);
    std::string err;
    ASSERT_TRUE(LoadScene(kScene, &err)) << err;
    Frames(1);
  }
  static GameObject* Find(const std::string& name) {
    for (GameObject* root : SceneManager::GetActiveScene()->rootObjects())
      if (Transform* t = root->transform()->Find(name)) return t->gameObject();
    return nullptr;
  }
  static std::string TextOf(const std::string& name) { return Find(name)->GetComponent<Text>()->text; }
  static LocalizationManager& Manager() { return *LocalizationManager::instance.get(); }
  static Dropdown& Chooser() { return *Find("Language")->GetComponent<Dropdown>(); }
};

TEST_F(LocalizationTest, StartsInEnglishAndTheDropDownSwitchesEveryEnabledLabelAtOnce) {
  Load();
  ASSERT_TRUE(LocalizationManager::instance);
  EXPECT_EQ(Manager().currentLanguage, 0);
  EXPECT_EQ(TextOf("Play"), "Play");  // the first row of a duplicated key stands
  EXPECT_EQ(TextOf("Back"), "Back");
  EXPECT_EQ(TextOf("Unknown"), "authored unknown");  // a key the table lacks keeps the text
  Chooser().SetValue(2);                             // no frame in between: the change is delivered at once
  EXPECT_EQ(Manager().language, Languages::Spanish);
  EXPECT_EQ(Manager().currentLanguage, 2);
  EXPECT_EQ(TextOf("Play"), "Jugar");
  EXPECT_EQ(TextOf("Back"), "Atrás");
  EXPECT_EQ(TextOf("Coins"), "Monedas");
  EXPECT_EQ(TextOf("Unknown"), "authored unknown");
}

TEST_F(LocalizationTest, ALabelSwitchedOffDuringAChangeShowsTheNewLanguageWhenSwitchedOn) {
  Load();
  Find("Back")->SetActive(false);
  Chooser().SetValue(1);
  EXPECT_EQ(TextOf("Back"), "Back");
  Find("Back")->SetActive(true);
  EXPECT_EQ(TextOf("Back"), "Retour");
  // A label first made after the change starts in the language of the moment.
  Find("Later")->SetActive(true);
  EXPECT_EQ(TextOf("Later"), "Pièces");
  // Switched off, a label hears nothing; nobody is told twice.
  const size_t listening = LocalizationManager::languageChangeListeners();
  Find("Back")->SetActive(false);
  EXPECT_EQ(LocalizationManager::languageChangeListeners(), listening - 1);
  Find("Back")->SetActive(true);
  EXPECT_EQ(LocalizationManager::languageChangeListeners(), listening);
}

TEST_F(LocalizationTest, AnEmptyTranslationKeepsTheTextShownBefore) {
  Load();
  Chooser().SetValue(4);  // German straight from English: the English text stays
  EXPECT_EQ(TextOf("Coins"), "Coins");
  EXPECT_EQ(TextOf("Play"), "Spielen");
  Chooser().SetValue(3);
  Chooser().SetValue(4);  // and from Italian, the Italian text
  EXPECT_EQ(TextOf("Coins"), "Monete");
  Find("Later")->SetActive(true);  // made in German: the authored text
  EXPECT_EQ(TextOf("Later"), "authored coins");
}

TEST_F(LocalizationTest, APositionOutsideTheFiveLanguagesSetsEnglishButKeepsWhatIsShown) {
  Load();
  Chooser().SetValue(2);
  Chooser().SetValue(5);
  EXPECT_EQ(Manager().language, Languages::English);
  EXPECT_EQ(Manager().currentLanguage, 2);
  EXPECT_EQ(TextOf("Play"), "Jugar");
  for (int position : {-1, 9}) {  // written straight into the drop-down
    Chooser().value = position;
    Manager().ChangeLanguage();
    EXPECT_EQ(Manager().language, Languages::English);
    EXPECT_EQ(Manager().currentLanguage, 2);
    EXPECT_EQ(TextOf("Back"), "Atrás");
  }
  Manager().SelectLanguage(7);  // a script's position outside the list: the same rule
  EXPECT_EQ(Manager().currentLanguage, 2);
  Manager().SelectLanguage(3);
  EXPECT_EQ(Chooser().value, 3);
  EXPECT_EQ(TextOf("Play"), "Gioca");
}

TEST_F(LocalizationTest, LoadingTheSceneAgainReturnsToEnglish) {
  Load();
  Chooser().SetValue(4);
  ASSERT_EQ(TextOf("Play"), "Spielen");
  Load(nullptr);
  EXPECT_EQ(Manager().currentLanguage, 0);
  EXPECT_EQ(Manager().language, Languages::English);
  EXPECT_EQ(TextOf("Play"), "Play");
  EXPECT_EQ(Chooser().value, 0);
  EXPECT_EQ(LocalizationManager::languageChangeListeners(), 4u);  // the old scene's labels are gone
}

TEST_F(LocalizationTest, TheLoaderKeepsTheFirstRowOfADuplicateKeyAndRefusesABrokenTable) {
  LocalizationData data;
  std::string err;
  WriteAsset("data/LocalizationData.json", kTable);
  ASSERT_TRUE(LocalizationData::Load("LocalizationData", data, err)) << err;
  EXPECT_EQ(data.localizationItems.size(), 3u);
  EXPECT_EQ(data.localizationItems[0].values[0], "Play");
  EXPECT_TRUE(LogContains("1 row repeats a key (the first: duplicate key \"play\" in row 3)"));
  const std::pair<const char*, const char*> bad[] = {
      {"[1, 2]", "expected an object with the array \"localizationItems\""},
      {R"({"localizationItems": [{"key": 3, "values": []}]})", "row 0: expected"},
      {R"({"localizationItems": [{"key": "a", "values": ["x", 2]}]})", "row 0 (a): every translation must be a text"},
      {"{", "not valid JSON"},
  };
  for (const auto& [text, why] : bad) {
    WriteAsset("data/Broken.json", text);
    EXPECT_FALSE(LocalizationData::Load("Broken", data, err)) << text;
    EXPECT_NE(err.find(why), std::string::npos) << err;
  }
  EXPECT_FALSE(LocalizationData::Load("Absent", data, err));
}

// A table of repeated rows (a hostile or broken mod): one summary line, not a line per row, and a
// table far past any real one is refused before it is parsed.
TEST_F(LocalizationTest, RepeatedRowsAreToldInOneLineAndAHugeTableIsRefused) {
  std::string table = R"({"localizationItems": [{"key": "play", "values": ["Play"]})";
  for (int k = 0; k < 20000; ++k) table += R"(, {"key": "play\u001b[2J", "values": ["x"]})";
  table += "]}";
  WriteAsset("data/Repeated.json", table);
  LocalizationData data;
  std::string err;
  const size_t before = logs.size();
  ASSERT_TRUE(LocalizationData::Load("Repeated", data, err)) << err;
  EXPECT_EQ(data.localizationItems.size(), 2u);
  ASSERT_EQ(logs.size() - before, 1u);
  EXPECT_NE(logs.back().find("19999 rows repeat a key (the first: duplicate key \"play\\x1b[2J\" in row 2)"),
            std::string::npos)
      << logs.back();
  WriteAsset("data/Huge.json", std::string(LocalizationData::kMaxTableBytes + 1, ' '));
  EXPECT_FALSE(LocalizationData::Load("Huge", data, err));
  EXPECT_NE(err.find("larger than the 4 MiB"), std::string::npos) << err;
}

TEST_F(LocalizationTest, WithoutATableEveryLabelKeepsItsAuthoredText) {
  Load(nullptr);
  EXPECT_TRUE(LogContains("error: LocalizationManager: "));
  EXPECT_EQ(TextOf("Play"), "authored play");
  Chooser().SetValue(1);
  EXPECT_EQ(TextOf("Play"), "authored play");
  EXPECT_EQ(Localized("play", "fallback"), "fallback");
}

// The measurement the fit check relies on: wrapping, explicit breaks and words too wide to wrap.
TEST_F(LocalizationTest, TextMeasuresWrappedLinesAndWordsWiderThanTheLabel) {
  Load();
  Text* t = Find("Play")->GetComponent<Text>();
  t->fontSize = 24;
  const Text::Extent one = t->Measure("Schließen", 1000);
  EXPECT_EQ(one.lines, 1);
  EXPECT_GT(one.width, 60);
  EXPECT_FLOAT_EQ(one.height, 24);
  const Text::Extent two = t->Measure("Schließen Schließen", one.width + 10);
  EXPECT_EQ(two.lines, 2);
  EXPECT_FALSE(two.brokeWord);
  EXPECT_EQ(t->Measure("HAND-\nBREMSE", 1000).lines, 2);
  EXPECT_TRUE(t->Measure("Donaudampfschifffahrt", 60).brokeWord);
  t->horizontalOverflow = Text::WrapMode::Overflow;
  EXPECT_EQ(t->Measure("Schließen Schließen", 20).lines, 1);
}

}  // namespace
}  // namespace wl::test
