// A fresh global set, a temporary game folder as DataPath, and the data reports recorded
// (the terminate hook records the exit code and returns, so loaders fail normally).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "data/database.h"
#include "game_globals.h"

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("data2_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(root_ / "Data" / "BasicData");
    globals_->UiLanguage = 0;  // the messages are checked in Japanese
    globals_->ProgramFolder = root_.string() + "/";
    globals_->DataPath = globals_->ProgramFolder + "Data/";
    SetDataReportSink([this](const Game_DataReport& r) { reports.push_back(r); });
    SetDataTerminateHook([this](int code) { exitCodes.push_back(code); });
    SetDatabaseLocationSource([] { return std::string("LOCATION"); });
  }
  void TearDown() override {
    SetDataReportSink(nullptr);
    SetDataTerminateHook(nullptr);
    SetDatabaseLocationSource(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string DataPath() { return globals_->DataPath; }
  const std::filesystem::path& Root() const { return root_; }

  ScopedGlobals globals_;
  std::vector<Game_DataReport> reports;
  std::vector<int> exitCodes;

 private:
  std::filesystem::path root_;
};
