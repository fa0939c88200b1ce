/*
 * Loads FFmpeg's five shared libraries once per process and binds the functions the decoder calls
 * into a Movie_Ffmpeg table. MovieInternal_Ffmpeg makes the single attempt under a lock and keeps
 * its result, a table or null, for every later caller. Movie_ShouldReportFailure lets a failure be
 * reported once, and Movie_BlockLibrariesForTests resets the attempt so that the next call tries
 * again. All of this state lives in one FfmpegState that is never destroyed. Once every function
 * is bound, FFmpeg's log messages pass through RouteLog, which logs each kind of message once.
 */
#include "platform/movie_ffmpeg.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/movie.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace {

// The lock guards tried, table, failureReported and opened. kindsLock guards kinds alone, so
// logging never takes the lock that is held while the libraries are opened.
struct FfmpegState {
  std::mutex lock;
  // Set by the first attempt whether it succeeds or not; table stays null after a failure.
  bool tried = false;
  const Movie_Ffmpeg* table = nullptr;
  bool failureReported = false;
  // Every table opened, never closed: a decoder may still hold one, and FFmpeg's dependencies
  // are not all made to be unloaded.
  std::vector<std::unique_ptr<Movie_Ffmpeg>> opened;
  std::mutex kindsLock;
  std::set<std::string> kinds;  // messages already logged: the sender's name and the format
};

FfmpegState& State() {
  static auto* state = new FfmpegState();  // outlives decoder threads at exit
  return *state;
}

// FFmpeg writes its warnings on standard error unless told otherwise, one line per damaged
// packet or frame. Warnings and worse go to the log instead, each kind once.
void RouteLog(void* sender, int level, const char* format, va_list args) {
  // The low byte holds the level, and a higher level is more verbose, so anything above a warning
  // is dropped. A null format leaves nothing to print.
  if ((level & 0xFF) > AV_LOG_WARNING || format == nullptr) return;
  // An FFmpeg logging context begins with a pointer to its AVClass, which gives the sender's name.
  const AVClass* type = sender != nullptr ? *static_cast<const AVClass* const*>(sender) : nullptr;
  std::string line = "movie: ";
  if (type != nullptr && type->item_name != nullptr) {
    line += type->item_name(sender);
    line += ": ";
  }
  {
    FfmpegState& s = State();
    std::lock_guard guard(s.kindsLock);
    // The key is the sender's name plus the unformatted pattern, so messages that differ only in
    // their numbers count as one kind. A repeat returns before anything is formatted.
    if (!s.kinds.insert(line + format).second) return;
  }
  char text[1024];
  // Text past 1023 characters is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  line += text;
  if (line.back() != '\n') line += '\n';
  Log_Add(line);
}

// Binds every function of the table; false with `error` set at the first one missing.
bool BindAll(Movie_Ffmpeg& t, std::string& error) {
  Sys_SymbolBinder bind;
  bind(t.util, "av_malloc", t.avMalloc);
  bind(t.util, "av_free", t.avFree);
  bind(t.util, "av_freep", t.avFreep);
  bind(t.util, "av_rescale", t.avRescale);
  bind(t.util, "av_rescale_q", t.avRescaleQ);
  bind(t.util, "av_rescale_q_rnd", t.avRescaleQRnd);
  bind(t.util, "av_log_set_callback", t.avLogSetCallback);
  bind(t.util, "av_channel_layout_compare", t.avChannelLayoutCompare);
  bind(t.util, "av_channel_layout_copy", t.avChannelLayoutCopy);
  bind(t.util, "av_channel_layout_uninit", t.avChannelLayoutUninit);
  bind(t.util, "av_frame_alloc", t.avFrameAlloc);
  bind(t.util, "av_frame_free", t.avFrameFree);
  bind(t.util, "av_frame_unref", t.avFrameUnref);
  bind(t.util, "av_frame_move_ref", t.avFrameMoveRef);
  bind(t.codec, "av_packet_alloc", t.avPacketAlloc);
  bind(t.codec, "av_packet_free", t.avPacketFree);
  bind(t.codec, "av_packet_move_ref", t.avPacketMoveRef);
  bind(t.codec, "av_packet_unref", t.avPacketUnref);
  bind(t.codec, "avcodec_find_decoder", t.avcodecFindDecoder);
  bind(t.codec, "avcodec_alloc_context3", t.avcodecAllocContext3);
  bind(t.codec, "avcodec_free_context", t.avcodecFreeContext);
  bind(t.codec, "avcodec_parameters_to_context", t.avcodecParametersToContext);
  bind(t.codec, "avcodec_open2", t.avcodecOpen2);
  bind(t.codec, "avcodec_send_packet", t.avcodecSendPacket);
  bind(t.codec, "avcodec_receive_frame", t.avcodecReceiveFrame);
  bind(t.codec, "avcodec_flush_buffers", t.avcodecFlushBuffers);
  bind(t.format, "avio_alloc_context", t.avioAllocContext);
  bind(t.format, "avio_context_free", t.avioContextFree);
  bind(t.format, "avformat_alloc_context", t.avformatAllocContext);
  bind(t.format, "avformat_open_input", t.avformatOpenInput);
  bind(t.format, "avformat_find_stream_info", t.avformatFindStreamInfo);
  bind(t.format, "avformat_close_input", t.avformatCloseInput);
  bind(t.format, "av_find_best_stream", t.avFindBestStream);
  bind(t.format, "av_read_frame", t.avReadFrame);
  bind(t.format, "av_seek_frame", t.avSeekFrame);
  bind(t.format, "av_stream_get_parser", t.avStreamGetParser);
  bind(t.scale, "sws_getContext", t.swsGetContext);
  bind(t.scale, "sws_scale", t.swsScale);
  bind(t.scale, "sws_freeContext", t.swsFreeContext);
  bind(t.scale, "sws_getCoefficients", t.swsGetCoefficients);
  bind(t.scale, "sws_getColorspaceDetails", t.swsGetColorspaceDetails);
  bind(t.scale, "sws_setColorspaceDetails", t.swsSetColorspaceDetails);
  bind(t.resample, "swr_alloc_set_opts2", t.swrAllocSetOpts2);
  bind(t.resample, "swr_init", t.swrInit);
  bind(t.resample, "swr_free", t.swrFree);
  bind(t.resample, "swr_get_out_samples", t.swrGetOutSamples);
  bind(t.resample, "swr_convert", t.swrConvert);
  error = bind.Error();
  return bind.Ok();
}

std::unique_ptr<Movie_Ffmpeg> Open(std::string& error) {
  const std::array<std::string, 5> names = MovieInternal_FfmpegNames();
  auto t = std::make_unique<Movie_Ffmpeg>();
  Sys_SharedLibrary* libs[] = {&t->util, &t->resample, &t->scale, &t->codec, &t->format};
  for (size_t i = 0; i < names.size(); ++i) {
    *libs[i] = Sys_SharedLibrary({names[i].c_str()});
    if (!*libs[i]) {
      error = libs[i]->Error();
      // The table is returned with its functions unbound and the error set; callers tell failure
      // by the error, not by the pointer.
      return t;
    }
  }
  // The callback is installed only when every function bound.
  if (BindAll(*t, error)) t->avLogSetCallback(RouteLog);
  return t;
}

}  // namespace

std::array<std::string, 5> MovieInternal_FfmpegNames() {
  // With major N, the stem "libavutil" becomes "libavutil.so.N".
  const auto so = [](const char* stem, int major) {
    return std::string(stem) + ".so." + std::to_string(major);
  };
  // In the order they depend on each other, so each open finds the ones before it loaded.
  return {so("libavutil", LIBAVUTIL_VERSION_MAJOR),
          so("libswresample", LIBSWRESAMPLE_VERSION_MAJOR),
          so("libswscale", LIBSWSCALE_VERSION_MAJOR), so("libavcodec", LIBAVCODEC_VERSION_MAJOR),
          so("libavformat", LIBAVFORMAT_VERSION_MAJOR)};
}

const Movie_Ffmpeg* MovieInternal_Ffmpeg() {
  FfmpegState& s = State();
  std::lock_guard guard(s.lock);
  if (s.tried) return s.table;
  s.tried = true;
  std::string error;
  std::unique_ptr<Movie_Ffmpeg> t = Open(error);
  // Success is judged by an empty error, because Open returns a table even when it fails.
  if (error.empty()) {
    s.table = t.get();
  } else {
    Log_Error("movie: FFmpeg's libraries cannot be opened, so no movie plays: " + error + "\n");
  }
  // Kept even after a failure, so every table ever opened lives as long as the process.
  s.opened.push_back(std::move(t));
  return s.table;
}

bool Movie_ShouldReportFailure() {
  FfmpegState& s = State();
  std::lock_guard guard(s.lock);
  // Before any attempt, or after a success, there is nothing to hold back. After a failure,
  // exchange returns true to the first caller only.
  if (!s.tried || s.table != nullptr) return true;
  return !std::exchange(s.failureReported, true);
}

void Movie_BlockLibrariesForTests(bool blocked) {
  for (const std::string& name : MovieInternal_FfmpegNames())
    Sys_BlockSharedLibraryForTests(name, blocked);
  FfmpegState& s = State();
  {
    std::lock_guard guard(s.lock);
    // Cleared so that the next MovieInternal_Ffmpeg opens the libraries again under the new
    // blocking. The earlier table stays in opened, since a decoder may still hold it.
    s.tried = false;
    s.table = nullptr;
    s.failureReported = false;
  }
  std::lock_guard guard(s.kindsLock);
  // Forgetting the kinds lets each message be logged again.
  s.kinds.clear();
}
