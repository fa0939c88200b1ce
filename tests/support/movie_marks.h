// Movies whose pictures and sound carry marks at the same moments, made by the ffmpeg command:
// a white frame among black ones and a 1 kHz burst, so that a test sees how far the sound it
// hears lies from the pictures it is shown; and movies whose last frame is the white one.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Makes `path`: `seconds` of 32x32 black frames at 30 frames per second, white at every whole
// second of the movie (from 1 s), and a 20 ms burst of a 1 kHz tone at each of those moments.
// The first sound comes `audioOffsetMs` after the first picture (before it when negative):
// the stream that starts later is offset in the container, as ffmpeg's -itsoffset writes it,
// and the marks stay together. `codecs` are ffmpeg's output options.
inline bool MakeMarkedMovie(const std::string& path, const std::string& codecs, int seconds,
                            int audioOffsetMs) {
  const std::string late = "-itsoffset " + std::to_string(std::abs(audioOffsetMs) / 1000.0) + " ";
  const std::string length = std::to_string(seconds);
  // A mark at movie time k lies at k - offset of the sound's own time.
  const std::string markAt = "t+" + std::to_string(audioOffsetMs / 1000.0);
  const std::string command =
      "ffmpeg -nostdin -v error -y " + std::string(audioOffsetMs < 0 ? late : "") +
      "-f lavfi -i \"color=c=black:s=32x32:r=30:d=" + length +
      ",drawbox=c=white:t=fill:enable='gt(n\\,0)*eq(mod(n\\,30)\\,0)'\" " +
      std::string(audioOffsetMs > 0 ? late : "") + "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*1000*t)*" +
      "gte(" + markAt + "\\,0.5)*lt(mod(" + markAt + "\\,1)\\,0.02)':s=48000:d=" + length +
      "\" -fps_mode passthrough -threads 1 " + codecs + " '" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

inline bool IsMarkFrame(uint32_t argb) {
  return (argb & 0xFF) > 128 && ((argb >> 8) & 0xFF) > 128 && ((argb >> 16) & 0xFF) > 128;
}

// The stereo frames of `samples` (interleaved stereo) at which a burst starts: a sample above
// a fifth of full scale after 100 ms or more of quiet.
inline std::vector<size_t> BurstStarts(const std::vector<float>& samples) {
  constexpr size_t kQuietFrames = 4800;
  std::vector<size_t> starts;
  size_t quiet = kQuietFrames;
  for (size_t f = 0; f < samples.size() / 2; ++f) {
    if (std::abs(samples[f * 2]) < 0.2f) {
      ++quiet;
      continue;
    }
    if (quiet >= kQuietFrames) starts.push_back(f);
    quiet = 0;
  }
  return starts;
}

// A movie to make of 32x32 frames at `rate` frames per second lasting `seconds`, each a flat
// dark grey of its own (no encoder drops one as a repeat) but for the last one, which is
// white, with a 1 kHz tone all through when `sound`; `codecs` are ffmpeg's output options.
// Flat frames take a few bytes each, so that an MPEG program stream packs many of them under
// one timestamp, as small or still movies do.
struct EndMarkedMovie {
  std::string path;
  std::string codecs;
  int rate = 30;
  int seconds = 1;
  bool sound = false;
};

// Makes every movie in one ffmpeg run.
inline bool MakeEndMarkedMovies(const std::vector<EndMarkedMovie>& movies) {
  std::string inputs, outputs;
  int input = 0;
  for (const EndMarkedMovie& m : movies) {
    const std::string length = std::to_string(m.seconds);
    inputs += " -f lavfi -i \"color=c=black:s=32x32:r=" + std::to_string(m.rate) + ":d=" + length +
              ",geq=lum='mod(N*7\\,100)':cb=128:cr=128,drawbox=c=white:t=fill:enable='eq(n\\," +
              std::to_string(m.rate * m.seconds - 1) + ")'\"";
    outputs += " -map " + std::to_string(input++) + ":v";
    if (m.sound) {
      inputs += " -f lavfi -i sine=f=1000:d=" + length;
      outputs += " -map " + std::to_string(input++) + ":a";
    }
    outputs += " -threads 1 " + m.codecs + " '" + m.path + "'";
  }
  const std::string command = "ffmpeg -nostdin -v error -y" + inputs + outputs + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}
