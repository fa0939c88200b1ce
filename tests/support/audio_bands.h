// Band envelopes of mixed sound, to compare two renderings of one piece of music by how they
// sound over time rather than sample by sample (a synthesizer's chorus and the phase of its
// voices differ from run to run): the level of six octave bands in short windows, each band
// cut out by a pair of band-pass biquads of the Audio EQ Cookbook (R. Bristow-Johnson). The
// levels are in dB of the RMS amplitude of the mono sum, clamped at a floor so that silence
// against silence counts as equal.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

inline constexpr size_t kAudioBands = 6;
// Octave bands centred on 62.5 Hz to 2 kHz: a bass's fundamentals to a melody's overtones.
inline constexpr std::array<double, kAudioBands> kAudioBandCentres = {62.5,  125.0,  250.0,
                                                                      500.0, 1000.0, 2000.0};
inline constexpr double kAudioBandFloorDb = -90.0;

// Levels in dB, one array of bands a window.
using Audio_BandLevels = std::vector<std::array<double, kAudioBands>>;

// The levels of the first `frames` frames of interleaved stereo `stereo` (zeros past its end)
// in windows of `window` frames.
inline Audio_BandLevels Audio_OctaveBandLevels(const std::vector<float>& stereo, size_t frames,
                                               size_t window, double rate = 48000.0) {
  const size_t windows = frames / window;
  Audio_BandLevels levels(windows);
  for (size_t band = 0; band < kAudioBands; ++band) {
    // Band-pass of constant 0 dB peak gain, Q for one octave, run twice for steeper skirts.
    const double w0 = 2.0 * std::numbers::pi * kAudioBandCentres[band] / rate;
    const double alpha = std::sin(w0) / (2.0 * std::numbers::sqrt2);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
    std::array<double, 2> x1{}, x2{}, y1{}, y2{};
    for (size_t w = 0; w < windows; ++w) {
      double sum = 0.0;
      for (size_t f = w * window; f < (w + 1) * window; ++f) {
        double v = f * 2 + 1 < stereo.size() ? 0.5 * (stereo[f * 2] + stereo[f * 2 + 1]) : 0.0;
        for (size_t stage = 0; stage < 2; ++stage) {
          const double y = b0 * v + b2 * x2[stage] - a1 * y1[stage] - a2 * y2[stage];
          x2[stage] = x1[stage];
          x1[stage] = v;
          y2[stage] = y1[stage];
          y1[stage] = y;
          v = y;
        }
        sum += v * v;
      }
      const double rms = std::sqrt(sum / static_cast<double>(window));
      levels[w][band] = std::max(kAudioBandFloorDb, 20.0 * std::log10(rms + 1e-30));
    }
  }
  return levels;
}

struct Audio_BandComparison {
  // Pearson's correlation of the two sets of levels, every window and band (in dB).
  double correlation = 0.0;
  // The largest difference of one band in one window where either is within `rangeDb` of the
  // loudest band of the reference, and where it lies.
  double worstDb = 0.0;
  size_t worstWindow = 0;
  size_t worstBand = 0;
};

inline Audio_BandComparison Audio_CompareBands(const Audio_BandLevels& ours,
                                               const Audio_BandLevels& reference,
                                               double rangeDb = 50.0) {
  Audio_BandComparison out;
  const size_t windows = std::min(ours.size(), reference.size());
  double loudest = kAudioBandFloorDb;
  for (size_t w = 0; w < windows; ++w) {
    for (double level : reference[w]) loudest = std::max(loudest, level);
  }
  const double floor = loudest - rangeDb;
  double n = 0.0, sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;
  for (size_t w = 0; w < windows; ++w) {
    for (size_t band = 0; band < kAudioBands; ++band) {
      const double a = std::max(floor, ours[w][band]);
      const double b = std::max(floor, reference[w][band]);
      n += 1.0;
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
      if (std::abs(a - b) > out.worstDb) {
        out.worstDb = std::abs(a - b);
        out.worstWindow = w;
        out.worstBand = band;
      }
    }
  }
  const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  out.correlation = va > 0.0 && vb > 0.0 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0.0;
  return out;
}
