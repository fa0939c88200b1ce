// Movie fixtures made at test time by the ffmpeg command (tests skip without it), and
// ffmpeg's own decode of a movie to compare frames with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// ffmpeg's decode of every frame of `path` as 32-bit BGRA (our 0xAARRGGBB words), one
// vector per frame; empty when ffmpeg fails.
inline std::vector<std::vector<uint32_t>> FfmpegFrames(const std::string& path, int width,
                                                       int height) {
  const std::string raw = path + ".bgra";
  const std::string command = "ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" +
                              raw + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(raw);
  const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::vector<std::vector<uint32_t>> frames;
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    std::vector<uint32_t> frame(frameBytes / 4);
    std::copy_n(bytes.data() + at, frameBytes, reinterpret_cast<char*>(frame.data()));
    frames.push_back(std::move(frame));
  }
  return frames;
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
