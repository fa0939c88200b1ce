// A test suite over movies ffmpeg makes once for the whole suite, in a folder of its own that
// goes with the suite; each test runs on a fresh headless device and leaves no graphic behind.
// `Suite` is the suite's own class, so each suite has its own folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gfx_surface.h"
#include "platform/headless.h"
#include "support/movie_files.h"

template <typename Suite>
class MovieSuiteTest : public ::testing::Test {
 protected:
  // Makes the suite's folder, named after `prefix` and the process; its path.
  static std::filesystem::path MakeFolder(const std::string& prefix) {
    folder_ = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    return folder_;
  }
  static void TearDownTestSuite() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
    ASSERT_TRUE(made_) << "ffmpeg could not make the fixtures";
    Headless_Start(Headless_Config{});
  }
  void TearDown() override { Gfx_DeleteAllGraphs(0); }

  static inline std::filesystem::path folder_;
  static inline bool made_ = false;  // every movie of the suite was made
};
