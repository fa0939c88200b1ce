// The game core reaches the operating system, the clock, randomness and the media
// libraries only through src/platform/. These checks read the sources to keep it so.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness/file_text.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> CoreSources() {
  std::vector<fs::path> files;
  fs::path src = fs::path(PLAYER_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    if (p.lexically_relative(src).begin()->string() == "platform") continue;
    files.push_back(p);
  }
  return files;
}

// Drops // and /* */ comments and string literals so that words inside them do not count.
std::string CodeOnly(const std::string& text) {
  static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/|"(\\.|[^"\\\n])*")");
  return std::regex_replace(text, comments, " ");
}

}  // namespace

TEST(Boundaries, CoreIncludesNoPlatformLibraryHeader) {
  const std::regex forbidden(
      R"(#\s*include\s*[<"](SDL|pixman|ft2build|freetype|fontconfig|fluidsynth|curl/|openssl/|iconv|png\.h|jpeglib|tiffio|vorbis/|opus|ogg/|theora/|speex/|sndfile|libav|libsw))");
  for (const auto& file : CoreSources()) {
    EXPECT_FALSE(std::regex_search(Harness_ReadFileText(file), forbidden)) << file;
  }
}

TEST(Boundaries, CoreCallsNoClockRandomOrExitDirectly) {
  const std::regex forbidden(
      R"(\b(std::)?(rand|srand|time|clock|exit|_Exit|abort|getenv|system)\s*\()");
  for (const auto& file : CoreSources()) {
    std::string code = CodeOnly(Harness_ReadFileText(file));
    std::smatch m;
    EXPECT_FALSE(std::regex_search(code, m, forbidden)) << file << ": " << m.str();
  }
}
