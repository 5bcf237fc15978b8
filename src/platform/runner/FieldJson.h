// How the trace writes a reflected field: the form of every "dump" line's values.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/Reflection.h"

namespace wl {

// The value at addr, of type ft: numbers, strings, arrays for vectors and colours, a reference as
// {"path", "alive", "active"} (a text widget as its text), an asset by name, a template by path.
nlohmann::ordered_json FieldJson(const FieldType* ft, void* addr);

}  // namespace wl
