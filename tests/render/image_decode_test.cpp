// Image files: the size comes from the header and is checked before any pixels are allocated;
// only PNG and JPEG are decoded, by the distribution's libpng and libjpeg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Texture.h"
#include "platform/render/ImageDecode.h"

namespace wl::test {
namespace {

// Reads the whole corpus file through stream-buffer iterators, in binary mode so that no byte is
// translated. A file that cannot be opened gives an empty string rather than an error, and the
// helpers below that patch headers need the real bytes to be there.
std::string Bytes(const std::string& file) {
  std::ifstream in(std::string(WL_SOURCE_DIR "/fuzz/corpus/image/") + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites four bytes with v, most significant first, which is how PNG stores its integers. 4000
// is 0x00000FA0 and becomes 00 00 0F A0. The string must already hold at + 4 bytes, as nothing is
// appended.
void Be32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A PNG's first 33 bytes (signature and header chunk) claiming w x h, with the real file after.
std::string PngClaiming(uint32_t w, uint32_t h, size_t totalSize) {
  std::string s = Bytes("rgba.png");
  // The width sits at offset 16, after the 8-byte signature, the 4-byte chunk length and the
  // 4-byte chunk type; the height follows at 20. The chunk's checksum is left as it was.
  Be32(s, 16, w);
  Be32(s, 20, h);
  // Cuts the file or pads it with zeros, so a case can choose the file's length independently of
  // the size it claims.
  s.resize(totalSize, '\0');
  return s;
}

std::string JpegClaiming(uint16_t w, uint16_t h) {
  std::string s = Bytes("rgb.jpg");
  // Starts past the two-byte start marker and looks for FF C0, the baseline frame header. After
  // the marker come a two-byte length and one byte of precision, so the height is at i + 5 and the
  // width at i + 7, high byte first. The bound keeps i + 8 inside the string.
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
  // "decoded" matches none of the expected messages, so an image that is wrongly accepted fails
  // its case. A refusal must also leave the pixel buffer empty.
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
  // 4000 x 4000 lies within 1..4096, so only the comparison with the file's length can refuse it.
  // 65535 x 65535 comes with five million bytes and is refused for its range instead.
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

TEST(ImageDecodeTest, PngAndJpegDecodeToRgbaRows) {
  for (const char* file : {"rgba.png", "rgb.png", "rgb.jpg"}) {
    const std::string b = Bytes(file);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), w, h, rgba, error)) << file << error;
    // Four bytes a pixel are expected from all three files, with or without alpha in the file.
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
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("wl_image_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the loader opens the file.
  std::ofstream(dir / "cut.png", std::ios::binary) << Bytes("rgba.png").substr(0, 21);
  std::string error;
  EXPECT_EQ(AssetRegistry::Load("Texture", (dir / "cut.png").string(), error), nullptr);
  EXPECT_NE(error.find("cut.png: a PNG file of 21 bytes is cut short"), std::string::npos) << error;
  EXPECT_EQ(AssetRegistry::Load("Texture", "/dev/zero.png", error), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wl::test
