/*
 * Turns untrusted catalogue text into a CrossPromoDescriptor, and prepares app titles and store
 * links for display. ParseCatalogue checks the size, then the nesting in a streaming pass, then
 * stray NUL bytes, and builds the JSON tree only when those have passed. Text then copies the
 * fields out one by one, and the first bad one ends the read with a reason in `error`. ShownTitle
 * and StorePageFor share no state with the parser.
 */
#include "game/promo/Catalogue.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"

namespace wl {

void AppItem::Print() const { Debug::Log("Title: " + AppTitle + ", icon url: " + IconUrl + ", id: " + Id); }

void CrossPromoDescriptor::Print() const {
  Debug::Log("Version: " + std::to_string(Version) + ", AppsCount: " + std::to_string(AppsCount));
}

namespace promo {

namespace {

using nlohmann::json;

// Walks the document without building it and stops at the first level too deep, so a hostile
// nesting never reaches the tree builder.
struct DepthCheck : nlohmann::json_sax<json> {
  int depth = 0;
  bool tooDeep = false;
  bool enter() {
    // Level 16 still passes; opening a 17th returns false, which makes the parser stop.
    if (++depth > kMaxDepth) tooDeep = true;
    return !tooDeep;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

bool Text(const json& o, const char* key, size_t maxLen, std::string& out, std::string& error, int index) {
  const std::string where = "app " + std::to_string(index) + ": ";
  auto it = o.find(key);
  if (it == o.end()) return error = where + "no \"" + key + "\"", false;
  if (!it->is_string()) return error = where + "\"" + key + "\" is not a text", false;
  out = it->get<std::string>();
  if (out.size() > maxLen) return error = where + "\"" + key + "\" is longer than " + std::to_string(maxLen), false;
  return true;
}

}  // namespace

bool ParseCatalogue(std::string_view text, CrossPromoDescriptor& out, std::string& error, bool& truncated) {
  truncated = false;
  if (text.size() > kMaxCatalogueBytes) return error = "larger than 1024 KiB", false;
  DepthCheck depth;
  const bool wellFormed = json::sax_parse(text, &depth);
  // Asked before wellFormed, because a stop by DepthCheck also makes sax_parse return false and
  // would be reported as broken JSON.
  if (depth.tooDeep) return error = "nested deeper than " + std::to_string(kMaxDepth) + " levels", false;
  if (!wellFormed) return error = "not JSON", false;
  // The library's lexer takes a NUL byte as the end of input, so text after one would go unread
  // without this check.
  size_t nul = 0;
  if (FindStrayNul(text, nul)) return error = "not JSON (a NUL byte at offset " + std::to_string(nul) + ")", false;
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return error = "not JSON", false;
  if (!doc.is_object()) return error = "not a JSON object", false;
  auto v = doc.find("Version");
  if (v == doc.end()) return error = "no \"Version\"", false;
  if (!v->is_number_integer()) return error = "\"Version\" is not an integer", false;
  // An unsigned value is compared before any conversion to int64_t: 18446744073709551615 would
  // turn into -1 there and pass the signed range test.
  if (v->is_number_unsigned() ? v->get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                              : (v->get<int64_t>() < INT_MIN || v->get<int64_t>() > INT_MAX))
    return error = "\"Version\" is out of range", false;
  const std::string listKey = std::string(kAppsList) + kAndroid;
  auto list = doc.find(listKey);
  if (list == doc.end()) return error = "no \"" + listKey + "\"", false;
  if (!list->is_array()) return error = "\"" + listKey + "\" is not a list", false;
  // From here `out` is changed, so a bad entry further on leaves the new Version with a partly
  // filled list. Callers must discard it on false, as PromoHandler::parseResponse does.
  out.Version = static_cast<int>(v->get<int64_t>());
  out.Items.clear();
  int index = 0;
  for (const json& e : *list) {
    // With 64 entries stored, the 65th ends the loop before it is looked at, so a malformed entry
    // past the limit does not refuse the catalogue.
    if (index == kMaxApps) {
      truncated = true;
      break;
    }
    if (!e.is_object()) return error = "app " + std::to_string(index) + " is not an object", false;
    AppItem item;
    if (!Text(e, "AppTitle", kMaxTitle, item.AppTitle, error, index) ||
        !Text(e, "IconUrl", kMaxUrl, item.IconUrl, error, index) || !Text(e, "Id", kMaxId, item.Id, error, index))
      return false;
    out.Items.push_back(std::move(item));
    ++index;
  }
  out.AppsCount = static_cast<int>(out.Items.size());
  return true;
}

// Cuts only when a character remains after maxChars, so a title that fits exactly is returned
// whole. With maxChars 5, "ABCDEFGH" stops at F, drops back to "AB" and returns "AB...".
std::string ShownTitle(const std::string& title, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < title.size();) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. A byte that fits no
    // pattern counts as one character.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (chars == maxChars) {
      // Cut: the last three characters make room for the dots.
      while (chars > 0 && chars + 3 > maxChars) {
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty()) out.pop_back();
        --chars;
      }
      return out + "...";
    }
    if (c < 0x20 || c == 0x7f)
      out += ' ';
    else
      out.append(title, i, std::min(len, title.size() - i));
    i += len;
    ++chars;
  }
  return out;
}

// Trailing slashes go first so that the joined path has no double slash. With the default setting,
// id "a&b" gives "page:store.html#a%26b".
std::string StorePageFor(const std::string& id) {
  static const char* kHex = "0123456789ABCDEF";
  std::string base = Application::Setting("storeWebURL", "page:store.html");
  while (!base.empty() && base.back() == '/') base.pop_back();
  // A page shipped with the game names the app in its fragment; a web store in its query.
  std::string url = base.rfind("page:", 0) == 0 ? base + "#" : base + "/store/apps/details?id=";
  // Every byte outside the unreserved set is encoded, '%' and '&' included, so an id can never
  // add a query parameter or a fragment.
  for (unsigned char c : id) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (keep) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // c is unsigned, so a byte above 0x7F shifts to 8..15 and stays a valid index into kHex.
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

}  // namespace promo

}  // namespace wl
