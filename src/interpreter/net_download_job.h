// The download's worker side: what Start hands to the worker thread and what the worker
// leaves for Poll. Internal to the download (net_download*.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "interpreter/net_download.h"
#include "platform/net.h"
#include "platform/timer.h"

// The figures the worker renews while the game thread reads them; they outlive one
// download (a new one keeps the old counts until its response arrives).
struct Game_DownloadShared {
  std::mutex lock;
  Game_DownloadFigures figures;  // under `lock`
  int32_t httpStatus = 0;        // under `lock`
};

// Why a download failed, as Poll reports it.
enum class Game_DownloadFailure : uint8_t {
  None,
  Silent,     // no report: refused URL, no connection, a status other than 200, cancelled
  NoClient,   // the HTTP client could not be set up: "download failed", name and URL
  Broken,     // the body broke off, stalled, or grew past its limit: "interrupted", name
  Temporary,  // no temporary file beside the target: its folder and the access hint
  Copy,       // the file could not be put in place: the read-only hint and the target
};

struct Game_DownloadJob {
  // Inputs, written by Start before the thread starts and only read after.
  Net_Request request;
  bool noFile = false;
  bool wantText = false;  // a result variable takes the text
  bool convertText = false;
  std::string codePage;     // locale name of the game's code page, for the received text
  std::string destination;  // the file's full path
  std::string programFolder;
  int32_t startTimeMs = 0;
  int32_t readPauseMs = 500;  // before the body is read
  int32_t closingPauseMs = 0;
  Game_DownloadShared* shared = nullptr;

  Time_CancelToken cancel;

  // Results, read by the game thread once `finished` is set.
  Game_DownloadFailure failure = Game_DownloadFailure::None;
  std::string resultText;
  std::string failedPath;  // the folder or file that a Temporary or Copy report names

  std::atomic<bool> finished{false};  // the worker's last act; release/acquire
  std::mutex endLock;
  std::condition_variable ended;
};

// The worker's whole work: the request, the body into memory, the text, the file. Sets the
// final status in the shared figures (1 done, -1 failed) and then `finished`.
void RunDownloadJob(Game_DownloadJob& job);
