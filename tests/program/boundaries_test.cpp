// The game core reaches the operating system, the clock, randomness and the media
// libraries only through src/platform/, and every floor below the shell (platform/, data/,
// catalogue/, then the game's subsystems) includes nothing from the floors above it (see
// src/README.md). These checks read the sources to keep it so.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness/file_text.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(PLAYER_SOURCE_DIR) / "src";

// The first folder of `file` under src/ ("" for the root files).
std::string FloorOf(const fs::path& file) {
  const fs::path relative = file.lexically_relative(kSource);
  return relative.has_parent_path() ? relative.begin()->string() : std::string();
}

std::vector<fs::path> Sources() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    if (p.extension() != ".cpp" && p.extension() != ".h" && p.extension() != ".inc") continue;
    files.push_back(p);
  }
  return files;
}

std::vector<fs::path> CoreSources() {
  std::vector<fs::path> files;
  for (const fs::path& p : Sources()) {
    if (FloorOf(p) != "platform") files.push_back(p);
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

TEST(Boundaries, LowerFloorsIncludeNothingFromTheFloorsAbove) {
  // The floors each lower floor may include; everything else (shell/, the global objects
  // beside main.cpp, ...) is above them. The game's subsystems include each other, the
  // floors below them and the globals hub, never the shell.
  const std::regex game(
      R"((data|catalogue|platform|interpreter|map|presentation|sound|save|testplay)/|game_globals\.h$)");
  const std::vector<std::pair<std::string, std::regex>> allowed = {
      {"platform", std::regex(R"(platform/)")},
      {"data", std::regex(R"((data|catalogue|platform)/)")},
      {"catalogue", std::regex(R"((data|catalogue|platform)/)")},
      {"interpreter", game},
      {"map", game},
      {"presentation", game},
      {"sound", game},
      {"save", game},
      {"testplay", game},
  };
  const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
  for (const fs::path& file : Sources()) {
    const std::string floor = FloorOf(file);
    for (const auto& [lower, pattern] : allowed) {
      if (floor != lower) continue;
      const std::string text = Harness_ReadFileText(file);
      for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
        const std::string target = (*it)[1].str();
        EXPECT_TRUE(std::regex_search(target, pattern, std::regex_constants::match_continuous))
            << file << " includes " << target;
      }
    }
  }
}

TEST(Boundaries, InternalHeadersStayInTheirOwnFolder) {
  // A folder's "*_internal.h" is shared between its own files; callers from elsewhere use its
  // public headers.
  const std::regex include(R"re(#\s*include\s*"(([^"/]+)/[^"]*_internal\.h)")re");
  for (const fs::path& file : Sources()) {
    const std::string folder = FloorOf(file);
    const std::string text = Harness_ReadFileText(file);
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
      EXPECT_EQ((*it)[2].str(), folder) << file << " includes " << (*it)[1].str();
    }
  }
}
