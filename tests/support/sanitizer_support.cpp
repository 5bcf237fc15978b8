// Leak checking with Mesa's software renderer: its driver keeps a few allocations for the life
// of the process and is unloaded at exit, which leaves the leak checker unable to tell whose
// they were. Keeping the driver loaded lets the suppressions below name it.
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <fstream>

namespace {
constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
constexpr const char* kSuppressions =
    "leak:swrast_dri.so\n"
    "leak:libgallium\n"
    "leak:libLLVM\n"
    "leak:libdbus-1.so\n";
[[maybe_unused]] void* const kKeepDriver = dlopen(kDriver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}  // namespace

extern "C" const char* __lsan_default_suppressions() { return kSuppressions; }

// The runtime's __tls_get_addr hook takes a dynamic TLS block that malloc placed 16 bytes into a
// page for an old-glibc block with a header, and reads the heap chunk's header as its bounds; the
// leak check at exit then scans from near address zero and dies ("Tracer caught signal 11").
// The driver's LLVM keeps such a block for the main thread, so whether a run dies depends on heap
// layout. Without the hook those blocks are still heap chunks reached through the thread's TLS
// vector, so every leak is still found.
constexpr const char* kTlsHook = "intercept_tls_get_addr=0";
extern "C" const char* __asan_default_options() { return kTlsHook; }
extern "C" void __asan_init();
#endif

namespace wl::test {

// Environment settings that give a sanitized child process (the game executable) the same
// treatment: the driver preloaded after the sanitizer runtime, the same suppressions, no TLS hook.
std::string SanitizerEnvironment(const std::string& scratchDir) {
#if defined(__SANITIZE_ADDRESS__)
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&__asan_init), &info) || !info.dli_fname) return "";
  const std::string file = scratchDir + "/lsan.supp";
  std::ofstream(file) << kSuppressions;
  return std::string("LD_PRELOAD=\"") + info.dli_fname + " " + kDriver + "\" LSAN_OPTIONS=suppressions=" + file + ":" +
         kTlsHook;
#else
  (void)scratchDir;
  return "";
#endif
}

}  // namespace wl::test
