/*
 * Builds the path header into the tests and runs one test that succeeds.
 */
#include "game/ai/AIPath.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class PathTest : public EngineTest {};

TEST_F(PathTest, Placeholder) { SUCCEED(); }

}  // namespace
}  // namespace wl::test
