#include "platform/movie_decoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/file.h"
#include "platform/gfx_image_io.h"
#include "platform/movie_ffmpeg.h"
#include "platform/movie_frame_times.h"
#include "platform/movie_length.h"
#include "platform/movie_source.h"

namespace {

// The frames decoded ahead take no more than this, but always one (see kQueueFrames).
constexpr size_t kAheadBytes = size_t{64} << 20;
constexpr size_t kIoBufferBytes = 32768;
constexpr size_t kAudioLimit = size_t{2} * kMovieAudioRate * 2;  // two seconds of stereo
constexpr size_t kAudioWantLimit = kMovieAudioRate;              // one second of frames
// Video packets read ahead of their pictures while the sound needs its own packets.
constexpr size_t kStashPackets = 1024;
constexpr int64_t kStashBytes = int64_t{32} << 20;
// A seek that lands after its target is tried again this much further back, then twice that,
// and so on until it starts from the file's start.
constexpr int64_t kSeekStepUs = 500000;
// How far before the first timestamp a seek from the start asks for: demuxers that search
// the file by the decoding times of its packets then land on the first packet, whatever the
// pictures' reordering delay (some refuse a time before the start; they are asked for the
// start itself).
constexpr int64_t kStartMarginUs = 10000000;
constexpr AVRational kMicros = {1, 1000000};
constexpr AVRational kAudioFrames = {1, kMovieAudioRate};

// A picture the decoder predicted from others: neither a keyframe nor intra-coded.
bool Predicted(const AVFrame& frame) {
#ifdef AV_FRAME_FLAG_KEY
  if ((frame.flags & AV_FRAME_FLAG_KEY) != 0) return false;
#else
  if (frame.key_frame != 0) return false;
#endif
  return frame.pict_type != AV_PICTURE_TYPE_NONE && frame.pict_type != AV_PICTURE_TYPE_I;
}

}  // namespace

struct Movie_Decoder::Libs {
  explicit Libs(const Movie_Ffmpeg& api) : ff(api), times(api) {}
  Libs(const Libs&) = delete;
  Libs& operator=(const Libs&) = delete;

  const Movie_Ffmpeg& ff;
  MovieInternal_Source source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scaler = nullptr;
  // What the scaler was made for, and how many were made (read by the game thread).
  int scalerWidth = 0, scalerHeight = 0, scalerFormat = -1;
  AVColorSpace scalerSpace = AVCOL_SPC_UNSPECIFIED;
  AVColorRange scalerRange = AVCOL_RANGE_UNSPECIFIED;
  bool scalerPadded = false;  // it writes the fourth byte as it finds it: alpha is yet to set
  std::atomic<int> scalerBuilds{0};
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int64_t frameUs = 0;      // the time of `frame`
  bool frameReady = false;  // `frame` holds a picture not yet handled (a seek's probe)
  // The time of the first video packet read since the last seek, once read.
  bool landingPending = false;
  std::optional<int64_t> landingUs;
  // After a seek, no picture before its target is shown: the last one decoded before it waits
  // here, unconverted, as it is the one due there unless a picture falls on the target itself.
  int64_t targetUs = INT64_MIN;
  AVFrame* early = nullptr;
  int64_t earlyUs = 0;
  bool earlyHeld = false;
  AVFrame* audioFrame = nullptr;
  int videoStream = -1;
  int audioStream = -1;
  AVRational videoBase{1, 1};
  AVRational audioBase{1, 1};
  int64_t startPts = 0;
  int64_t startFrames = 0;  // the video's start in frames of sound
  MovieInternal_FrameTimes times;
  // Decoding ran on from the file's start: every picture up to the last one decoded was seen.
  bool fromStart = true;
  int64_t audioNext = 0;  // movie time of the sound after the last decoded, in frames of sound
  bool draining = false;
  std::vector<float> audioOut;
  std::deque<AVPacket*> stash;  // video packets read ahead for the sound, in file order
  int64_t stashBytes = 0;
  // What the resampler was made for: a stream may change its layout or rate midway.
  AVChannelLayout swrLayout{};
  int swrFormat = -1;
  int swrRate = 0;

  // Makes the resampler fit the frame; false when no resampler can take it.
  bool FitResampler(const AVFrame& f) {
    if (resampler != nullptr && f.format == swrFormat && f.sample_rate == swrRate &&
        ff.avChannelLayoutCompare(&f.ch_layout, &swrLayout) == 0) {
      return true;
    }
    ff.swrFree(&resampler);
    ff.avChannelLayoutUninit(&swrLayout);
    swrFormat = -1;
    if (f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0 || f.format < 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (ff.avChannelLayoutCopy(&swrLayout, &f.ch_layout) < 0 ||
        ff.swrAllocSetOpts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, kMovieAudioRate, &swrLayout,
                            static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr) < 0 ||
        ff.swrInit(resampler) < 0) {
      ff.swrFree(&resampler);
      ff.avChannelLayoutUninit(&swrLayout);
      return false;
    }
    swrFormat = f.format;
    swrRate = f.sample_rate;
    return true;
  }

  // Makes the scaler fit the frame: once per stream, and again only when the frames change
  // size, pixel format or colour tags. (FFmpeg's cached-context call would build a new one for
  // every frame of a full-range stream, such as MJPEG's: it compares the frame's format with
  // the one it turned it into.) False when no scaler can take the frame.
  bool FitScaler(const AVFrame& f, int width, int height) {
    if (scaler != nullptr && f.width == scalerWidth && f.height == scalerHeight &&
        f.format == scalerFormat && f.colorspace == scalerSpace && f.color_range == scalerRange) {
      return true;
    }
    ff.swsFreeContext(scaler);
    // Asked for alpha from RGB whose fourth byte is padding (lossless RGB clips), swscale
    // first copies the whole picture to set that byte, in a buffer of its own as big again;
    // the padding goes through as it is, and the copy out of the queue makes it opaque.
    const auto format = static_cast<AVPixelFormat>(f.format);
    scalerPadded = format == AV_PIX_FMT_0RGB || format == AV_PIX_FMT_RGB0 ||
                   format == AV_PIX_FMT_0BGR || format == AV_PIX_FMT_BGR0;
    scaler = ff.swsGetContext(f.width, f.height, format, width, height,
                              scalerPadded ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGRA, SWS_BICUBIC,
                              nullptr, nullptr, nullptr);
    scalerWidth = f.width;
    scalerHeight = f.height;
    scalerFormat = f.format;
    scalerSpace = f.colorspace;
    scalerRange = f.color_range;
    if (scaler == nullptr) return false;
    ++scalerBuilds;
    UseColourTags(f);
    return true;
  }

  // The scaler takes every stream for BT.601 of the range its pixel format implies. A stream
  // that names its matrix or its range is converted by them, as FFmpeg's own scale filter
  // does: a matrix swscale has no coefficients for (or none named) is BT.601.
  void UseColourTags(const AVFrame& f) {
    int* inverse = nullptr;
    int* table = nullptr;
    int srcFull = 0, dstFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (ff.swsGetColorspaceDetails(scaler, &inverse, &srcFull, &table, &dstFull, &brightness,
                                   &contrast, &saturation) < 0) {
      return;
    }
    int space = f.colorspace;
    if (space < AVCOL_SPC_BT709 || space > AVCOL_SPC_BT2020_CL || space == AVCOL_SPC_YCGCO)
      space = AVCOL_SPC_BT470BG;
    const int* coefficients = ff.swsGetCoefficients(space);
    if (f.color_range != AVCOL_RANGE_UNSPECIFIED) srcFull = f.color_range == AVCOL_RANGE_JPEG;
    ff.swsSetColorspaceDetails(scaler, coefficients, srcFull, coefficients, dstFull, brightness,
                               contrast, saturation);
  }

  // Reads the file's next packet into `packet`; false at its end.
  bool ReadPacket() {
    if (ff.avReadFrame(format, packet) < 0) return false;
    if (packet->stream_index != videoStream) return true;
    if (std::exchange(landingPending, false)) {
      const int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      if (at != AV_NOPTS_VALUE) landingUs = ff.avRescaleQ(at - startPts, videoBase, kMicros);
    }
    times.Screen(*packet);
    return true;
  }

  void ClearStash() {
    for (AVPacket*& kept : stash) ff.avPacketFree(&kept);
    stash.clear();
    stashBytes = 0;
  }

  ~Libs() {
    ClearStash();
    ff.avChannelLayoutUninit(&swrLayout);
    ff.swsFreeContext(scaler);
    ff.swrFree(&resampler);
    ff.avFrameFree(&frame);
    ff.avFrameFree(&early);
    ff.avFrameFree(&audioFrame);
    ff.avPacketFree(&packet);
    ff.avcodecFreeContext(&video);
    ff.avcodecFreeContext(&audio);
    ff.avformatCloseInput(&format);
    if (io != nullptr) {
      ff.avFreep(&io->buffer);
      ff.avioContextFree(&io);
    }
    if (source.file > 0) File_Close(source.file);
  }
};

namespace {

AVCodecContext* OpenCodec(const Movie_Ffmpeg& ff, AVStream* stream) {
  const AVCodec* codec = ff.avcodecFindDecoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* context = ff.avcodecAllocContext3(codec);
  if (context == nullptr) return nullptr;
  // One thread: the movie module's own thread is the decoding budget.
  context->thread_count = 1;
  if (ff.avcodecParametersToContext(context, stream->codecpar) < 0 ||
      ff.avcodecOpen2(context, codec, nullptr) < 0) {
    ff.avcodecFreeContext(&context);
    return nullptr;
  }
  return context;
}

}  // namespace

std::unique_ptr<Movie_Decoder::Libs> Movie_Decoder::NewLibs(std::string& error) {
  const Movie_Ffmpeg* ff = MovieInternal_Ffmpeg();
  if (ff == nullptr) {
    error = "FFmpeg's libraries are missing";
    return nullptr;
  }
  return std::make_unique<Libs>(*ff);
}

std::unique_ptr<Movie_Decoder> Movie_Decoder::Open(std::string_view path, std::string& error) {
  auto libs = NewLibs(error);
  if (!libs) return nullptr;
  libs->source.size = path.empty() ? -1 : File_GetSize(path);
  libs->source.file = libs->source.size > 0 ? File_OpenRead(path, 0) : 0;
  if (libs->source.file <= 0) {
    error = "cannot read the file";
    return nullptr;
  }
  return OpenSource(std::move(libs), error);
}

std::unique_ptr<Movie_Decoder> Movie_Decoder::OpenBytes(std::vector<uint8_t> bytes,
                                                        std::string& error) {
  auto libs = NewLibs(error);
  if (!libs) return nullptr;
  libs->source.size = static_cast<int64_t>(bytes.size());
  libs->source.bytes = std::move(bytes);
  return OpenSource(std::move(libs), error);
}

std::unique_ptr<Movie_Decoder> Movie_Decoder::OpenSource(std::unique_ptr<Libs> libs,
                                                         std::string& error) {
  const Movie_Ffmpeg& ff = libs->ff;
  auto* buffer = static_cast<uint8_t*>(ff.avMalloc(kIoBufferBytes));
  libs->io = buffer
                 ? ff.avioAllocContext(buffer, kIoBufferBytes, 0, &libs->source,
                                       MovieInternal_ReadSource, nullptr, MovieInternal_SeekSource)
                 : nullptr;
  if (libs->io == nullptr) {
    ff.avFree(buffer);
    error = "out of memory";
    return nullptr;
  }
  libs->format = ff.avformatAllocContext();
  if (libs->format == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  libs->format->pb = libs->io;
  libs->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // No file name: the probe decides the container from the bytes alone.
  if (ff.avformatOpenInput(&libs->format, "", nullptr, nullptr) < 0) {
    error = "not a movie container FFmpeg knows";
    return nullptr;
  }
  if (ff.avformatFindStreamInfo(libs->format, nullptr) < 0) {
    error = "no stream information";
    return nullptr;
  }
  libs->videoStream = ff.avFindBestStream(libs->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (libs->videoStream < 0) {
    error = "no video stream";
    return nullptr;
  }
  AVStream* stream = libs->format->streams[libs->videoStream];
  libs->video = OpenCodec(ff, stream);
  if (libs->video == nullptr) {
    error = "no decoder for the video";
    return nullptr;
  }
  const int w = stream->codecpar->width;
  const int h = stream->codecpar->height;
  if (w <= 0 || h <= 0 || w > kGfxMaxImageSide || h > kGfxMaxImageSide ||
      int64_t{w} * h * 4 > kGfxMaxImageBytes) {
    error = "video size out of range";
    return nullptr;
  }
  libs->videoBase = stream->time_base;
  libs->startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  libs->startFrames = ff.avRescaleQ(libs->startPts, libs->videoBase, kAudioFrames);
  libs->audioStream = ff.avFindBestStream(libs->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (libs->audioStream >= 0) {
    AVStream* sound = libs->format->streams[libs->audioStream];
    libs->audioBase = sound->time_base;
    libs->audio = OpenCodec(ff, sound);
    if (libs->audio == nullptr || libs->audio->sample_rate <= 0 ||
        libs->audio->ch_layout.nb_channels <= 0) {
      // A movie whose sound cannot be decoded still shows its pictures.
      ff.avcodecFreeContext(&libs->audio);
      libs->audioStream = -1;
    }
  }
  libs->packet = ff.avPacketAlloc();
  libs->frame = ff.avFrameAlloc();
  libs->early = ff.avFrameAlloc();
  libs->audioFrame = ff.avFrameAlloc();
  if (libs->packet == nullptr || libs->frame == nullptr || libs->early == nullptr ||
      libs->audioFrame == nullptr) {
    error = "out of memory";
    return nullptr;
  }

  std::unique_ptr<Movie_Decoder> movie(new Movie_Decoder());
  movie->width_ = w;
  movie->height_ = h;
  movie->stride_ = (w + kMovieRowPixels - 1) / kMovieRowPixels * kMovieRowPixels;
  const size_t frameBytes = movie->FramePixelCount() * sizeof(uint32_t);
  movie->aheadLimit_ = std::clamp<size_t>(kAheadBytes / frameBytes, 1, kQueueFrames - 1);
  movie->audioStream_ = libs->audioStream;
  AVRational rate = stream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = {30, 1};
  movie->frameTimeUs_ = std::max<int64_t>(1, ff.avRescale(1000000, rate.den, rate.num));
  movie->rateNum_ = rate.num;
  movie->rateDen_ = rate.den;
  libs->times.Open(stream, libs->startPts, rate);
  movie->frameCount_ = std::max<int64_t>(stream->nb_frames, 0);
  int64_t durationUs = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    durationUs = ff.avRescaleQ(stream->duration, stream->time_base, kMicros);
  } else if (libs->format->duration > 0) {
    durationUs = ff.avRescale(libs->format->duration, 1000000, AV_TIME_BASE);
  }
  // A length the container states (MP4, AVI, Ogg, Matroska) is taken at its word. One that
  // libavformat estimated is read again from the timestamps at the file's end, where it
  // estimated from them, and stays open until the decoder finds the last frame.
  if (libs->format->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) {
    movie->lengthKnown_ = false;
    if (libs->format->duration_estimation_method == AVFMT_DURATION_FROM_PTS) {
      const std::optional<int64_t> end =
          MovieInternal_VideoEnd(ff, libs->format, libs->videoStream, libs->source.size,
                                 ff.avRescaleQ(movie->frameTimeUs_, kMicros, stream->time_base));
      if (end && *end > libs->startPts)
        durationUs = ff.avRescaleQ(*end - libs->startPts, stream->time_base, kMicros);
      movie->SeekFrom(*libs, 0, 0);
    }
  }
  movie->durationUs_ = durationUs;
  movie->libs_ = std::move(libs);
  // The first frame decodes here, so a file FFmpeg cannot decode fails to open.
  if (!movie->DecodeOne(*movie->libs_, 0) || movie->queue_.empty()) {
    error = "no frame could be decoded";
    return nullptr;
  }
  movie->durationUs_ = std::max(movie->durationUs(), movie->queue_.front().timeUs);
  movie->thread_ = std::thread([m = movie.get()] { m->Run(); });
  return movie;
}

Movie_Decoder::~Movie_Decoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Movie_Decoder::Run() {
  for (;;) {
    uint64_t generation = 0;
    int64_t seekTo = -1;
    bool videoRoom = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || seekUs_ >= 0 || VideoRoom() || AudioWanted(); });
      if (stop_) return;
      seekTo = seekUs_;
      seekUs_ = -1;
      generation = generation_;
      videoRoom = VideoRoom();
    }
    Libs& libs = *libs_;
    if (seekTo >= 0) {
      if (!SeekVideo(libs, seekTo, generation)) continue;
      videoRoom = true;
    }
    if (!videoRoom) {
      ReadForAudio(libs, generation);
      continue;
    }
    if (!DecodeOne(libs, generation)) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!lengthKnown_ && libs.fromStart && libs.times.lastUs() >= 0) {
        // The decoder ran out of frames: the movie ends with its last one. A length read from
        // the timestamps that names the same frames stays: it is finer than frame times added
        // up.
        const int64_t end = libs.times.lastUs() + frameTimeUs_;
        if (std::abs(end - durationUs_) > frameTimeUs_ / 2) durationUs_ = end;
        lengthKnown_ = true;
      }
      if (generation == generation_ && seekUs_ < 0) atEnd_ = true;
      changed_.notify_all();
    }
  }
}

void Movie_Decoder::SeekFrom(Libs& libs, int64_t fromUs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  if (fromUs > 0) {
    // Rounded down: a time between two frames names the earlier, not the keyframe after.
    ff.avSeekFrame(libs.format, libs.videoStream,
                   libs.startPts + ff.avRescaleQRnd(fromUs, kMicros, libs.videoBase, AV_ROUND_DOWN),
                   AVSEEK_FLAG_BACKWARD);
  } else if (ff.avSeekFrame(libs.format, libs.videoStream,
                            libs.startPts - ff.avRescaleQ(kStartMarginUs, kMicros, libs.videoBase),
                            AVSEEK_FLAG_BACKWARD) < 0) {
    ff.avSeekFrame(libs.format, libs.videoStream, libs.startPts, AVSEEK_FLAG_BACKWARD);
  }
  ff.avcodecFlushBuffers(libs.video);
  if (libs.audio != nullptr) ff.avcodecFlushBuffers(libs.audio);
  libs.draining = false;
  libs.fromStart = fromUs <= 0;
  libs.times.Restart(libs.fromStart);
  libs.audioNext = ff.avRescaleQ(std::max<int64_t>(fromUs, 0), kMicros, kAudioFrames);
  libs.ClearStash();
  ff.avFrameUnref(libs.frame);
  ff.avFrameUnref(libs.early);
  libs.frameReady = libs.earlyHeld = false;
  libs.landingPending = true;
  libs.landingUs.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation == generation_) {
    // The sound of an attempt that landed too late goes with it.
    audio_.clear();
    fileEnd_ = stashFull_ = false;
  }
}

// In a file without an index (an MPEG program stream) the demuxer seeks by the decoding times
// of its packets: the keyframe that opens the group of pictures due at the target may lie
// before the packet it lands on, and the decoder then drops every picture up to the next
// keyframe, well past the target; and where small pictures share a timestamp, those before the
// first timestamp after the landing point have no time. The first picture with a time tells:
// while it comes after the target, or none comes before the file's end, the seek is made again
// further back, in the end from the file's start. An index may call a packet a keyframe that is
// none (an AVI whose packed B-frames a copy took apart marks a B-frame so): the decoder's first
// picture is then one predicted from a picture it never had, and the seek is made again from
// just before that packet, which lands on the keyframe the index has before it.
bool Movie_Decoder::SeekVideo(Libs& libs, int64_t targetUs, uint64_t generation) {
  int64_t fromUs = targetUs;
  int64_t back = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_ || generation != generation_) return false;  // a newer seek replaces this one
    }
    SeekFrom(libs, fromUs, generation);
    libs.frameReady = ReceiveVideo(libs, generation);
    const bool unkeyed = libs.frameReady && Predicted(*libs.frame);
    if (fromUs <= 0 || (libs.frameReady && !unkeyed && libs.frameUs <= targetUs)) break;
    int64_t next = 0;
    if (unkeyed && libs.landingUs && *libs.landingUs <= fromUs) {
      next = *libs.landingUs - 1;
    } else {
      back = back == 0 ? kSeekStepUs : back > targetUs / 2 ? targetUs : back * 2;
      next = targetUs - back;
    }
    fromUs = std::min(next, fromUs - 1);
  }
  libs.targetUs = targetUs;
  return true;
}

bool Movie_Decoder::ReceiveVideo(Libs& libs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  for (;;) {
    const int received = ff.avcodecReceiveFrame(libs.video, libs.frame);
    if (received == 0) {
      const std::optional<int64_t> time = libs.times.Time(*libs.frame);
      if (!time) {
        ff.avFrameUnref(libs.frame);
        continue;
      }
      libs.frameUs = *time;
      // A frame in the last half frame of a length that was only estimated, or past it: the
      // movie lasts at least until this frame's end.
      if (!lengthKnown_ && libs.fromStart && libs.frameUs + frameTimeUs_ / 2 >= durationUs_)
        durationUs_ = libs.frameUs + frameTimeUs_;
      return true;
    }
    if (received == AVERROR_EOF || (received != AVERROR(EAGAIN) && received < 0)) return false;
    if (libs.draining) return false;
    if (!NextPacket(libs, generation)) {
      ff.avcodecSendPacket(libs.video, nullptr);
      libs.draining = true;
      continue;
    }
    if (libs.packet->stream_index == libs.videoStream) {
      ff.avcodecSendPacket(libs.video, libs.packet);  // a damaged packet is skipped
    } else if (libs.packet->stream_index == libs.audioStream && libs.audio != nullptr) {
      DecodeAudio(libs, generation);
    }
    ff.avPacketUnref(libs.packet);
  }
}

bool Movie_Decoder::QueueFrame(Libs& libs, AVFrame& frame, int64_t timeUs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  Movie_FramePixels pixels;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      pixels = std::move(spare_.back());
      spare_.pop_back();
    } else {
      ++pictureBuffers_;
    }
  }
  pixels.resize(FramePixelCount());
  bool converted = false;
  bool padded = false;
  if (libs.FitScaler(frame, width_, height_)) {
    padded = libs.scalerPadded;
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(pixels.data())};
    const int strides[1] = {stride_ * 4};
    // Every row, or the frame is not shown: the buffer is not cleared before.
    converted = ff.swsScale(libs.scaler, frame.data, frame.linesize, 0, frame.height, planes,
                            strides) == height_;
  }
  ff.avFrameUnref(&frame);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!converted || generation != generation_) {
    Spare(std::move(pixels));  // a seek came meanwhile: the frame is not shown
    return converted;
  }
  queue_.push_back({timeUs, nextSerial_++, padded, std::move(pixels)});
  changed_.notify_all();
  return true;
}

bool Movie_Decoder::DecodeOne(Libs& libs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  for (;;) {
    if (!std::exchange(libs.frameReady, false) && !ReceiveVideo(libs, generation)) {
      // The end: a frame before the target is the last there is, and so the one due.
      return std::exchange(libs.earlyHeld, false) &&
             QueueFrame(libs, *libs.early, libs.earlyUs, generation);
    }
    if (libs.frameUs < libs.targetUs) {
      ff.avFrameUnref(libs.early);
      ff.avFrameMoveRef(libs.early, libs.frame);
      libs.earlyUs = libs.frameUs;
      libs.earlyHeld = true;
      continue;
    }
    const bool earlyDue = std::exchange(libs.earlyHeld, false) && libs.frameUs > libs.targetUs;
    libs.targetUs = INT64_MIN;
    if (earlyDue) {
      // This frame follows on the next call, when the queue has room for it.
      libs.frameReady = true;
      if (QueueFrame(libs, *libs.early, libs.earlyUs, generation)) return true;
      continue;
    }
    ff.avFrameUnref(libs.early);
    if (QueueFrame(libs, *libs.frame, libs.frameUs, generation)) return true;
  }
}

bool Movie_Decoder::NextPacket(Libs& libs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  if (!libs.stash.empty()) {
    AVPacket* kept = libs.stash.front();
    libs.stash.pop_front();
    libs.stashBytes -= kept->size;
    ff.avPacketMoveRef(libs.packet, kept);
    ff.avPacketFree(&kept);
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation == generation_) stashFull_ = false;
    return true;
  }
  if (libs.ReadPacket()) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation == generation_) fileEnd_ = true;
  changed_.notify_all();
  return false;
}

void Movie_Decoder::ReadForAudio(Libs& libs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  if (!libs.ReadPacket()) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation == generation_) fileEnd_ = true;
    changed_.notify_all();
    return;
  }
  if (libs.packet->stream_index == libs.videoStream) {
    AVPacket* kept = ff.avPacketAlloc();
    if (kept != nullptr) {
      ff.avPacketMoveRef(kept, libs.packet);
      libs.stashBytes += kept->size;
      libs.stash.push_back(kept);
    }
    if (kept == nullptr || libs.stash.size() >= kStashPackets || libs.stashBytes >= kStashBytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (generation == generation_) stashFull_ = true;
      changed_.notify_all();
    }
  } else if (libs.packet->stream_index == libs.audioStream && libs.audio != nullptr) {
    DecodeAudio(libs, generation);
  }
  ff.avPacketUnref(libs.packet);
}

void Movie_Decoder::DecodeAudio(Libs& libs, uint64_t generation) {
  const Movie_Ffmpeg& ff = libs.ff;
  if (ff.avcodecSendPacket(libs.audio, libs.packet) != 0) return;
  while (ff.avcodecReceiveFrame(libs.audio, libs.audioFrame) == 0) {
    // The frame's own time where it has one; else it follows the last one. Sound that
    // starts before the first picture keeps its time, so that it is heard that much earlier.
    const int64_t pts = libs.audioFrame->best_effort_timestamp;
    const int64_t at = pts == AV_NOPTS_VALUE
                           ? libs.audioNext
                           : ff.avRescaleQ(pts, libs.audioBase, kAudioFrames) - libs.startFrames;
    // Frames the resampler cannot take are skipped.
    const int room = libs.audioFrame->nb_samples > 0 && libs.FitResampler(*libs.audioFrame)
                         ? ff.swrGetOutSamples(libs.resampler, libs.audioFrame->nb_samples)
                         : 0;
    if (room > 0) {
      libs.audioOut.resize(static_cast<size_t>(room) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(libs.audioOut.data())};
      const int n = ff.swrConvert(libs.resampler, out, room,
                                  const_cast<const uint8_t**>(libs.audioFrame->extended_data),
                                  libs.audioFrame->nb_samples);
      if (n > 0) {
        libs.audioNext = at + n;
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation == generation_) {
          if (audio_.empty()) audioFront_ = at;
          audio_.insert(audio_.end(), libs.audioOut.begin(), libs.audioOut.begin() + 2 * n);
          if (audio_.size() > kAudioLimit) {
            audioFront_ += static_cast<int64_t>((audio_.size() - kAudioLimit) / 2);
            audio_.erase(audio_.begin(), audio_.end() - kAudioLimit);
          }
          changed_.notify_all();
        }
      }
    }
    ff.avFrameUnref(libs.audioFrame);
  }
}

bool Movie_Decoder::AudioWanted() const {
  return audioStream_ >= 0 && !fileEnd_ && !stashFull_ && audio_.size() / 2 < audioWant_;
}

void Movie_Decoder::Seek(int64_t timeUs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    seekUs_ = std::max<int64_t>(timeUs, 0);
    for (Frame& f : queue_) Spare(std::move(f.pixels));
    queue_.clear();
    audio_.clear();
    atEnd_ = fileEnd_ = stashFull_ = false;
    shownSerial_ = 0;
  }
  changed_.notify_all();
}

int Movie_Decoder::ReadAudio(float* out, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t n = std::min(audio_.size() / 2, static_cast<size_t>(std::max(frames, 0)));
  std::copy(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(2 * n), out);
  audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(2 * n));
  audioFront_ += static_cast<int64_t>(n);
  if (n > 0) changed_.notify_all();  // room to decode more
  return static_cast<int>(n);
}

int Movie_Decoder::SkipAudio(int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t n = std::min(audio_.size() / 2, static_cast<size_t>(std::max(frames, 0)));
  audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(2 * n));
  audioFront_ += static_cast<int64_t>(n);
  if (n > 0) changed_.notify_all();
  return static_cast<int>(n);
}

int Movie_Decoder::scalerBuilds() const {
  return libs_->scalerBuilds;
}

int64_t Movie_Decoder::totalFrames() const {
  return frameCount_ > 0 ? frameCount_
                         : libs_->ff.avRescale(durationUs(), rateNum_, int64_t{rateDen_} * 1000000);
}

std::optional<int64_t> Movie_Decoder::AudioTimeUs() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (audio_.empty()) return std::nullopt;
  return libs_->ff.avRescaleQ(audioFront_, kAudioFrames, kMicros);
}

int Movie_Decoder::WantAudio(int frames, int64_t waitUs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const size_t want = std::min<size_t>(static_cast<size_t>(std::max(frames, 0)), kAudioWantLimit);
  if (want != audioWant_) {
    audioWant_ = want;
    changed_.notify_all();
  }
  if (waitUs > 0) {
    changed_.wait_for(lock, std::chrono::microseconds(waitUs), [&] {
      return audio_.size() / 2 >= want || stop_ || fileEnd_ || stashFull_ || atEnd_;
    });
  }
  return static_cast<int>(audio_.size() / 2);
}
