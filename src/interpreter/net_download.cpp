// The game-thread side of the download: the checks and hand-over of Start, the frame's
// Poll, Abort, and the tracking of the waiting context.
#include "interpreter/net_download.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "data/text_convert.h"
#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"
#include "interpreter/net_download_job.h"
#include "interpreter/text_codes.h"
#include "platform/file_safe.h"
#include "platform/timer.h"

namespace {

constexpr const char* kUserAgent = "ORLE RPG EDITOR";
constexpr int32_t kUnusedStamp = -100;
constexpr int32_t kPacingWindowSeconds = 30;
// The seconds-counter stamps whose recency slows a new request, with the waits they add
// at the start and at the close (the fourth newest is not looked at; the seventh slot
// never receives a stamp).
struct PacingRow {
  size_t slot;
  int32_t startMs;
  int32_t closingMs;
};
constexpr PacingRow kPacing[] = {{1, 200, 100}, {2, 200, 100}, {4, 1000, 300}, {5, 1000, 400}};
constexpr int32_t kClosingBaseMs = 900;
// Abort's two pauses around the stop of the worker.
constexpr int kAbortPauseMs = 200;

// The message of a target outside the game folder (also the command's own check).
constexpr const char* kOutsideFolder =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
// Shown as it is, not through the catalogue.
constexpr const char* kCopyFailed =
    "[ダウンロード] "
    "ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認"
    "下さい。";

bool IsLocalhostUrl(std::string_view url) {
  for (std::string_view prefix :
       {"http://localhost:", "https://localhost:", "http://localhost/", "https://localhost/"}) {
    if (url.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// Raw spaces, control bytes and bytes of 0x80 and above, which libcurl will not send as
// they are, percent-encoded; "%" stays, so encoded parts pass unchanged.
std::string EncodeRawBytes(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string CollapseDoubleSlashes(std::string path) {
  size_t at = 0;
  while ((at = path.find("//", at)) != std::string::npos) path.erase(at, 1);
  return path;
}

bool NamesFolder(std::string_view target) {
  return target.empty() || target.back() == '/' || target.back() == '\\';
}

// The request as it goes out: the verb's headers and body, and the proxy of Game.ini.
Net_Request MakeNetRequest(const Game_DownloadRequest& request, const Game_Globals& g) {
  Net_Request net;
  net.url = EncodeRawBytes(request.url);
  net.userAgent = kUserAgent;
  net.post = request.isPost;
  if (request.isPost) {
    // The text up to a zero byte is the body; "<<CONTENT>>type<<CONTENT_END>>" before it
    // names the content type, and what stands before the markers is dropped.
    std::string body = request.content.substr(0, request.content.find('\0'));
    net.contentType = "application/x-www-form-urlencoded";
    const size_t open = body.find("<<CONTENT>>");
    if (open != std::string::npos) {
      const size_t typeStart = open + std::string_view("<<CONTENT>>").size();
      const size_t close = body.find("<<CONTENT_END>>", typeStart);
      if (close != std::string::npos) {
        net.contentType = body.substr(typeStart, close - typeStart);
        body = body.substr(close + std::string_view("<<CONTENT_END>>").size());
      }
    }
    net.body = std::move(body);
  }
  if (g.Proxy == "NO") {
    net.proxy = Net_Proxy::Direct;
  } else if (g.Proxy.empty()) {
    net.proxy = Net_Proxy::System;
  } else {
    net.proxy = Net_Proxy::Named;
    net.proxyHost = g.Proxy + ":" + g.ProxyPort;
  }
  return net;
}

}  // namespace

void AddDownloadBlock(Game_DownloadFigures& f, int64_t bytes, int64_t elapsedMs) {
  const int64_t received = std::clamp<int64_t>(int64_t{f.receivedBytes} + bytes, 0, INT32_MAX);
  f.receivedBytes = static_cast<int32_t>(received);
  const int64_t elapsed = std::clamp<int64_t>(elapsedMs / 1000, 0, INT32_MAX);
  f.elapsedSeconds = static_cast<int32_t>(elapsed);
  f.bytesPerSecond = static_cast<int32_t>(received / std::max<int64_t>(elapsed, 1));
  if (f.totalBytes != kDownloadUnknownLength) {
    f.remainingSeconds = static_cast<int32_t>((int64_t{f.totalBytes} - received) /
                                              std::max<int64_t>(f.bytesPerSecond, 1));
  }
  f.status = 0;
}

Game_DownloadPacing PaceDownload(std::array<int32_t, 7>& stamps, int32_t nowSeconds) {
  std::copy_backward(stamps.begin(), stamps.begin() + 5, stamps.begin() + 6);
  stamps[0] = nowSeconds;
  Game_DownloadPacing pacing;
  pacing.closingPauseMs = kClosingBaseMs;
  for (const PacingRow& row : kPacing) {
    if (stamps[row.slot] >= nowSeconds - kPacingWindowSeconds) {
      pacing.startWaitMs += row.startMs;
      pacing.closingPauseMs += row.closingMs;
    }
  }
  return pacing;
}

std::optional<std::string> DownloadFileName(std::string_view url) {
  const std::string_view source = url.substr(0, url.find('?'));
  const size_t slash = source.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  if (slash + 1 == source.size()) return std::string("index.htm");
  return std::string(source.substr(slash + 1));
}

bool IsUsableDownloadName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kDownloadMaxNameBytes) {
    return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

Game_NetDownload::Game_NetDownload() : shared_(std::make_unique<Game_DownloadShared>()) {
  requestTimes_.fill(kUnusedStamp);
  shared_->figures.status = -1;
}

Game_NetDownload::~Game_NetDownload() {
  // The game may already be gone: stop the worker without touching any of it.
  if (worker_.joinable()) {
    job_->cancel.Cancel();
    worker_.join();
  }
}

bool Game_NetDownload::Start(const Game_DownloadRequest& request, Game_Interpreter* waiter) {
  if (busy_) return false;
  Game_Globals& g = G();
  busy_ = true;
  waiter_ = waiter;
  if (waiter_) waiter_->waitDownload = 1;
  noFile_ = request.noFile;
  urlText_ = request.urlText;

  for (const std::string& host : refusedHosts) {
    if (!host.empty() && request.url.find(host) != std::string::npos) {
      Fail(LookupMessageUtf8("公式サイトのURLには接続できません"), "URL : " + urlText_,
           request.location);
      return true;
    }
  }
  const bool localhost = IsLocalhostUrl(request.url);
  if (request.target.find(':') != std::string::npos ||
      request.target.find("..") != std::string::npos) {
    if (g.TestPlayMode != 0) {
      Fail(LookupMessageUtf8(
               "[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
           LookupMessageUtf8(kOutsideFolder), request.location);
    } else {
      Fail();
    }
    return true;
  }
  // The name becomes part of the path only for a folder target that is written to.
  std::optional<std::string> name = DownloadFileName(request.urlText);
  const bool nameIsPath = !request.noFile && NamesFolder(request.target);
  if (!name || (nameIsPath && !IsUsableDownloadName(*name))) {
    Fail(LookupMessageUtf8("URLにファイル名が指定されていません"), "URL : " + urlText_);
    return true;
  }
  fileName_ = *name;

  // Every folder the target names, made inside the game folder only.
  const std::string& program = g.ProgramFolder;
  const size_t lastSlash = request.target.find_last_of("/\\");
  const std::string folders =
      lastSlash == std::string::npos ? std::string() : request.target.substr(0, lastSlash + 1);
  if (!File_MakeFoldersInside(program, folders)) {
    Fail(LookupMessageUtf8(kOutsideFolder), request.target, request.location);
    return true;
  }

  auto job = std::make_unique<Game_DownloadJob>();
  job->request = MakeNetRequest(request, g);
  job->noFile = request.noFile;
  job->wantText = request.resultVariable > 0;
  job->convertText = request.convertReceivedText;
  job->codePage = GameCodePageName();
  std::string full = program + request.target;
  if (NamesFolder(request.target)) full += "/" + fileName_;
  job->destination = CollapseDoubleSlashes(std::move(full));
  job->programFolder = program;
  job->shared = shared_.get();
  resultVariable_ = request.resultVariable;
  startEventId_ = request.eventId;
  startCommonEventId_ = request.commonEventId;
  startMapId_ = request.mapId;
  job->startTimeMs = Time_GetMs();
  if (!localhost) {
    const Game_DownloadPacing pacing = PaceDownload(requestTimes_, g.GameSystem.secondsClock);
    // On the game thread, keeping the window's messages flowing.
    Time_Wait(pacing.startWaitMs);
    job->closingPauseMs = pacing.closingPauseMs;
  }
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->figures.bytesPerSecond = 0;
    shared_->figures.status = 0;
    shared_->httpStatus = -1;
  }
  job_ = std::move(job);
  started_ = true;
  worker_ = std::thread(RunDownloadJob, std::ref(*job_));
  return true;
}

void Game_NetDownload::Poll() {
  Game_DownloadFigures f;
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    f = shared_->figures;
    lastHttpStatus_ = shared_->httpStatus;
  }
  published_ = {f.receivedBytes,    f.totalBytes == kDownloadUnknownLength ? -1 : f.totalBytes,
                f.bytesPerSecond,   f.elapsedSeconds,
                f.remainingSeconds, f.status};
  if (!busy_ || !job_ || !job_->finished.load(std::memory_order_acquire)) return;
  worker_.join();
  const std::unique_ptr<Game_DownloadJob> job = std::move(job_);
  switch (job->failure) {
    case Game_DownloadFailure::None:
      break;
    case Game_DownloadFailure::NoClient:
      Fail(FormatMessage("ファイル %s のダウンロードに失敗しました", fileName_.c_str()), urlText_);
      return;
    case Game_DownloadFailure::Broken:
      Fail(FormatMessage("ファイル %s のダウンロードが途中中断されてしまいました",
                         fileName_.c_str()));
      return;
    case Game_DownloadFailure::Temporary:
      Fail(LookupMessageUtf8("ネット接続エラー：一時ファイルが作成できませんでした"),
           job->failedPath, LookupMessageUtf8("アクセス制限などの設定をご確認ください"));
      return;
    case Game_DownloadFailure::Copy:
      Fail(kCopyFailed, job->failedPath);
      return;
    default:
      Fail();
      return;
  }
  if (resultVariable_ > 0) {
    Game_TextExpansion options;
    options.eventId = startEventId_;
    options.commonEventId = startCommonEventId_;
    options.mapId = startMapId_;
    std::string text = ExpandTextCodes(std::move(job->resultText), options);
    G().GameVariables.SetString(resultVariable_, nullptr, text);
  }
  busy_ = false;
  ReleaseWaiter();
}

void Game_NetDownload::Abort() {
  if (!started_) return;
  if (busy_ && job_ && !job_->finished.load(std::memory_order_acquire)) {
    job_->cancel.Cancel();
    worker_.join();
    job_.reset();
    Time_Wait(kAbortPauseMs);
    SetFailedFigures();
    busy_ = false;
    ReleaseWaiter();
    Time_Wait(kAbortPauseMs);
    published_[5] = -1;
  }
}

int32_t Game_NetDownload::Published(int32_t n) const {
  return n >= 0 && n < static_cast<int32_t>(published_.size()) ? published_[static_cast<size_t>(n)]
                                                               : 0;
}

void Game_NetDownload::ForgetWaiter(const Game_Interpreter* context) {
  if (context != nullptr && waiter_ == context) waiter_ = nullptr;
}

void Game_NetDownload::MoveWaiter(const Game_Interpreter* from, Game_Interpreter* to) {
  if (from != nullptr && waiter_ == from) waiter_ = to;
}

bool Game_NetDownload::WaitForWorker(int ms) {
  if (!job_) return true;
  std::unique_lock<std::mutex> lock(job_->endLock);
  return job_->ended.wait_for(lock, std::chrono::milliseconds(ms),
                              [this] { return job_->finished.load(std::memory_order_acquire); });
}

void Game_NetDownload::Fail(const std::string& line1, const std::string& line2,
                            const std::string& line3) {
  // The download is cleared before the box waits, so nothing the box lets run meets a
  // half-ended download.
  SetFailedFigures();
  busy_ = false;
  ReleaseWaiter();
  if (!line1.empty() || !line2.empty() || !line3.empty()) ReportError(line1, line2, line3);
}

void Game_NetDownload::SetFailedFigures() {
  std::lock_guard<std::mutex> guard(shared_->lock);
  Game_DownloadFigures& f = shared_->figures;
  f.status = -1;
  f.receivedBytes = -1;
  f.totalBytes = -1;
}

void Game_NetDownload::ReleaseWaiter() {
  if (waiter_) waiter_->waitDownload = 0;
  waiter_ = nullptr;
}
