// FFmpeg's libraries for the movie family (internal to platform/): opened with the loader of
// shared_library.h by the first movie, never at start-up, and kept for the process. The
// program is not linked against them; the decoder calls them through this table of the
// functions it uses, each typed as FFmpeg's own header declares it.
#pragma once

#include <array>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/shared_library.h"

struct Movie_Ffmpeg {
  Sys_SharedLibrary util, resample, scale, codec, format;

  decltype(&av_malloc) avMalloc = nullptr;
  decltype(&av_free) avFree = nullptr;
  decltype(&av_freep) avFreep = nullptr;
  decltype(&av_rescale) avRescale = nullptr;
  decltype(&av_rescale_q) avRescaleQ = nullptr;
  decltype(&av_rescale_q_rnd) avRescaleQRnd = nullptr;
  decltype(&av_log_set_callback) avLogSetCallback = nullptr;
  decltype(&av_channel_layout_compare) avChannelLayoutCompare = nullptr;
  decltype(&av_channel_layout_copy) avChannelLayoutCopy = nullptr;
  decltype(&av_channel_layout_uninit) avChannelLayoutUninit = nullptr;
  decltype(&av_frame_alloc) avFrameAlloc = nullptr;
  decltype(&av_frame_free) avFrameFree = nullptr;
  decltype(&av_frame_unref) avFrameUnref = nullptr;
  decltype(&av_frame_move_ref) avFrameMoveRef = nullptr;

  decltype(&av_packet_alloc) avPacketAlloc = nullptr;
  decltype(&av_packet_free) avPacketFree = nullptr;
  decltype(&av_packet_move_ref) avPacketMoveRef = nullptr;
  decltype(&av_packet_unref) avPacketUnref = nullptr;
  decltype(&avcodec_find_decoder) avcodecFindDecoder = nullptr;
  decltype(&avcodec_alloc_context3) avcodecAllocContext3 = nullptr;
  decltype(&avcodec_free_context) avcodecFreeContext = nullptr;
  decltype(&avcodec_parameters_to_context) avcodecParametersToContext = nullptr;
  decltype(&avcodec_open2) avcodecOpen2 = nullptr;
  decltype(&avcodec_send_packet) avcodecSendPacket = nullptr;
  decltype(&avcodec_receive_frame) avcodecReceiveFrame = nullptr;
  decltype(&avcodec_flush_buffers) avcodecFlushBuffers = nullptr;

  decltype(&avio_alloc_context) avioAllocContext = nullptr;
  decltype(&avio_context_free) avioContextFree = nullptr;
  decltype(&avformat_alloc_context) avformatAllocContext = nullptr;
  decltype(&avformat_open_input) avformatOpenInput = nullptr;
  decltype(&avformat_find_stream_info) avformatFindStreamInfo = nullptr;
  decltype(&avformat_close_input) avformatCloseInput = nullptr;
  decltype(&av_find_best_stream) avFindBestStream = nullptr;
  decltype(&av_read_frame) avReadFrame = nullptr;
  decltype(&av_seek_frame) avSeekFrame = nullptr;
  decltype(&av_stream_get_parser) avStreamGetParser = nullptr;

  decltype(&sws_getContext) swsGetContext = nullptr;
  decltype(&sws_scale) swsScale = nullptr;
  decltype(&sws_freeContext) swsFreeContext = nullptr;
  decltype(&sws_getCoefficients) swsGetCoefficients = nullptr;
  decltype(&sws_getColorspaceDetails) swsGetColorspaceDetails = nullptr;
  decltype(&sws_setColorspaceDetails) swsSetColorspaceDetails = nullptr;

  decltype(&swr_alloc_set_opts2) swrAllocSetOpts2 = nullptr;
  decltype(&swr_init) swrInit = nullptr;
  decltype(&swr_free) swrFree = nullptr;
  decltype(&swr_get_out_samples) swrGetOutSamples = nullptr;
  decltype(&swr_convert) swrConvert = nullptr;
};

// The table, opened by the first call (from any thread; later calls wait for it) with
// FFmpeg's messages routed into the log, and never closed; null when a library or one of its
// functions is missing, the reason then written to the error log once.
const Movie_Ffmpeg* MovieInternal_Ffmpeg();
// The sonames opened, those of the major versions of the headers compiled against.
std::array<std::string, 5> MovieInternal_FfmpegNames();
