// The committed message table must be exactly what the generator makes of the rows and
// of tools/catalogue/english.tsv and english_mended.tsv. The rows live in the design documents,
// whose folder the build is given; without it the check is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(CatalogueGenerator, ReproducesTheCommittedTable) {
  const fs::path source = PLAYER_SOURCE_DIR;
  const fs::path docs = PLAYER_MESSAGE_ROWS_DIR;
  if (docs.empty() || !fs::is_directory(docs)) {
    GTEST_SKIP() << "no design documents (configure PLAYER_MESSAGE_ROWS_DIR)";
  }
  const fs::path script = source / "tools" / "catalogue" / "gen_catalogue.py";
  const std::string command =
      "python3 '" + script.string() + "' --check --docs '" + docs.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  int status = pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "python3 not found";
  EXPECT_EQ(status, 0) << output;
}

}  // namespace
