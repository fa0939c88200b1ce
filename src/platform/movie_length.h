// The end of a movie's video stream where its container does not state it (internal to
// platform/). An MPEG program stream carries a timestamp only where a packet of the file
// starts, and small frames share a packet by the dozen; libavformat's estimate of its length
// takes the last timestamp among the file's last packets as they are stored, which can lie
// seconds before the last frame. Read through the demuxer and its parser, as the decoder reads
// them, every frame has a time of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/movie_ffmpeg.h"

// The time just after the last picture of the video stream `stream`, in its time base, from
// the packets in the last bytes of the file of `fileSize` bytes; `frameTicks` is the length
// of a frame where a packet gives none. None when no packet there has a time. Leaves the
// demuxer anywhere in the file: the caller seeks before it reads on.
std::optional<int64_t> MovieInternal_VideoEnd(const Movie_Ffmpeg& ff, AVFormatContext* format,
                                              int stream, int64_t fileSize, int64_t frameTicks);
