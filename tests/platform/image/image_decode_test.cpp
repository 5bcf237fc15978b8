// Image files: the size comes from the header and is checked before any pixels are allocated;
// only PNG and JPEG are decoded, by the distribution's libpng and libjpeg.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Texture.h"
#include "platform/image/ImageDecode.h"

namespace wl::test {
namespace {

std::string Bytes(const std::string& file, const char* folder = "corpus") {
  std::ifstream in(std::string(WL_SOURCE_DIR "/fuzz/") + folder + "/image/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Be32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A PNG's first 33 bytes (signature and header chunk) claiming w x h, with the real file after.
std::string PngClaiming(uint32_t w, uint32_t h, size_t totalSize) {
  std::string s = Bytes("rgba.png");
  Be32(s, 16, w);
  Be32(s, 20, h);
  s.resize(totalSize, '\0');
  return s;
}

std::string JpegClaiming(uint16_t w, uint16_t h) {
  std::string s = Bytes("rgb.jpg");
  for (size_t i = 2; i + 9 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) == 0xFF && static_cast<unsigned char>(s[i + 1]) == 0xC0) {
      s[i + 5] = static_cast<char>(h >> 8), s[i + 6] = static_cast<char>(h & 0xff);
      s[i + 7] = static_cast<char>(w >> 8), s[i + 8] = static_cast<char>(w & 0xff);
      break;
    }
  return s;
}

std::string Refusal(const std::string& bytes) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  if (DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, rgba, error)) return "decoded";
  EXPECT_TRUE(rgba.empty());
  return error;
}

TEST(ImageDecodeTest, HostileHeadersAreRefusedBeforeAnyPixelsAreMade) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"21 bytes of a PNG", Bytes("rgba.png").substr(0, 21), "a PNG file of 21 bytes is cut short"},
      {"a tiny PNG claiming 4000 x 4000", PngClaiming(4000, 4000, 266),
       "a 266-byte PNG file cannot hold 4000x4000 pixels"},
      {"a PNG claiming 65535 x 65535", PngClaiming(65535, 65535, 5000000), "65535x65535 is outside 1..4096 pixels"},
      {"a PNG claiming no pixels", PngClaiming(0, 10, 266), "0x10 is outside 1..4096 pixels"},
      {"a PNG claiming 2^31 pixels a row", PngClaiming(0x80000000u, 1, 266), "impossible size"},
      {"a JPEG claiming 60000 x 60000", JpegClaiming(60000, 60000), "60000x60000 is outside 1..4096 pixels"},
      {"a JPEG cut before its frame header", Bytes("rgb.jpg").substr(0, 40), "the JPEG file has no frame header"},
      {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", "not a PNG or JPEG file"},
      {"a BMP", std::string("BM") + std::string(60, '\0'), "not a PNG or JPEG file"},
      {"nothing", "", "not a PNG or JPEG file"},
  };
  for (const Case& c : cases)
    EXPECT_NE(Refusal(c.bytes).find(c.says), std::string::npos) << c.what << ": " << Refusal(c.bytes);
}

// A PNG with a chunk of `size` zero bytes inserted after its header chunk (its checksum left 0).
std::string PngWithChunk(const std::string& png, const char* name, uint32_t size) {
  std::string chunk(12 + size_t{size}, '\0');
  Be32(chunk, 0, size);
  chunk.replace(4, 4, name);
  return png.substr(0, 33) + chunk + png.substr(33);
}

// A progressive 1024 x 1024 grey JPEG: one DC scan of flat blocks, then acScans AC scans that
// each end every block at once (a single end-of-band run): twelve bytes a scan.
std::string ProgressiveJpeg(int acScans) {
  std::string j = "\xFF\xD8";
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC2\x00\x0B\x08\x04\x00\x04\x00\x01\x01\x11\x00", 13);
  const std::string counts = std::string("\x01", 1) + std::string(15, '\0');
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + counts + std::string(1, '\0');  // DC: one code, difference 0
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + counts + "\xE0";                // AC: one code, a 2^14-block run
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + std::string(128 * 128 / 8, '\0');
  for (int i = 0; i < acScans; ++i) j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00\x00\x01", 12);
  return j + "\xFF\xD9";
}

// The first marker m of a JPEG's header, for patching the byte `offset` after it.
std::string JpegPatched(std::string j, unsigned char m, size_t offset, char value) {
  for (size_t i = 2; i + offset < j.size(); ++i)
    if (static_cast<unsigned char>(j[i]) == 0xFF && static_cast<unsigned char>(j[i + 1]) == m) {
      j[i + offset] = value;
      break;
    }
  return j;
}

// Decodes in a child process that gets `seconds`: a decode that does not end fails the test
// instead of hanging it.
std::string RefusalWithin(const std::string& bytes, double seconds) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const std::string said = Refusal(bytes);
    (void)!::write(fds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  std::string said;
  if (::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1) {
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  } else {
    said = "still decoding after " + std::to_string(seconds) + " s";
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(fds[0]);
  return said;
}

TEST(ImageDecodeTest, DamagedDataAndDecoderBombsAreRefusedFastWithTheReason) {
  const std::string jpeg = Bytes("rgb.jpg");
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"a 57-byte PNG whose chunk claims 2 GiB", Bytes("png-chunk-claims-2gib", "regressions"),
       "the PNG chunk tEXt at byte 33 claims 2147483632 bytes; the file has 16 left"},
      {"a PNG with a text chunk past the decoder's limit", PngWithChunk(Bytes("rgba.png"), "tEXt", 8000001),
       "the PNG chunk tEXt at byte 33 holds 8000001 bytes, more than a PNG decoder reads in one chunk"},
      {"a PNG without its end chunk", Bytes("rgba.png").substr(0, Bytes("rgba.png").size() - 12),
       "the PNG file ends inside a chunk"},
      {"a progressive JPEG of 40,000 scans", ProgressiveJpeg(40000), "the JPEG file has more than 100 scans"},
      {"a JPEG without its last 35 bytes", jpeg.substr(0, jpeg.size() - 35),
       "the JPEG file is damaged (Premature end of JPEG file)"},
      {"a 12-bit JPEG", JpegPatched(jpeg, 0xC0, 4, 12), "a 12-bit JPEG (only 8-bit JPEG files are read)"},
      {"a lossless JPEG", JpegPatched(jpeg, 0xC0, 1, '\xC3'), "the JPEG decoder refused it (Unsupported JPEG process"},
  };
  for (const Case& c : cases) {
    const std::string said = RefusalWithin(c.bytes, 2.0);
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
  }
  // The synthetic progressive file is sound: with a real encoder's number of scans it decodes.
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  const std::string few = ProgressiveJpeg(9);
  ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(few.data()), few.size(), w, h, rgba, error)) << error;
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(rgba[4 * (512 * 1024 + 512)], 128);
  // The same file past a time budget (downloads get one) is stopped by the decoder's progress hook.
  ImageFault fault = ImageFault::None;
  EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(few.data()), few.size(), w, h, rgba, error,
                           DecodeLimits{kMaxImageSide, 1e-9}, &fault));
  EXPECT_EQ(fault, ImageFault::Slow);
  EXPECT_EQ(error, "the JPEG file takes too long to decode");
  EXPECT_TRUE(rgba.empty());
}

// Adobe-style CMYK (inks stored inverted): the top half is red (magenta and yellow), the bottom
// half blue (cyan and magenta).
TEST(ImageDecodeTest, CmykJpegShowsItsTrueColours) {
  const std::string b = Bytes("cmyk.jpg");
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), w, h, rgba, error)) << error;
  ASSERT_EQ(w, 16);
  const auto near = [&](int x, int y, int r, int g, int bl) {
    const uint8_t* p = &rgba[4 * static_cast<size_t>(y * w + x)];
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - bl) < 12 && p[3] == 255;
  };
  EXPECT_TRUE(near(8, 2, 255, 0, 0)) << int(rgba[4 * 40]) << "," << int(rgba[4 * 40 + 1]) << ","
                                     << int(rgba[4 * 40 + 2]);
  EXPECT_TRUE(near(8, 13, 0, 0, 255));
}

TEST(ImageDecodeTest, PngAndJpegDecodeToRgbaRows) {
  for (const char* file : {"rgba.png", "rgb.png", "rgb.jpg"}) {
    const std::string b = Bytes(file);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), w, h, rgba, error)) << file << error;
    EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4) << file;
  }
  const std::string b = Bytes("rgba.png");
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), w, h, rgba, error));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
  // The seed's pixels are byte i = i * 37 (mod 256).
  for (size_t i = 0; i < rgba.size(); ++i) ASSERT_EQ(rgba[i], static_cast<uint8_t>(i * 37)) << i;
}

// The texture loader takes image files through the same checks.
TEST(ImageDecodeTest, TheTextureLoaderRefusesADamagedImageWithItsName) {
  const auto dir = std::filesystem::temp_directory_path() / ("wl_image_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "cut.png", std::ios::binary) << Bytes("rgba.png").substr(0, 21);
  std::string error;
  EXPECT_EQ(AssetRegistry::Load("Texture", (dir / "cut.png").string(), error), nullptr);
  EXPECT_NE(error.find("cut.png: a PNG file of 21 bytes is cut short"), std::string::npos) << error;
  EXPECT_EQ(AssetRegistry::Load("Texture", "/dev/zero.png", error), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wl::test
