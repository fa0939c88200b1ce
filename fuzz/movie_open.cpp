// The movie decoder on arbitrary bytes: our I/O context over them, FFmpeg's probe and
// decoders, then a few frames taken at increasing times, one seek and the sound read ahead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto movie = Movie_Decoder::OpenBytes(std::vector<uint8_t>(data, data + size), error);
  if (!movie) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(movie->width()) *
                               static_cast<size_t>(movie->height()));
  for (int64_t t : {0, 40000, 120000}) movie->CopyFrameDue(t, pixels.data());
  movie->Seek(20000);
  movie->CopyFrameDue(20000, pixels.data());
  // The sound's read-ahead: video packets kept while the sound's own are found.
  float sound[256];
  movie->WantAudio(4096, 20000);
  movie->AudioTimeUs();
  movie->SkipAudio(1000);
  movie->ReadAudio(sound, 128);
  return 0;
}
