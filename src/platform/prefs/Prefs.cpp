// The preference store on SQLite: one database file in the data folder, WAL journal, an
// in-memory mirror that serves every read, and one committed statement per write.
//
// Durability: with WAL and synchronous=NORMAL a commit is in the operating system's hands when
// sqlite3_step returns, so killing the process at any moment keeps every acknowledged write; only
// an OS crash or power cut can roll back the last commits (the file stays consistent).
#include "platform/prefs/Prefs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/prefs/internal/PrefsStore.h"

namespace wl {

namespace prefs_detail {

// ---- Loading, writing, notifying -----------------------------------------------------------

void LoadRows(Store& st) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(st.db, "SELECT key, type, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) return;
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
    int type = sqlite3_column_int(q, 1);
    int vt = sqlite3_column_type(q, 2);
    Slot s;
    bool ok = true;
    if (type == 0 && vt == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(q, 2);
      ok = v >= INT32_MIN && v <= INT32_MAX;
      s.type = Prefs::Type::Int;
      s.i = static_cast<int>(v);
    } else if (type == 1 && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER || vt == SQLITE_NULL)) {
      // SQLite stores NaN as NULL.
      s.type = Prefs::Type::Float;
      s.f = vt == SQLITE_NULL ? std::nanf("") : static_cast<float>(sqlite3_column_double(q, 2));
    } else if (type == 2 && vt == SQLITE_TEXT) {
      s.type = Prefs::Type::String;
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
      s.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
    } else {
      ok = false;
    }
    if (ok)
      st.values.insert_or_assign(std::move(key), std::move(s));
    else
      Debug::LogWarning("prefs: ignoring the entry " + Quote(key) + ", whose stored value does not match its type");
  }
  if (rc != SQLITE_DONE)
    Debug::LogError(std::string("prefs: reading the store stopped early: ") + sqlite3_errmsg(st.db));
  sqlite3_finalize(q);
}

// Commits one key's current state (slot, or absence when null). Memory stores always succeed.
bool Commit(Store& st, std::string_view key, const Slot* s, std::string& error) {
  if (st.mode == Mode::Memory || st.mode == Mode::Closed) return true;
  if (!st.db || !st.writable) {
    error = st.noWriteReason;
    return false;
  }
  // After a failed change the batch is lost: SQLite may already have rolled its transaction back,
  // and a later statement would then commit on its own, splitting the batch.
  if (st.batchBegun && st.batchFailed) {
    st.batchKeys.emplace_back(key);
    error = st.batchError;
    return false;
  }
  sqlite3_stmt* q = s ? st.upsert : st.erase;
  sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (s) {
    sqlite3_bind_int(q, 2, static_cast<int>(s->type));
    switch (s->type) {
      case Prefs::Type::Int: sqlite3_bind_int(q, 3, s->i); break;
      case Prefs::Type::Float:
        if (std::isnan(s->f))
          sqlite3_bind_null(q, 3);
        else
          sqlite3_bind_double(q, 3, s->f);
        break;
      case Prefs::Type::String:
        sqlite3_bind_text(q, 3, s->s.data(), static_cast<int>(s->s.size()), SQLITE_STATIC);
        break;
    }
  }
  int rc = sqlite3_step(q);
  bool ok = rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(st.db);
  sqlite3_reset(q);
  sqlite3_clear_bindings(q);
  if (st.batchBegun) {
    st.batchKeys.emplace_back(key);
    if (!ok && !st.batchFailed) st.batchFailed = true, st.batchError = error;
  }
  return ok;
}

void Notify(const std::string& key, const Slot& s) {
  auto& ev = EngineEvents::Get();
  if (ev.prefWritten.empty()) return;
  Prefs::Entry e{key, s.type, s.i, s.f, s.s};
  std::string v = Prefs::ValueJson(e);
  for (auto& f : ev.prefWritten) f(key, Prefs::TypeName(s.type), v);
}

// A committed change is acknowledged at once, or when the batch it belongs to has committed.
void Acknowledge(Store& st, const std::string& key, const Slot& s) {
  if (st.batchDepth > 0)
    st.batchAcks.emplace_back(key, s);
  else
    Notify(key, s);
}

// Retries the changes that failed earlier, all in one transaction: a batch that failed is saved
// whole or not at all, never key by key (inside an open batch, that batch's transaction holds
// them). On any failure every change stays unsaved, to be tried again later.
void FlushPending(Store& st) {
  if (st.pending.empty()) return;
  const bool own = st.mode == Mode::File && st.db && st.writable && !st.batchBegun;
  if (own && sqlite3_exec(st.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  std::string error;
  bool ok = true;
  for (const std::string& key : st.pending) {
    auto v = st.values.find(key);
    if (!Commit(st, key, v == st.values.end() ? nullptr : &v->second, error)) {
      ok = false;
      break;
    }
  }
  if (own) {
    if (ok) ok = sqlite3_exec(st.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) sqlite3_exec(st.db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (!ok) return;
  const size_t saved = st.pending.size();
  for (const std::string& key : st.pending)
    if (auto v = st.values.find(key); v != st.values.end()) Acknowledge(st, v->first, v->second);
  st.pending.clear();
  Debug::Log("prefs: saved " + std::to_string(saved) + " earlier change(s) that had failed");
}

void Write(std::string_view key, Prefs::Type type, int i, float f, std::string_view s) {
  Store& st = S();
  auto it = st.values.find(key);
  if (it == st.values.end()) it = st.values.emplace(std::string(key), Slot{}).first;
  Slot& slot = it->second;
  slot.type = type;
  slot.i = i;
  slot.f = f;
  if (type == Prefs::Type::String)
    slot.s.assign(s.data(), s.size());
  else
    slot.s.clear();
  if (!st.pending.empty()) FlushPending(st);
  std::string error;
  if (Commit(st, key, &slot, error)) {
    if (!st.pending.empty())
      if (auto p = st.pending.find(key); p != st.pending.end()) st.pending.erase(p);
    Acknowledge(st, it->first, slot);
  } else {
    st.pending.emplace(key);
    // Inside a batch the batch reports the failure once, when it rolls back.
    if (!st.batchBegun)
      Debug::LogError("prefs: could not save " + Quote(key) + " (" + error +
                      "); the change holds until the game closes");
  }
}

void FinalizeStatements(Store& st) {
  for (sqlite3_stmt** q : {&st.upsert, &st.erase, &st.eraseAll}) {
    sqlite3_finalize(*q);
    *q = nullptr;
  }
}

std::string FloatText(float f) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  std::string t(buf, r.ptr);
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

}  // namespace prefs_detail

using namespace prefs_detail;

// ---- Reads ---------------------------------------------------------------------------------

namespace {
const Slot* Find(std::string_view k) {
  auto& v = S().values;
  auto it = v.find(k);
  return it == v.end() ? nullptr : &it->second;
}
}  // namespace

int Prefs::GetInt(std::string_view k) { return GetInt(k, 0); }
int Prefs::GetInt(std::string_view k, int d) {
  const Slot* e = Find(k);
  return e && e->type == Type::Int ? e->i : d;
}
float Prefs::GetFloat(std::string_view k) { return GetFloat(k, 0.0f); }
float Prefs::GetFloat(std::string_view k, float d) {
  const Slot* e = Find(k);
  return e && e->type == Type::Float ? e->f : d;
}
std::string Prefs::GetString(std::string_view k) { return GetString(k, ""); }
std::string Prefs::GetString(std::string_view k, std::string_view d) {
  const Slot* e = Find(k);
  return e && e->type == Type::String ? e->s : std::string(d);
}
bool Prefs::HasKey(std::string_view k) { return Find(k) != nullptr; }

bool Prefs::Get(std::string_view k, Entry& out) {
  const Slot* e = Find(k);
  if (!e) return false;
  out = Entry{std::string(k), e->type, e->i, e->f, e->s};
  return true;
}

// ---- Writes --------------------------------------------------------------------------------

void Prefs::SetInt(std::string_view k, int v) { Write(k, Type::Int, v, 0.0f, {}); }
void Prefs::SetFloat(std::string_view k, float v) { Write(k, Type::Float, 0, v, {}); }
void Prefs::SetString(std::string_view k, std::string_view v) { Write(k, Type::String, 0, 0.0f, v); }

void Prefs::DeleteKey(std::string_view k) {
  Store& st = S();
  auto it = st.values.find(k);
  if (it == st.values.end()) return;
  st.values.erase(it);
  if (!st.pending.empty()) FlushPending(st);
  std::string error;
  if (Commit(st, k, nullptr, error)) {
    if (auto p = st.pending.find(k); p != st.pending.end()) st.pending.erase(p);
  } else {
    st.pending.emplace(k);
    if (!st.batchBegun)
      Debug::LogError("prefs: could not delete " + Quote(k) + " (" + error +
                      "); the change holds until the game closes");
  }
}

void Prefs::DeleteAll() {
  Store& st = S();
  std::vector<std::string> keys;
  for (auto& [k, v] : st.values) keys.push_back(k);
  st.values.clear();
  if (st.mode != Mode::File && st.mode != Mode::Detached) return;
  std::string error;
  bool ok = st.db && st.writable;
  if (ok) {
    ok = sqlite3_step(st.eraseAll) == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(st.db);
    sqlite3_reset(st.eraseAll);
  } else {
    error = st.noWriteReason;
  }
  if (ok) {
    st.pending.clear();
  } else {
    for (auto& k : keys) st.pending.insert(std::move(k));
    Debug::LogError("prefs: could not delete every key (" + error + "); the change holds until the game closes");
  }
}

// ---- Batches -------------------------------------------------------------------------------

Prefs::Batch::Batch() {
  Store& st = S();
  if (st.batchDepth++ > 0) return;
  st.batchFailed = false;
  st.batchError.clear();
  st.batchKeys.clear();
  st.batchAcks.clear();
  if (st.mode != Mode::File || !st.db || !st.writable) return;
  char* msg = nullptr;
  st.batchBegun = sqlite3_exec(st.db, "BEGIN IMMEDIATE", nullptr, nullptr, &msg) == SQLITE_OK;
  if (!st.batchBegun) {
    // Each change then commits on its own, as outside a batch.
    Debug::LogWarning(std::string("prefs: cannot start a batch (") + (msg ? msg : "unknown error") +
                      "); its changes are saved one by one");
  }
  sqlite3_free(msg);
}

Prefs::Batch::~Batch() {
  Store& st = S();
  if (--st.batchDepth > 0) return;
  bool committed = true;
  if (st.batchBegun) {
    st.batchBegun = false;
    char* msg = nullptr;
    if (!st.batchFailed && sqlite3_exec(st.db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
      st.batchFailed = true;
      st.batchError = msg ? msg : sqlite3_errmsg(st.db);
    }
    sqlite3_free(msg);
    if (st.batchFailed) {
      sqlite3_exec(st.db, "ROLLBACK", nullptr, nullptr, nullptr);
      committed = false;
      for (auto& k : st.batchKeys) st.pending.insert(std::move(k));
      Debug::LogError("prefs: could not save " + std::to_string(st.batchKeys.size()) + " change(s) made together (" +
                      st.batchError + "); they hold until the game closes");
    }
  }
  std::vector<std::pair<std::string, Slot>> acks;
  acks.swap(st.batchAcks);
  st.batchKeys.clear();
  if (committed)
    for (auto& [k, slot] : acks) Notify(k, slot);
}

// ---- Last good copy ------------------------------------------------------------------------
// ---- Listing and formatting ----------------------------------------------------------------

void Prefs::List(std::vector<Entry>& out) {
  size_t first = out.size();
  for (auto& [k, v] : S().values) out.push_back(Entry{k, v.type, v.i, v.f, v.s});
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

std::string Prefs::ValueJson(const Entry& e) {
  switch (e.type) {
    case Type::Int: return std::to_string(e.i);
    case Type::Float: return std::isfinite(e.f) ? FloatText(e.f) : "null";
    case Type::String:
      // Bad UTF-8 must not stop the trace: replace it rather than throw.
      return nlohmann::json(e.s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return "null";
}

std::string Prefs::ValueText(const Entry& e) {
  switch (e.type) {
    case Type::Int: return std::to_string(e.i);
    case Type::Float:
      if (std::isnan(e.f)) return "nan";
      if (std::isinf(e.f)) return e.f > 0 ? "inf" : "-inf";
      return FloatText(e.f);
    case Type::String: return e.s;
  }
  return {};
}

const char* Prefs::TypeName(Type t) { return t == Type::Int ? "int" : (t == Type::Float ? "float" : "string"); }

}  // namespace wl
