// The generated start-up and menu scenes load and hold what the menus rely on.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class MenuScenes : public EngineTest {};

TEST_F(MenuScenes, StartupAndHomeLoad) {
  Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/startup.json", "startup", 0, &err)) << err;
  ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/home.json", "home", 1, &err)) << err;
  Frames(3);
  for (auto& l : logs) ADD_FAILURE() << l;
}

}  // namespace
}  // namespace wl::test
