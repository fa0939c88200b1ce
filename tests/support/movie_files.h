// Movie fixtures made at test time by the ffmpeg command (tests skip without it), and
// ffmpeg's own decode of a movie to compare frames with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The largest difference of one colour channel (red, green or blue) between two pixels.
inline int ColourDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

// The same over two frames of the same size.
inline int ColourDistance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    worst = std::max(worst, ColourDistance(a[i], b[i]));
  return worst;
}

inline bool HaveFfmpeg() {
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// A test-card video of `size` ("96x64") at `rate` frames per second lasting `seconds`, with
// a 440 Hz tone (or the lavfi source `sound`, quoted for the shell), encoded with `codecs`
// (ffmpeg output options) into `path`.
inline bool MakeTestMovie(const std::string& path, const std::string& codecs,
                          const std::string& size = "96x64", int rate = 30, int seconds = 2,
                          const std::string& sound = "") {
  const std::string tone = sound.empty() ? "sine=f=440:d=" + std::to_string(seconds) : sound;
  const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=" + size +
                              ":r=" + std::to_string(rate) + ":d=" + std::to_string(seconds) +
                              " -f lavfi -i " + tone + " " + codecs + " '" + path +
                              "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A silent movie to make: a test card of any size (odd ones too) encoded with `codecs`.
struct SilentMovie {
  std::string path;
  std::string codecs;
  int width = 0, height = 0;
};

// Makes every movie, `frames` long at 25 frames per second, in one ffmpeg run.
inline bool MakeSilentMovies(const std::vector<SilentMovie>& movies, int frames) {
  std::string inputs, outputs;
  for (size_t i = 0; i < movies.size(); ++i) {
    const SilentMovie& m = movies[i];
    // Sources of their own length: ffmpeg reads an endless source on after its output ends.
    inputs += " -f lavfi -i testsrc=s=" + std::to_string(m.width) + "x" + std::to_string(m.height) +
              ":r=25:d=" + std::to_string(frames * 0.04);
    // One thread each: a codec's threads cost more to start than these frames to code.
    outputs += " -map " + std::to_string(i) + ":v -threads 1 " + m.codecs + " '" + m.path + "'";
  }
  const std::string command = "ffmpeg -nostdin -v error -y" + inputs + outputs + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The frames of a file of raw 32-bit pictures of `width` x `height`, one vector per frame.
inline std::vector<std::vector<uint32_t>> ReadRawFrames(const std::string& raw, int width,
                                                        int height) {
  std::ifstream in(raw, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::vector<std::vector<uint32_t>> frames;
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    std::vector<uint32_t> frame(frameBytes / 4);
    std::copy_n(bytes.data() + at, frameBytes, reinterpret_cast<char*>(frame.data()));
    frames.push_back(std::move(frame));
  }
  return frames;
}

// ffmpeg's decode of each movie as FfmpegFrames gives it, in one ffmpeg run; empty lists
// when ffmpeg fails.
inline std::vector<std::vector<std::vector<uint32_t>>> FfmpegFramesOfEach(
    const std::vector<SilentMovie>& movies) {
  std::string inputs, outputs;
  for (size_t i = 0; i < movies.size(); ++i) {
    inputs += " -threads 1 -i '" + movies[i].path + "'";
    outputs += " -map " + std::to_string(i) + ":v -threads 1 -f rawvideo -pix_fmt bgra '" +
               movies[i].path + ".bgra'";
  }
  const std::string command = "ffmpeg -nostdin -v error -y" + inputs + outputs + " >/dev/null 2>&1";
  const bool decoded = std::system(command.c_str()) == 0;
  std::vector<std::vector<std::vector<uint32_t>>> each(movies.size());
  for (size_t i = 0; i < movies.size(); ++i) {
    const std::string raw = movies[i].path + ".bgra";
    if (decoded) each[i] = ReadRawFrames(raw, movies[i].width, movies[i].height);
    std::filesystem::remove(raw);
  }
  return each;
}

// ffmpeg's decode of every frame of `path` as 32-bit BGRA (our 0xAARRGGBB words), one
// vector per frame; empty when ffmpeg fails.
inline std::vector<std::vector<uint32_t>> FfmpegFrames(const std::string& path, int width,
                                                       int height) {
  const std::string raw = path + ".bgra";
  const std::string command = "ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" +
                              raw + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  auto frames = ReadRawFrames(raw, width, height);
  std::filesystem::remove(raw);
  return frames;
}

// ffmpeg's own decode of a movie frame for frame as its decoder gives them (none doubled or
// dropped to keep a frame rate, as ffmpeg's raw output otherwise may) with the time ffmpeg
// gives each, in microseconds from the start.
struct TimedFrames {
  std::vector<std::vector<uint32_t>> frames;
  std::vector<int64_t> timesUs;

  // The frame due at `timeUs`: the last whose time is at or before it (the first before any).
  size_t DueAt(int64_t timeUs) const {
    size_t due = 0;
    for (size_t i = 0; i < timesUs.size(); ++i) {
      if (timesUs[i] <= timeUs) due = i;
    }
    return due;
  }
};

// ffmpeg's own decode of each of `paths` (all `width` x `height`) as 32-bit BGRA with its frame
// times (from its framecrc listing), in one ffmpeg run; empty ones when ffmpeg fails.
inline std::vector<TimedFrames> FfmpegTimedFramesOfEach(const std::vector<std::string>& paths,
                                                        int width, int height) {
  std::string inputs, outputs;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string each =
        " -map " + std::to_string(i) + ":v -fps_mode passthrough -pix_fmt bgra";
    inputs += " -threads 1 -i '" + paths[i] + "'";
    outputs += each + " -f rawvideo '" + paths[i] + ".bgra'" + each + " -f framecrc '" + paths[i] +
               ".crc'";
  }
  const std::string command = "ffmpeg -nostdin -v error -y" + inputs + outputs + " >/dev/null 2>&1";
  const bool decoded = std::system(command.c_str()) == 0;
  std::vector<TimedFrames> each(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string raw = paths[i] + ".bgra", listing = paths[i] + ".crc";
    TimedFrames& timed = each[i];
    if (decoded) {
      timed.frames = ReadRawFrames(raw, width, height);
      std::ifstream in(listing);
      int64_t num = 1, den = 1;
      for (std::string line; std::getline(in, line);) {
        long long a = 0, b = 0, pts = 0;
        if (std::sscanf(line.c_str(), "#tb 0: %lld/%lld", &a, &b) == 2 && a > 0 && b > 0) {
          num = a;
          den = b;
        } else if (std::sscanf(line.c_str(), "0, %lld, %lld,", &a, &pts) == 2) {
          timed.timesUs.push_back((pts * 1000000 * num + den / 2) / den);
        }
      }
      if (timed.timesUs.size() != timed.frames.size()) timed = {};
    }
    std::filesystem::remove(raw);
    std::filesystem::remove(listing);
  }
  return each;
}

// ffmpeg's decode of the sound of `path` as interleaved stereo floats at 48,000 Hz; empty
// when ffmpeg fails.
inline std::vector<float> FfmpegSound(const std::string& path) {
  const std::string raw = path + ".f32";
  const std::string command = "ffmpeg -v error -y -i '" + path +
                              "' -vn -f f32le -ac 2 -ar 48000 '" + raw + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(raw);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::copy_n(bytes.data(), samples.size() * sizeof(float),
              reinterpret_cast<char*>(samples.data()));
  return samples;
}
