// The movie decoder on arbitrary bytes: our I/O context over them, FFmpeg's probe and
// decoders, then a few frames taken at increasing times, every frame to the end of the file
// through the scaler, one seek and the sound read ahead. The seeds hold pictures of odd and
// tiny sizes in each container, whose rows the scaler's vector code does not fill in whole
// blocks.
#include <cstddef>
#include <cstdint>
#include <limits>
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
  // The frame due at the end of time is the last: the decoder thread scales every frame on
  // its way there.
  movie->CopyFrameDue(std::numeric_limits<int64_t>::max(), pixels.data());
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
