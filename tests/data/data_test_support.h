// Shared pieces of the data-file tests: a temporary folder, and hooks that record reports and
// keep the test process alive where a damaged file would end the program.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "writers/data_file_writer.h"

class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("data1_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Records every report and every request to end the program while alive.
class RecordingHooks {
 public:
  RecordingHooks() {
    SetDataReportSink([this](const Game_DataReport& r) { reports.push_back(r); });
    SetDataTerminateHook([this](int code) { exitCodes.push_back(code); });
  }
  ~RecordingHooks() {
    SetDataReportSink({});
    SetDataTerminateHook({});
  }
  // The first line of every report, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& r : reports) out.push_back(r.lines.empty() ? "" : r.lines[0]);
    return out;
  }

  std::vector<Game_DataReport> reports;
  std::vector<int> exitCodes;
};
