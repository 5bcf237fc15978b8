// Leak checking with Mesa's software renderer: its driver keeps a few allocations for the life
// of the process and is unloaded at exit, which leaves the leak checker unable to tell whose
// they were. Keeping the driver loaded lets the suppressions below name it.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libdbus-1.so\n";
}

namespace {
[[maybe_unused]] void* const kKeepDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}  // namespace
#endif
