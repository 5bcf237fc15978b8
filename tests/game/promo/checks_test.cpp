// The checks every downloaded byte passes before the game keeps it: the catalogue reader, the
// picture check, and cache files that a kill mid-write leaves whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "game/promo/Catalogue.h"
#include "platform/core/Application.h"
#include "platform/net/CacheFile.h"
#include "platform/net/ImageCheck.h"
#include "support/Loopback.h"

namespace wl::test {
namespace {

namespace fs = std::filesystem;

// Puts the texts into the JSON unescaped, so a title, icon or id with a quote or backslash would
// break the document.
std::string App(const std::string& title, const std::string& icon, const std::string& id) {
  return R"({"AppTitle": ")" + title + R"(", "IconUrl": ")" + icon + R"(", "Id": ")" + id + R"("})";
}

// Takes a good document first, then one with too many apps, then a table of texts that must be
// refused, each with the reason expected in the error.
TEST(CatalogueTest, OnlyTheExpectedDocumentIsTaken) {
  CrossPromoDescriptor d;
  std::string error;
  bool truncated = false;
  // The iOS list and the unknown "Extra" object must be passed over without an error, and
  // AppsCount comes from the Android list alone.
  ASSERT_TRUE(promo::ParseCatalogue(R"({"Version": 7, "AppsList-iOS": [], "Extra": {"x": 1}, "AppsList-Android": [)" +
                                        App("One", "http://a/1.png", "com.a.one") + "," +
                                        App("Two", "http://a/2.png", "com.a.two") + "]}",
                                    d, error, truncated))
      << error;
  EXPECT_EQ(d.Version, 7);
  EXPECT_EQ(d.AppsCount, 2);
  ASSERT_EQ(d.Items.size(), 2u);
  EXPECT_EQ(d.Items[1].AppTitle, "Two");
  EXPECT_EQ(d.Items[1].IconUrl, "http://a/2.png");
  EXPECT_EQ(d.Items[1].Id, "com.a.two");
  EXPECT_FALSE(truncated);

  // The brackets balance, so depth is the only thing wrong with this text. A reader that recursed
  // once per bracket could run out of stack before it reported anything.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  std::string many = R"({"Version": 1, "AppsList-Android": [)";
  // Seventy well-formed apps are more than kMaxApps. That is not an error: the call succeeds,
  // keeps the first kMaxApps and reports the cut through truncated.
  for (int i = 0; i < 70; ++i) {
    if (i) many += ',';
    many += App("A", "http://a/x.png", "id" + std::to_string(i));
  }
  many += "]}";
  ASSERT_TRUE(promo::ParseCatalogue(many, d, error, truncated));
  EXPECT_TRUE(truncated);
  EXPECT_EQ(d.AppsCount, promo::kMaxApps);

  const std::string good = App("A", "http://a/x.png", "com.a");
  struct Case {
    std::string text, error;
  };
  // The error texts are fragments looked up inside the message. App numbers count from 0, so the 5
  // after one good app is "app 1". The nested value under "x" joins the first 50,000 opening
  // brackets of deep to its last 50,000 closing ones, which balances again. The oversized text is
  // all spaces, which would be "not JSON" if the size were not checked first.
  const std::vector<Case> cases = {
      {"<html>not json</html>", "not JSON"},
      {"", "not JSON"},
      {R"({"Version": 1, "AppsList-Android": [)", "not JSON"},
      {deep, "nested deeper than 16 levels"},
      {R"({"Version": 1, "AppsList-Android": [], "x": )" + deep.substr(0, 50000) + deep.substr(150000) + "}",
       "nested deeper"},
      {"[1, 2]", "not a JSON object"},
      {R"({"AppsList-Android": []})", "no \"Version\""},
      {R"({"Version": "3", "AppsList-Android": []})", "\"Version\" is not an integer"},
      {R"({"Version": 1.5, "AppsList-Android": []})", "\"Version\" is not an integer"},
      {R"({"Version": 3000000000, "AppsList-Android": []})", "\"Version\" is out of range"},
      {R"({"Version": -3000000000, "AppsList-Android": []})", "\"Version\" is out of range"},
      {R"({"Version": 1})", "no \"AppsList-Android\""},
      {R"({"Version": 1, "AppsList-Android": {"a": 1}})", "is not a list"},
      {R"({"Version": 1, "AppsList-Android": [)" + good + R"(, 5]})", "app 1 is not an object"},
      {R"({"Version": 1, "AppsList-Android": [{"AppTitle": 5, "IconUrl": "u", "Id": "i"}]})",
       "app 0: \"AppTitle\" is not a text"},
      {R"({"Version": 1, "AppsList-Android": [{"AppTitle": "t", "IconUrl": null, "Id": "i"}]})",
       "app 0: \"IconUrl\" is not a text"},
      {R"({"Version": 1, "AppsList-Android": [{"AppTitle": "t", "IconUrl": "u"}]})", "app 0: no \"Id\""},
      {R"({"Version": 1, "AppsList-Android": [{"AppTitle": ")" + std::string(300, 't') +
           R"(", "IconUrl": "u", "Id": "i"}]})",
       "longer than 200"},
      {std::string(promo::kMaxCatalogueBytes + 1, ' '), "larger than 1024 KiB"},
      {std::string(R"({"Version": 1, "AppsList-Android": []})") + '\0' + "<html>", "a NUL byte"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a message left by the one before can't satisfy the search
    // below.
    error.clear();
    EXPECT_FALSE(promo::ParseCatalogue(c.text, d, error, truncated)) << c.text.substr(0, 60);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text.substr(0, 60) << " -> " << error;
  }
}

TEST(CatalogueTest, TitlesAreShownOnOneLineAndCutWhole) {
  EXPECT_EQ(promo::ShownTitle("Reef Diver", 20), "Reef Diver");
  EXPECT_EQ(promo::ShownTitle("Line\none\ttwo", 20), "Line one two");
  // The limit counts the dots: nine characters of the title and three dots make 12.
  EXPECT_EQ(promo::ShownTitle("An Extremely Long Title Indeed", 12), "An Extrem...");
  // Characters, not bytes: a cut never splits one.
  EXPECT_EQ(promo::ShownTitle("\xC3\xA9t\xC3\xA9 \xC3\xA0 la mer", 20), "\xC3\xA9t\xC3\xA9 \xC3\xA0 la mer");
  // Six characters of two bytes each. With a limit of 5, two are kept (four bytes) and the dots
  // take the other three places. A cut counted in bytes could end in the middle of a character.
  EXPECT_EQ(promo::ShownTitle("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5), "\xC3\xA9\xC3\xA9...");
}

TEST(CatalogueTest, StorePagesEncodeTheWholeId) {
  // Ends with a slash, while the expected pages have a single one before "store", so the join must
  // not double it.
  Application::SetSetting("storeWebURL", "https://store.example/");
  EXPECT_EQ(promo::StorePageFor("com.a.b_c-d~e"), "https://store.example/store/apps/details?id=com.a.b_c-d~e");
  // The percent sign is encoded too, as %25. Left alone, "%41" would be decoded to "A" by the page
  // and name another app.
  EXPECT_EQ(promo::StorePageFor("x&y=1#z %41"), "https://store.example/store/apps/details?id=x%26y%3D1%23z%20%2541");
  std::string err;
  // The opener keeps the encoding: the id stays one query value.
  EXPECT_EQ(Application::PrepareURL(promo::StorePageFor("a&b"), err),
            "https://store.example/store/apps/details?id=a%26b");
  // Settings outlast a test, so the value is set back for whatever runs next in this process.
  Application::SetSetting("storeWebURL", "page:store.html");
}

// Works on its own copy and overwrites in place, so the length stays the same. The position and
// the bytes must fit inside the text. PNG checksums are not recomputed, so the cases that expect a
// size in the error also show that the size is looked at before decoding.
std::string Patch(std::string bytes, size_t at, std::initializer_list<unsigned char> with) {
  for (unsigned char c : with) bytes[at++] = static_cast<char>(c);
  return bytes;
}

// Where a baseline JPEG's frame header keeps its height (after FF C0, the length and precision).
size_t JpegSizeAt(const std::string& j) {
  // Starts after the two-byte start marker. From FF C0, two marker bytes, two of length and one of
  // precision put the height at i + 5, with the width right behind it.
  for (size_t i = 2; i + 1 < j.size(); ++i)
    if (static_cast<unsigned char>(j[i]) == 0xFF && static_cast<unsigned char>(j[i + 1]) == 0xC0) return i + 5;
  // Can't be mistaken for a position, since a found header gives at least 7.
  return 0;
}

// Good pictures come first, with their size and pixels checked, then damaged or oversized ones
// that must be refused with a matching message.
TEST(ImageCheckTest, OnlyWholePngAndJpegPicturesOfASensibleSizePass) {
  const std::string png = Picture(40, 30), jpeg = Picture(40, 30, true);
  Texture t;
  std::string error;
  ASSERT_TRUE(DecodeImage(png, 1024, 256, &t, error)) << error;
  EXPECT_EQ(t.width, 40);
  EXPECT_EQ(t.height, 30);
  EXPECT_EQ(t.rgba.size(), 40u * 30u * 4u);
  // Row 29, column 39 is pixel 29 * 40 + 39 = 1199, so its red byte is at 4796 of the 4800.
  EXPECT_EQ(static_cast<unsigned char>(t.rgba[(29 * 40 + 39) * 4]), 255);  // bottom right: full red
  ASSERT_TRUE(DecodeImage(jpeg, 1024, 256, &t, error)) << error;
  EXPECT_EQ(t.width, 40);
  // Large icons are kept reduced; the check itself allows up to 1024 a side.
  ASSERT_TRUE(DecodeImage(Picture(1024, 600), 1024, 256, &t, error)) << error;
  // The longer side goes from 1024 to 256, a quarter, and the shorter follows from 600 to 150.
  EXPECT_EQ(t.width, 256);
  EXPECT_EQ(t.height, 150);

  // With 0 the patched case below would overwrite the start of the JPEG and be refused for a
  // different reason.
  ASSERT_NE(JpegSizeAt(jpeg), 0u);
  struct Case {
    const char* what;
    std::string bytes, error;
  };
  // The PNG positions come from its fixed start: 8 bytes of signature, 4 of length, the chunk name
  // at 12, width at 16, height at 20, and the next chunk at 33. 0xEA60 is 60000, high byte first.
  // The text chunk's 0x7FFFFFF0 is a length just under 2 GiB in a file far smaller than that.
  const std::vector<Case> cases = {
      {"html", "<html><body>hello</body></html>", "not a PNG or JPEG image"},
      {"empty", "", "not a PNG or JPEG image"},
      {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", "not a PNG or JPEG image"},
      {"truncated png", png.substr(0, png.size() / 2), "does not decode"},
      {"png header only", png.substr(0, 33), "does not decode"},
      {"png of 60000 x 60000", Patch(png, 16, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60}), "60000 x 60000 pixels"},
      {"png of 0 x 30", Patch(png, 16, {0, 0, 0, 0}), "0 x 30 pixels"},
      {"png 1025 wide", Picture(1025, 2), "1025 x 2 pixels"},
      {"png without IHDR", Patch(png, 12, {'J', 'U', 'N', 'K'}), "a PNG without its header"},
      {"jpeg of 60000 x 60000", Patch(jpeg, JpegSizeAt(jpeg), {0xEA, 0x60, 0xEA, 0x60}), "60000 x 60000 pixels"},
      {"jpeg without a frame", jpeg.substr(0, 20), "JPEG"},
      {"half a jpeg", jpeg.substr(0, jpeg.size() / 2), "does not decode: the JPEG file is damaged"},
      {"png whose text chunk claims 2 GiB", Patch(png, 33, {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'}),
       "does not decode: the PNG chunk tEXt"},
  };
  for (const Case& c : cases) {
    error.clear();
    // No texture is passed, so the checks must give their verdict without one.
    EXPECT_FALSE(DecodeImage(c.bytes, 1024, 256, nullptr, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

class CacheFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test programs running side by side out of each other's
    // folders. SetUp still empties the folder first, as process ids come round again.
    dir_ = fs::temp_directory_path() / ("wl_cache_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The hook belongs to the process, not to this fixture, and would otherwise fire in the next
    // test's writes.
    CacheFile::BeforeRenameHook() = nullptr;
    fs::remove_all(dir_);
  }
  // A missing file reads as empty text, so an absence has to be checked in another way.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(CacheFileTest, AKillDuringAWriteLeavesTheOldFileOrTheNewOneWhole) {
  const std::string path = (dir_ / "Descriptor.json").string();
  // One letter throughout makes a mixed or short file easy to tell, and 2 MiB gives a kill a fair
  // chance of landing inside a write.
  const std::string a(2 * 1024 * 1024, 'a'), b(2 * 1024 * 1024, 'b');
  std::string err;
  ASSERT_TRUE(CacheFile::Write(path, a, err)) << err;
  // A child rewrites the file as fast as it can and is killed at a different moment each time.
  for (int round = 0; round < 8; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string e;
      // Has no end of its own, so the child can't fall back into the test runner and run the
      // remaining tests a second time. The parent's kill ends it.
      for (int i = 0;; ++i) CacheFile::Write(path, i % 2 ? a : b, e);
    }
    // The waits go from 3 ms to 52 ms in steps of 7, to hit different points of the write.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the file is read, or the comparison could race with one more
    // rename.
    waitpid(child, &status, 0);
    const std::string now = Slurp(path);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes, mixed";
  }
  // The temporary files the kills left behind go with the next write.
  ASSERT_TRUE(CacheFile::Write(path, "new", err)) << err;
  EXPECT_EQ(Slurp(path), "new");
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(CacheFileTest, AKillBetweenWriteAndRenameKeepsTheOldFile) {
  const std::string path = (dir_ / "MoreAppIcon_0.png").string();
  std::string err;
  ASSERT_TRUE(CacheFile::Write(path, "old bytes", err));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set after the fork, so it exists only in the child's memory and the parent's own writes are
    // not touched.
    CacheFile::BeforeRenameHook() = [](const std::string&) { raise(SIGKILL); };
    std::string e;
    CacheFile::Write(path, "new bytes", e);
    // Reached only if the hook did not fire. The parent then sees a normal exit and fails at
    // WIFSIGNALED, and _exit keeps the child out of the runner's own shutdown.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Slurp(path), "old bytes");
  // The flushed temporary file was whole, only never renamed.
  int parts = 0;
  // The temporary file lies beside its target and carries the target's name before ".part-". The
  // same folder lets the last step be a rename, which replaces the old file in one go.
  for (auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("MoreAppIcon_0.png.part-", 0) == 0) {
      ++parts;
      EXPECT_EQ(Slurp(e.path()), "new bytes");
    }
  EXPECT_EQ(parts, 1);
}

TEST_F(CacheFileTest, AnUnwritableFolderIsAnErrorAndReadsAreBounded) {
  const std::string blocker = (dir_ / "file").string();
  std::string err;
  ASSERT_TRUE(CacheFile::Write(blocker, "x", err));
  // A data folder that is not a folder: nothing can be written under it.
  EXPECT_FALSE(CacheFile::Write(blocker + "/Descriptor.json", "text", err));
  EXPECT_NE(err.find("cannot create a temporary file"), std::string::npos) << err;
  std::string out;
  ASSERT_TRUE(CacheFile::Write((dir_ / "big").string(), std::string(2000, 'x'), err));
  // The file has 2000 bytes: a limit of 1000 refuses it and a limit of exactly 2000 takes it.
  // Removing a file that isn't there, further down, counts as success.
  EXPECT_FALSE(CacheFile::Read((dir_ / "big").string(), 1000, out, err));
  EXPECT_TRUE(CacheFile::Read((dir_ / "big").string(), 2000, out, err));
  EXPECT_FALSE(CacheFile::Read((dir_ / "none").string(), 2000, out, err));
  EXPECT_TRUE(CacheFile::Remove((dir_ / "none").string(), err));
  // Gives back the new path, or an empty text on failure. The old name must then be free and the
  // bytes unchanged.
  const std::string moved = CacheFile::MoveAside((dir_ / "big").string(), err);
  ASSERT_NE(moved, "");
  EXPECT_NE(moved.find("big.damaged-"), std::string::npos);
  EXPECT_EQ(Slurp(moved).size(), 2000u);
  EXPECT_FALSE(CacheFile::Exists((dir_ / "big").string()));
}

// A FIFO with no writer would block a plain open for good; a child keeps a hang from stalling the tests.
TEST_F(CacheFileTest, AFifoNamedAsACacheFileIsRefusedAtOnce) {
  const std::string path = (dir_ / "MoreAppIcon_0.png").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string out, err;
    const bool refused = !CacheFile::Read(path, 1000, out, err) && err == "not a regular file";
    // The exit code is how the child reports its verdict, since a failed check recorded in its
    // memory would not reach the parent.
    _exit(refused ? 0 : 1);
  }
  // Stays -1 when the wait below runs out, which WIFEXITED does not take for a normal exit, so a
  // hang reaches the kill.
  int status = -1;
  // Polls for about two seconds (200 times 10 ms). waitpid gives 0 while the child is still
  // running.
  for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!WIFEXITED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "reading the FIFO blocked";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace wl::test
