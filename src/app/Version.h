// The version the build was made from: the project's version and, when built from git, the short
// commit ("0.1.0 (abc1234)", "-dirty" after it for uncommitted changes). Written at build time.
#pragma once

namespace wl {

const char* VersionText();

}  // namespace wl
