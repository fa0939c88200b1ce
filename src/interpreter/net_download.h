// Game_NetDownload: the one internet download of event command 260. `Start` checks the
// request on the game thread, makes the target's folders and starts a worker thread that
// fetches the URL into memory and then puts the file in place through the one atomic write
// (a temporary file beside the target, renamed only when whole). Only one download runs at
// a time. `Poll`, once per frame, publishes the figures that system variables 43 to 48 read,
// notices the end of the worker, stores the received text and releases the waiting
// context. `Abort` stops a running download (program exit, the F12 reset, a write of -1 to
// system variable 48); a reset by an event command does not stop it.
//
// Threads: the worker touches no game state. `Start` copies every input of the worker
// before the thread starts; while it runs the two threads share only the progress figures
// (under a lock) and the cancel token; the worker's results are read after its end, which
// it marks as its last act. The destructor stops and joins a running worker.
//
// The waiting context is tracked as the screen tracks the message owner: a context that is
// moved hands the wait to its new place, one that is destroyed is forgotten, so the
// download never writes through a freed context.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class Game_Interpreter;
struct Game_DownloadJob;
struct Game_DownloadShared;

// The totalBytes figure of a response that announces no length; also the most such a
// response may deliver. System variable 44 reads -1 for it.
inline constexpr int32_t kDownloadUnknownLength = 100000000;
// An announced length above this is refused before any of the body is read.
inline constexpr int64_t kDownloadMaxAnnouncedBytes = 256LL * 1024 * 1024;
// File names taken from a URL hold at most this many bytes.
inline constexpr size_t kDownloadMaxNameBytes = 2559;

// What the command hands to Start.
struct Game_DownloadRequest {
  std::string url;      // as sent: in the game's code page unless kept in UTF-8, query encoded
  std::string urlText;  // the UTF-8 URL before any conversion: the file name and the reports
  std::string target;   // relative to the program folder; "" or a trailing "/" or "\": a folder
  bool noFile = false;  // fetch only: no file is written
  int32_t resultVariable = 0;  // string variable ID that receives the text; used above 0
  bool isPost = false;
  std::string content;  // the POST text, "<<CONTENT>>type<<CONTENT_END>>" markers included
  bool convertReceivedText = true;  // the text is in the game's code page
  // The context that ran the command: its IDs expand the received text's codes, its
  // location text ends the reports made by Start.
  int32_t eventId = -1;
  int32_t commonEventId = -1;
  int32_t mapId = -1;
  std::string location;
};

// The progress figures, in the order system variables 43 to 48 read them (44 as -1 while
// totalBytes is kDownloadUnknownLength).
struct Game_DownloadFigures {
  int32_t receivedBytes = 0;
  int32_t totalBytes = 0;
  int32_t bytesPerSecond = 0;    // received bytes per whole second since the start
  int32_t elapsedSeconds = 0;    // whole seconds since the start at the last block
  int32_t remainingSeconds = 0;  // estimate; computed only while the length is known
  int32_t status = -1;  // -1 failed or aborted (also before the first download), 0 running, 1 done
};

// One block of `bytes` arrived `elapsedMs` after the start: the received count, the
// elapsed whole seconds, the speed (elapsed 0 counts as 1) and, while the length is known,
// the remaining seconds (speed 0 counts as 1) follow; status 0. Integer divisions.
void AddDownloadBlock(Game_DownloadFigures& figures, int64_t bytes, int64_t elapsedMs);

// Requests to other hosts than this machine are paced. `stamps` holds the seconds-counter
// values of recent requests, newest first (-100 unused); a request moves the five newest
// down one slot and puts `nowSeconds` first (the seventh keeps -100). The waits: at the
// start 200 ms for each of the second and third newest stamps within the last 30 seconds and
// 1,000 ms for each of the fifth and sixth; at the close 900 ms, then 100, 100, 300 and 400
// ms for the same four.
struct Game_DownloadPacing {
  int32_t startWaitMs = 0;
  int32_t closingPauseMs = 0;
};
Game_DownloadPacing PaceDownload(std::array<int32_t, 7>& stamps, int32_t nowSeconds);

// The file name of a URL: the text after the last "/" (not the first character) of the URL
// up to its first "?"; "index.htm" when that "/" ends it. Nothing without such a "/".
std::optional<std::string> DownloadFileName(std::string_view url);
// Whether a name from a URL may become part of a path: not empty, "." or "..", no "/",
// "\" or byte below 0x20, at most kDownloadMaxNameBytes bytes.
bool IsUsableDownloadName(std::string_view name);

class Game_NetDownload {
 public:
  Game_NetDownload();
  ~Game_NetDownload();
  Game_NetDownload(const Game_NetDownload&) = delete;
  Game_NetDownload& operator=(const Game_NetDownload&) = delete;

  // False while a download runs (nothing changes). Otherwise true, also when the request
  // was refused (and reported, and the download cleared). `waiter`, when given, waits
  // (its waitDownload is 1) until the download has ended.
  bool Start(const Game_DownloadRequest& request, Game_Interpreter* waiter);
  // Once per frame on the game thread.
  void Poll();
  // Stops a running download and leaves it idle with status -1 (blocks until the worker
  // has ended: about a second at most). A worker that has ended by itself is left to Poll.
  void Abort();

  // Figure n of Game_DownloadFigures (0 received ... 5 status) as the last Poll published
  // it, for system variables 43 to 48.
  int32_t Published(int32_t n) const;
  // The status code of the last response (-1 from the start of a request until one came;
  // 0 before any request), for system variable 51.
  int32_t LastHttpStatus() const { return lastHttpStatus_; }
  bool Busy() const { return busy_; }

  // The waiting context was destroyed: it is forgotten. Run by every context's destructor.
  void ForgetWaiter(const Game_Interpreter* context);
  // The waiting context moved: the wait follows it.
  void MoveWaiter(const Game_Interpreter* from, Game_Interpreter* to);
  // Every context was replaced (a load): the waiting one is forgotten without a write.
  void ForgetWaiter() { waiter_ = nullptr; }

  // Tests and benchmarks: waits up to `ms` of real time for the worker's end; true when no
  // worker runs any more (Poll still has to see it).
  bool WaitForWorker(int ms);

  // Host names the download never contacts (the system's own web sites; this player has
  // none). A URL that holds one anywhere is refused with a report.
  std::vector<std::string> refusedHosts;

 private:
  void Fail(const std::string& line1 = {}, const std::string& line2 = {},
            const std::string& line3 = {});
  void ReleaseWaiter();
  void SetFailedFigures();

  bool busy_ = false;
  bool started_ = false;  // a worker was started since the program began
  Game_Interpreter* waiter_ = nullptr;
  bool noFile_ = false;
  int32_t resultVariable_ = 0;
  int32_t startEventId_ = -1;
  int32_t startCommonEventId_ = -1;
  int32_t startMapId_ = -1;
  std::string urlText_;
  std::string fileName_;
  std::array<int32_t, 7> requestTimes_;
  std::array<int32_t, 6> published_{0, 0, 0, 0, 0, -1};
  int32_t lastHttpStatus_ = 0;
  std::unique_ptr<Game_DownloadShared> shared_;
  std::unique_ptr<Game_DownloadJob> job_;
  std::thread worker_;
};
