// Sound fixtures made at test time by standard tools (sox, oggenc, opusenc, vorbiscomment),
// and measurements of mixed sound: RMS and the Goertzel algorithm's amplitude at one
// frequency. Samples are interleaved stereo floats at 48,000 Hz unless said otherwise.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// A fresh temporary folder, removed with its files at the end of the test.
class Audio_TempDir {
 public:
  explicit Audio_TempDir(const std::string& stem) {
    path_ = std::filesystem::temp_directory_path() /
            (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Audio_TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Audio_TempDir(const Audio_TempDir&) = delete;
  Audio_TempDir& operator=(const Audio_TempDir&) = delete;
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Runs a shell command quietly; true when it exits with 0.
inline bool Audio_Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a shell command prints.
inline std::string Audio_Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pipe)) out = buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::vector<uint8_t> Audio_ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Root mean square of one channel (0 left, 1 right) over [first, first + frames).
inline double Audio_Rms(const std::vector<float>& stereo, size_t first, size_t frames,
                        int channel = 0) {
  double sum = 0.0;
  size_t n = 0;
  for (size_t f = first; f < first + frames && (f * 2 + 1) < stereo.size(); ++f, ++n) {
    const double v = stereo[f * 2 + channel];
    sum += v * v;
  }
  return n ? std::sqrt(sum / n) : 0.0;
}

// The amplitude of the sine at `hz` in one channel over [first, first + frames) (Goertzel).
inline double Audio_Goertzel(const std::vector<float>& stereo, size_t first, size_t frames,
                             double hz, int channel = 0, double rate = 48000.0) {
  const double w = 2.0 * std::numbers::pi * hz / rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  size_t n = 0;
  for (size_t f = first; f < first + frames && (f * 2 + 1) < stereo.size(); ++f, ++n) {
    const double s0 = stereo[f * 2 + channel] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  if (n == 0) return 0.0;
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

// The frequency among `candidates` with the largest amplitude.
inline double Audio_Loudest(const std::vector<float>& stereo, size_t first, size_t frames,
                            const std::vector<double>& candidates, int channel = 0) {
  double best = 0.0, bestAmp = -1.0;
  for (double hz : candidates) {
    const double a = Audio_Goertzel(stereo, first, frames, hz, channel);
    if (a > bestAmp) bestAmp = a, best = hz;
  }
  return best;
}

inline double Audio_Db(double ratio) {
  return 20.0 * std::log10(ratio);
}
