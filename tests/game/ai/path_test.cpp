#include <cmath>
#include <string>
#include <vector>

#include "game/ai/AIPath.h"
#include "game/race/course/LevelInfo.h"
#include "platform/core/Scene.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class PathTest : public EngineTest {
 protected:
  // A path root whose direct children carry the given names; "a/b" puts b under a.
  AIPath* MakePath(const std::vector<std::string>& names) {
    GameObject* root = GameObject::Create("Path");
    for (const auto& n : names) {
      const auto slash = n.find('/');
      if (slash == std::string::npos) {
        GameObject::Create(n, root->transform());
      } else {
        Transform* parent = root->transform()->Find(n.substr(0, slash));
        GameObject::Create(n.substr(slash + 1), parent);
      }
    }
    return root->AddComponent<AIPath>();
  }
  static AINode* Node(Transform* t) { return t ? t->gameObject()->GetComponent<AINode>() : nullptr; }
};

TEST_F(PathTest, LinkNamesByPositionAndLinksNeighbours) {
  struct Case {
    std::vector<std::string> names;
    bool firstAfterOnePass;  // a child named "1" existed before the step
    int nodes;
  };
  const std::vector<Case> cases = {
      {{"1", "2", "3"}, true, 3},   {{"1"}, true, 1}, {{"b", "a", "c"}, false, 3},  // renamed by sibling position
      {{"1", "1/9", "2"}, true, 2},                                                 // a grandchild is not a node
      {{"7", "1", "x"}, true, 3},  // "1" found even when it is not first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names[0] + "... (" + std::to_string(c.names.size()) + ")");
    AIPath* path = MakePath(c.names);
    path->Link();
    EXPECT_EQ(path->firstNode.get() != nullptr, c.firstAfterOnePass);
    path->Link();  // a second pass sees the new names
    Transform* root = path->transform();
    ASSERT_EQ(root->childCount(), c.nodes);
    EXPECT_EQ(path->firstNode.get(), root->GetChild(0));
    for (int k = 0; k < c.nodes; ++k) {
      Transform* child = root->GetChild(k);
      EXPECT_EQ(child->gameObject()->name(), std::to_string(k + 1));
      AINode* node = Node(child);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->GizmosColor, path->pathColor);
      EXPECT_EQ(node->nextNode.get(), k + 1 < c.nodes ? root->GetChild(k + 1) : nullptr);
      EXPECT_EQ(node->previousNode.get(), k > 0 ? root->GetChild(k - 1) : nullptr);
    }
    EXPECT_EQ(root->Find("1/9") != nullptr, c.names.size() == 3 && c.names[1] == "1/9");
    Destroy(root->gameObject());
    Frames(1);
  }
}

TEST_F(PathTest, HandSetLastLinkSurvivesAndEmptyPathHasNoFirstNode) {
  AIPath* path = MakePath({"1", "2", "3"});
  path->Link();
  Transform* root = path->transform();
  Node(root->GetChild(2))->nextNode = root->GetChild(0);
  for (int i = 0; i < 3; ++i) path->Link();
  EXPECT_EQ(Node(root->GetChild(2))->nextNode.get(), root->GetChild(0));

  AIPath* none = MakePath({"a", "b"});
  none->Link();
  EXPECT_FALSE(none->firstNode);
}

TEST_F(PathTest, ReverseThenLinkRunsThePathBackwards) {
  GameObject* holder = GameObject::Create("Holder");
  AIPath* path = MakePath({"1", "2", "3", "4"});
  path->transform()->SetParent(holder->transform());
  Transform* root = path->transform();
  std::vector<Transform*> before;
  for (int i = 0; i < 4; ++i) before.push_back(root->GetChild(i));
  path->Reverse();
  path->Link();
  path->Link();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(root->GetChild(i), before[static_cast<size_t>(3 - i)]);
  EXPECT_EQ(path->firstNode.get(), before[3]);
  EXPECT_EQ(Node(before[3])->nextNode.get(), before[2]);
}

// The stored levels keep the path invariants: nodes "1".."N" as direct children, each linked to
// the next (a closed course's last node back to "1"), and a braking node before every bend too
// tight to take at speed (over 90 degrees within two gaps; the generator marks them from 70).
TEST_F(PathTest, StoredRacingLevelsSatisfyThePathInvariants) {
  Application::SetAssetsPath(std::string(WL_SOURCE_DIR) + "/assets");
  for (int level = 0; level < 20; ++level) {
    SCOPED_TRACE("racing_" + std::to_string(level));
    GameObject* lv = Instantiate(Prefab::Load("prefabs/levels/racing_" + std::to_string(level) + ".json"));
    auto* li = lv->GetComponent<LevelInfo>();
    ASSERT_NE(li, nullptr);
    ASSERT_EQ(li->aiPlayersPrefabs.size(), 2u);
    ASSERT_EQ(li->aiPaths.size(), 2u);
    ASSERT_EQ(li->forwardSpeeds.size(), 2u);
    EXPECT_GT(li->forwardSpeeds[0], 0.0f);
    for (auto& p : li->aiPaths) {
      Transform* root = p->transform();
      ASSERT_GT(root->childCount(), 10);
      EXPECT_EQ(p->firstNode.get(), root->GetChild(0));
      for (int k = 0; k < root->childCount(); ++k) {
        Transform* c = root->GetChild(k);
        EXPECT_EQ(c->gameObject()->name(), std::to_string(k + 1));
        AINode* n = Node(c);
        ASSERT_NE(n, nullptr);
        if (k + 3 < root->childCount()) {
          const Vector3 a = root->GetChild(k + 1)->position() - c->position();
          const Vector3 b = root->GetChild(k + 3)->position() - root->GetChild(k + 2)->position();
          const float turn = std::fabs(
              Mathf::DeltaAngle(std::atan2(a.x, a.z) * Mathf::Rad2Deg, std::atan2(b.x, b.z) * Mathf::Rad2Deg));
          if (turn > 90.0f) {
            EXPECT_TRUE(n->brakeing) << "node " << k + 1 << " before a " << turn << " degree bend";
          }
        }
        Transform* want = k + 1 < root->childCount() ? root->GetChild(k + 1) : nullptr;
        if (!want && n->nextNode) want = root->GetChild(0);  // a closed course goes round again
        EXPECT_EQ(n->nextNode.get(), want);
        EXPECT_EQ(n->previousNode.get(), k > 0 ? root->GetChild(k - 1) : nullptr);
      }
    }
    // Position checkpoints form one ring.
    Transform* cps = li->checkPointsForPosition.get();
    ASSERT_GE(cps->childCount(), 3);
    Destroy(lv);
    Frames(1);
  }
}

}  // namespace
}  // namespace wl::test
