/*
 * Each test starts with no graphics and no soft images, an 8x8 32-bit back screen, default blend,
 * brightness and draw filter, and a fresh temporary folder that TearDown deletes. Make, Fill and
 * Pixels move premultiplied ARGB words into and out of graphics. Shell, HaveImageMagick,
 * PremultipliedFromRgba and Hex let tests compare those words with ImageMagick's output.
 */
#include "gfx_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace gfxtest {

void GfxTest::SetUp() {
  Gfx_DeleteAllGraphs(0);
  Gfx_DeleteAllSoftImages();
  ASSERT_EQ(Gfx_SetGraphMode(8, 8, 32, 60), 0);
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
  Gfx_SetDrawFilter(0);
  std::random_device rd;
  // Two random numbers go into the folder name, so separate tests and runs get separate folders.
  dir_ = std::filesystem::temp_directory_path() /
         ("gfx_test_" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
}

void GfxTest::TearDown() {
  std::error_code ec;
  // The error_code overload makes a failed removal return quietly instead of throwing.
  std::filesystem::remove_all(dir_, ec);
}

int32_t GfxTest::Make(int w, int h, const std::vector<uint32_t>& argb) {
  // The pitch equals the width, so the rows must be packed with no gap between them.
  return Gfx_CreateFromPixels(argb.data(), w, h, w);
}

int32_t GfxTest::Fill(int w, int h, uint32_t argb) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h, argb);
  return Make(w, h, p);
}

std::vector<uint32_t> GfxTest::Pixels(int32_t handle) {
  std::vector<uint32_t> out;
  int w = 0, h = 0;
  Gfx_ReadPixels(handle, out, &w, &h);
  return out;
}

bool Shell(const std::string& command, std::string* output) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = pclose(p);
  if (output) *output = std::move(text);
  // Success means exit status zero. Any captured text is handed back even when the command failed.
  return rc == 0;
}

bool HaveImageMagick() {
  // The static is set once, so the check runs once per process.
  static const bool have = Shell("convert -version >/dev/null 2>&1");
  return have;
}

std::vector<uint32_t> PremultipliedFromRgba(const std::string& rgba) {
  std::vector<uint32_t> out;
  // Bytes left over at the end that do not fill a whole pixel are ignored.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    uint32_t r = static_cast<uint8_t>(rgba[i]), g = static_cast<uint8_t>(rgba[i + 1]),
             b = static_cast<uint8_t>(rgba[i + 2]), a = static_cast<uint8_t>(rgba[i + 3]);
    // (c * a + 127) / 255 rounds to the nearest level. For example, c = 200 at a = 128 gives 25727
    // / 255 = 100.
    auto pm = [a](uint32_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    out.push_back(a << 24 | pm(r) << 16 | pm(g) << 8 | pm(b));
  }
  return out;
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

}  // namespace gfxtest
