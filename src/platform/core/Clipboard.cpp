/*
 * Reads and writes go to the installed backend, or to an in-process string when none is set; text
 * being written is first cut to kMaxBytes.
 */
#include "platform/core/Clipboard.h"

namespace wl {

namespace {

const Clipboard::Backend* gBackend = nullptr;
std::string gText;

}  // namespace

bool Clipboard::SetText(std::string_view text) {
  if (gBackend) return gBackend->set(std::string(text.substr(0, kMaxBytes)));
  gText.assign(text.substr(0, kMaxBytes));
  return true;
}

std::string Clipboard::GetText() { return gBackend ? gBackend->get(kMaxBytes) : gText; }

void Clipboard::SetBackend(const Backend* backend) { gBackend = backend; }

}  // namespace wl
