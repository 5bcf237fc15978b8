// Temporary in-memory store; the durable SQLite-backed store replaces this file.
#include "platform/prefs/Prefs.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"

namespace wl {
namespace {
struct Store {
  bool open = false;
  std::map<std::string, Prefs::Entry, std::less<>> values;
};
Store& S() {
  static Store s;
  return s;
}
const Prefs::Entry* Find(std::string_view k) {
  auto it = S().values.find(k);
  return it == S().values.end() ? nullptr : &it->second;
}
void Notify(const Prefs::Entry& e) {
  auto& ev = EngineEvents::Get();
  if (ev.prefWritten.empty()) return;
  std::string v = Prefs::ValueJson(e);
  for (auto& f : ev.prefWritten) f(e.key, Prefs::TypeName(e.type), v);
}
}  // namespace

bool Prefs::Open(const std::string&, std::string&) {
  S().open = true;
  return true;
}
void Prefs::OpenInMemory() {
  S().values.clear();
  S().open = true;
}
void Prefs::Close() {
  S().values.clear();
  S().open = false;
}
bool Prefs::isOpen() { return S().open; }

int Prefs::GetInt(std::string_view k) { return GetInt(k, 0); }
int Prefs::GetInt(std::string_view k, int d) {
  const Entry* e = Find(k);
  return e && e->type == Type::Int ? e->i : d;
}
float Prefs::GetFloat(std::string_view k) { return GetFloat(k, 0.0f); }
float Prefs::GetFloat(std::string_view k, float d) {
  const Entry* e = Find(k);
  return e && e->type == Type::Float ? e->f : d;
}
std::string Prefs::GetString(std::string_view k) { return GetString(k, ""); }
std::string Prefs::GetString(std::string_view k, std::string_view d) {
  const Entry* e = Find(k);
  return e && e->type == Type::String ? e->s : std::string(d);
}
bool Prefs::HasKey(std::string_view k) { return Find(k) != nullptr; }

void Prefs::SetInt(std::string_view k, int v) {
  Entry e{std::string(k), Type::Int, v, 0.0f, {}};
  S().values[e.key] = e;
  Notify(e);
}
void Prefs::SetFloat(std::string_view k, float v) {
  Entry e{std::string(k), Type::Float, 0, v, {}};
  S().values[e.key] = e;
  Notify(e);
}
void Prefs::SetString(std::string_view k, std::string_view v) {
  Entry e{std::string(k), Type::String, 0, 0.0f, std::string(v)};
  S().values[e.key] = e;
  Notify(e);
}
void Prefs::DeleteKey(std::string_view k) {
  auto it = S().values.find(k);
  if (it != S().values.end()) S().values.erase(it);
}
void Prefs::DeleteAll() { S().values.clear(); }
void Prefs::Backup() {}
void Prefs::List(std::vector<Entry>& out) {
  for (auto& [k, e] : S().values) out.push_back(e);
}
std::string Prefs::ValueJson(const Entry& e) {
  switch (e.type) {
    case Type::Int: return std::to_string(e.i);
    case Type::Float: return nlohmann::json(e.f).dump();
    case Type::String: return nlohmann::json(e.s).dump();
  }
  return "null";
}
const char* Prefs::TypeName(Type t) { return t == Type::Int ? "int" : (t == Type::Float ? "float" : "string"); }

}  // namespace wl
