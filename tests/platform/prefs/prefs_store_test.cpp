// The store's contract: types, absent values, persistence through the file, acknowledgement
// after commit, listing and formatting, and the last good copy.
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <optional>

#include "platform/prefs/PrefsFixture.h"

namespace wl::test {
namespace {

// Reads one key straight from a database file with a separate connection.
bool ReadFromFile(const fs::path& db, const std::string& key, std::string& value) {
  sqlite3* h = nullptr;
  bool found = false;
  // Opening read-only without the create flag makes a missing database an error instead of a new
  // empty file. The helper then returns false and leaves value as it was.
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
      // SQLITE_STATIC tells SQLite not to copy the text, so key has to outlive the statement,
      // which is finalized before the return. The length of -1 ends the key at its first NUL.
      sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(q) == SQLITE_ROW) {
        found = true;
        // SQLite converts numbers to text here, so an integer 500 arrives as "500". The pointer
        // dies with the statement, hence the copy into value before the finalize. SQL NULL comes
        // back as a null pointer and becomes an empty string.
        const unsigned char* t = sqlite3_column_text(q, 0);
        value = t ? reinterpret_cast<const char*>(t) : "";
      }
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while one
    // is still open. When the prepare failed q is null, which finalize accepts.
    sqlite3_finalize(q);
  }
  sqlite3_close(h);
  return found;
}

// One row of the table: write runs on an empty store, then key is read back as each of the three
// types. Only the member that matches type is compared; the others stay at their defaults.
struct ReadCase {
  const char* what;
  std::function<void()> write;
  std::string key;
  std::optional<Prefs::Type> type;  // what the key holds afterwards; empty when absent
  int i = 0;
  float f = 0.0f;
  std::string s;
};

TEST_F(PrefsTest, ReadsGiveTheStoredValueOfTheRightTypeOrTheAbsentValue) {
  using P = Prefs;
  using T = Prefs::Type;
  // The explicit length keeps the bytes behind the NUL: 2 for "na", 2 for the accented letter, 2
  // for "ve", 1 NUL and 4 for "tail" make 11. Without it the string would end at "ve".
  const std::string withNul("na\xC3\xAFve\0tail", 11);
  const std::vector<ReadCase> cases = {
      {"never written", [] {}, "Missing", {}},
      {"int", [] { P::SetInt("Coins", 42); }, "Coins", T::Int, 42},
      {"keys are case-sensitive", [] { P::SetInt("Coins", 42); }, "coins", {}},
      {"extreme ints", [] { P::SetInt("Low", INT_MIN); }, "Low", T::Int, INT_MIN},
      {"float", [] { P::SetFloat("Sound", 0.1f); }, "Sound", T::Float, 0, 0.1f},
      {"string", [] { P::SetString("a", "rewarded ad is called"); }, "a", T::String, 0, 0, "rewarded ad is called"},
      {"empty string still counts as present", [] { P::SetString("PrivacyPolicy", ""); }, "PrivacyPolicy", T::String},
      {"string with UTF-8 and a NUL byte", [&] { P::SetString("Name", withNul); }, "Name", T::String, 0, 0, withNul},
      {"a key takes the type of its last write",
       [] {
         P::SetInt("K", 7);
         P::SetString("K", "x");
       },
       "K", T::String, 0, 0, "x"},
      {"deleted",
       [] {
         P::SetInt("K", 7);
         P::DeleteKey("K");
       },
       "K",
       {}},
      {"delete all",
       [] {
         P::SetInt("K", 7);
         P::SetFloat("F", 2.0f);
         P::DeleteAll();
       },
       "K",
       {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, so a key such as K, which several cases write, cannot
    // leak into the next one. The previous round has closed its store by then.
    fs::remove_all(dir_ / "case");
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      // An empty optional equals no type, so for an absent key all three flags are false and every
      // getter below must give its default.
      const bool isInt = c.type == T::Int, isFloat = c.type == T::Float, isString = c.type == T::String;
      EXPECT_EQ(Prefs::HasKey(c.key), c.type.has_value());
      // Reading a key as another type gives the absent value (or the caller's default).
      EXPECT_EQ(Prefs::GetInt(c.key), isInt ? c.i : 0);
      // The odd default tells an absent value from a stored zero, which the call without a default
      // cannot do. In the same way the "d" below proves that a stored empty string comes back as
      // "" and not as the default.
      EXPECT_EQ(Prefs::GetInt(c.key, -9), isInt ? c.i : -9);
      EXPECT_EQ(Prefs::GetFloat(c.key), isFloat ? c.f : 0.0f);
      EXPECT_EQ(Prefs::GetFloat(c.key, -9.0f), isFloat ? c.f : -9.0f);
      EXPECT_EQ(Prefs::GetString(c.key), isString ? c.s : "");
      EXPECT_EQ(Prefs::GetString(c.key, "d"), isString ? c.s : "d");
    };
    OpenOrFail(dir_ / "case");
    c.write();
    check("while open");
    Prefs::Close();
    // Reopening makes the second check depend on what reached the file, so deletions have to be
    // persistent as well as writes.
    OpenOrFail(dir_ / "case");
    check("after reopening the file");
    Prefs::Close();
  }
  EXPECT_FALSE(LogContains("error:")) << AllLogs();
}

TEST_F(PrefsTest, NonFiniteFloatsSurviveTheFile) {
  OpenOrFail(dir_);
  Prefs::SetFloat("Nan", std::nanf(""));
  Prefs::SetFloat("Inf", -INFINITY);
  Prefs::Close();
  OpenOrFail(dir_);
  // NaN is unequal even to itself, so only isnan can test it. SQLite stores a NaN bound as a
  // double as NULL, which is why its survival is worth a test.
  EXPECT_TRUE(std::isnan(Prefs::GetFloat("Nan")));
  EXPECT_EQ(Prefs::GetFloat("Inf"), -INFINITY);
}

TEST_F(PrefsTest, AWriteIsAcknowledgedOnlyOnceItIsInTheFile) {
  OpenOrFail(dir_);
  std::vector<std::string> acks;
  EngineEvents::Get().prefWritten.push_back([&](const std::string& k, const char* type, const std::string& v) {
    std::string onDisk;
    // A second connection sees the row at the moment of the acknowledgement.
    EXPECT_TRUE(ReadFromFile(file(), k, onDisk)) << k;
    acks.push_back(k + " " + type + " " + v + " disk=" + onDisk);
  });
  Prefs::SetInt("Coins", 500);
  Prefs::SetFloat("Sound", 0.5f);
  Prefs::SetString("a", "say \"hi\"");
  // Comparing the whole list also proves one acknowledgement per write, in order. The listener
  // gets the JSON form, quoted and escaped, while the row holds the plain text. 0.5 is exact in
  // binary, so it has the same digits as float or double.
  EXPECT_EQ(acks, (std::vector<std::string>{"Coins int 500 disk=500", "Sound float 0.5 disk=0.5",
                                            "a string \"say \\\"hi\\\"\" disk=say \"hi\""}));
}

TEST_F(PrefsTest, InMemoryStoreNeverTouchesDiskButAcknowledges) {
  Prefs::OpenInMemory();
  int acks = 0;
  EngineEvents::Get().prefWritten.push_back([&](const std::string&, const char*, const std::string&) { ++acks; });
  Prefs::SetInt("Coins", 3);
  EXPECT_EQ(Prefs::GetInt("Coins"), 3);
  EXPECT_EQ(acks, 1);
  EXPECT_FALSE(Prefs::durable());
  // Opening in memory a second time, with no Close between, has to start from an empty store.
  Prefs::OpenInMemory();
  EXPECT_FALSE(Prefs::HasKey("Coins"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrefsTest, ListIsSortedAndValuesFormatForTheTraceAndTheTool) {
  Prefs::OpenInMemory();
  Prefs::SetString("b", "line \"one\"\n");
  Prefs::SetInt("C", -3);
  Prefs::SetFloat("a", 0.1f);
  std::vector<Prefs::Entry> all;
  Prefs::List(all);
  ASSERT_EQ(all.size(), 3u);
  // The order is by byte value: 'C' is 0x43 and 'a' is 0x61. Neither the order of writing (b, C,
  // a) nor one that ignores case (a, b, C) would pass.
  EXPECT_EQ(all[0].key, "C");
  EXPECT_EQ(all[1].key, "a");
  EXPECT_EQ(all[2].key, "b");

  struct Format {
    Prefs::Entry e;
    std::string json, text;
  };
  // JSON has no spelling for NaN or infinity, so both become null there, while the plain text
  // names them. The byte 0xFF is not valid UTF-8: the JSON form replaces it with U+FFFD (EF BF
  // BD), and the plain text keeps it.
  const std::vector<Format> formats = {
      {{"k", Prefs::Type::Int, -3}, "-3", "-3"},
      {{"k", Prefs::Type::Float, 0, 0.1f}, "0.1", "0.1"},  // shortest text that reads back as the same float
      {{"k", Prefs::Type::Float, 0, 1.0f}, "1.0", "1.0"},  // a float always looks like one
      {{"k", Prefs::Type::Float, 0, 1e20f}, "1e+20", "1e+20"},
      {{"k", Prefs::Type::Float, 0, std::nanf("")}, "null", "nan"},
      {{"k", Prefs::Type::Float, 0, INFINITY}, "null", "inf"},
      {{"k", Prefs::Type::String, 0, 0, "line \"one\"\n"}, "\"line \\\"one\\\"\\n\"", "line \"one\"\n"},
      {{"k", Prefs::Type::String, 0, 0, "bad \xFF utf8"}, "\"bad \xEF\xBF\xBD utf8\"", "bad \xFF utf8"},
  };
  for (auto& f : formats) {
    EXPECT_EQ(Prefs::ValueJson(f.e), f.json);
    EXPECT_EQ(Prefs::ValueText(f.e), f.text);
  }
}

TEST_F(PrefsTest, TheLastGoodCopyIsRefreshedByBackupOnlyWhenSomethingChanged) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 1);
  Prefs::Close();
  OpenOrFail(dir_);  // opening checks the file and copies it
  std::string v;
  ASSERT_TRUE(ReadFromFile(backup(), "Coins", v));
  EXPECT_EQ(v, "1");

  Prefs::SetInt("Coins", 2);
  ASSERT_TRUE(ReadFromFile(backup(), "Coins", v));
  EXPECT_EQ(v, "1") << "the copy follows Backup, not every write";
  Prefs::Backup();
  // The read is asserted because v still holds "1" from the check before, and a failed read would
  // leave that in place.
  ASSERT_TRUE(ReadFromFile(backup(), "Coins", v));
  EXPECT_EQ(v, "2");

  auto stamp = fs::last_write_time(backup());
  // Setting the time back an hour makes any rewrite visible. Without it, a copy written at once
  // could carry the same timestamp as the old one.
  fs::last_write_time(backup(), stamp - std::chrono::hours(1));
  Prefs::Backup();  // nothing changed
  EXPECT_EQ(fs::last_write_time(backup()), stamp - std::chrono::hours(1));
  EXPECT_TRUE(FilesStartingWith(std::string(Prefs::kBackupName) + ".new").empty()) << "no temporary copy left over";
}

}  // namespace
}  // namespace wl::test
