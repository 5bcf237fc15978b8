// The main menu and the level-complete panel in each of the five languages, as pictures: the text
// areas are drawn (not blank) and differ from one language to every other.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <string>
#include <vector>

#include "game/ui/MenuSession.h"

namespace wl::test {
namespace {

const char* const kNames[] = {"English", "French", "Spanish", "Italian", "German"};

struct Area {
  int x0, y0, x1, y1;  // picture pixels, origin top-left
};

// Where the picture is near white (the labels' colour), inside the area.
std::vector<bool> TextMask(const std::string& file, const Area& a) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  EXPECT_NE(px, nullptr) << file;
  std::vector<bool> mask;
  if (!px) return mask;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
      mask.push_back(p[0] > 215 && p[1] > 215 && p[2] > 215);
    }
  stbi_image_free(px);
  return mask;
}

class LocalizationPicturesTest : public MenuSession {
 protected:
  // One picture per language; checks that each area holds text and that no two languages draw
  // the same text there.
  void Compare(const std::vector<std::string>& files, const std::vector<Area>& areas) {
    for (const Area& a : areas) {
      std::vector<std::vector<bool>> masks;
      for (const std::string& f : files) masks.push_back(TextMask(f, a));
      for (size_t i = 0; i < masks.size(); ++i) {
        const long lit = std::count(masks[i].begin(), masks[i].end(), true);
        EXPECT_GT(lit, 150) << kNames[i] << ": no text drawn in " << a.x0 << "," << a.y0;
        for (size_t j = 0; j < i; ++j) {
          long differ = 0;
          for (size_t k = 0; k < masks[i].size() && k < masks[j].size(); ++k) differ += masks[i][k] != masks[j][k];
          EXPECT_GT(differ, 100) << kNames[j] << " and " << kNames[i] << " draw the same at " << a.x0 << "," << a.y0;
        }
      }
    }
  }
  std::string Shot(const std::string& name) const { return (dir_ / (name + ".png")).string(); }
};

TEST_F(LocalizationPicturesTest, TheMainMenuInEachLanguage) {
  std::vector<std::string> files;
  for (int lang = 0; lang < 5; ++lang) {
    files.push_back(Shot(std::string("menu_") + kNames[lang]));
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
              {"frame": 2, "call": "LocalizationManager.SelectLanguage", "arg": )" +
          std::to_string(lang) + R"(}, {"frame": 6, "screenshot": ")" + files.back() +
          R"("}, {"frame": 7, "quit": true}])");
    Frames(20);
    EXPECT_EQ(Stop(), 0);
  }
  // The row of buttons at the bottom, the play button and the small buttons at the top left.
  Compare(files, {{210, 582, 1070, 678}, {850, 260, 1210, 400}, {15, 13, 535, 77}});
}

TEST_F(LocalizationPicturesTest, TheLevelCompletePanelInEachLanguage) {
  std::vector<std::string> files;
  for (int lang = 0; lang < 5; ++lang) {
    files.push_back(Shot(std::string("complete_") + kNames[lang]));
    Start(R"([{"frame": 0, "prefs_set": {"Mode": 1, "CurrentLevel": 0}},
              {"frame": 2, "call": "LocalizationManager.SelectLanguage", "arg": )" +
              std::to_string(lang) + R"(},
              {"t": 5, "call": "GameManager.MissionComplete"},
              {"t": 10, "screenshot": ")" +
              files.back() + R"("}, {"t": 10.1, "quit": true}])",
          "game");
    RunTo(11);
    EXPECT_EQ(Stop(), 0);
  }
  // The title, the captions of the coin column, and the buttons at the bottom.
  Compare(files, {{240, 30, 1040, 110}, {170, 145, 470, 375}, {330, 615, 950, 685}});
}

}  // namespace
}  // namespace wl::test
