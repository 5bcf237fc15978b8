// Reflected fields as JSON, the way trace dumps show them: numbers, vectors as arrays, references
// as {"path", "alive", "active"} (text widgets as their text), assets by name, templates by path.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/Reflection.h"

namespace wl {

// The value of a field of type ft stored at addr.
nlohmann::ordered_json FieldJson(const FieldType* ft, void* addr);

}  // namespace wl
