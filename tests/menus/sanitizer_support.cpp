// The picture tests draw with Mesa's software renderer too: the same driver pinning and leak
// suppressions as the renderer's own tests.
#include "render/sanitizer_support.cpp"  // NOLINT(bugprone-suspicious-include)
