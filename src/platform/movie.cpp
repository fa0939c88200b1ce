// The movie family over the decoder: one record per movie graphic with its clock, its
// settings and the pixels it writes the frame due into when the graphic is drawn or read.
#include "platform/movie.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/gfx_internal.h"
#include "platform/movie_decoder.h"
#include "platform/movie_ffmpeg.h"
#include "platform/movie_internal.h"
#include "platform/movie_sound.h"
#include "platform/timer.h"

namespace {

struct Movie {
  std::unique_ptr<Movie_Decoder> decoder;
  std::unique_ptr<Movie_Sound> sound;  // after the decoder: it leaves the mixer first
  std::shared_ptr<gfx::Pixels> pixels;
  bool playing = false;
  bool ended = false;
  int64_t baseUs = 0;       // position when the clock last started or stopped
  int64_t baseClockUs = 0;  // platform clock at that moment
  double speed = 1.0;
  int32_t volume = 10000;

  // The length as far as `timeUs`. Where it is not known yet and `timeUs` reaches it, the
  // frame due there is shown, which has the decoder find whether frames follow it: the movie
  // ends where its frames do, not where an estimate of its length said.
  int64_t LengthBy(int64_t timeUs) {
    if (timeUs >= decoder->durationUs() && !decoder->lengthKnown() &&
        decoder->CopyFrameDue(timeUs, pixels->data.data())) {
      pixels->Changed();
    }
    return decoder->durationUs();
  }
  // The clock, kept within the length; reaching the end stops it there.
  int64_t PositionUs() {
    if (!playing) return baseUs;
    const auto elapsed = static_cast<double>(Time_GetMicros() - baseClockUs) * speed;
    const int64_t now = baseUs + static_cast<int64_t>(elapsed);
    const int64_t length = LengthBy(now);
    if (now < length) return std::max<int64_t>(now, 0);
    playing = false;
    ended = true;
    baseUs = length;
    TellSound(false);
    return length;
  }
  void Rebase() {
    baseUs = PositionUs();
    baseClockUs = Time_GetMicros();
  }
  // Hands the clock to the sound; `moved` when the position jumped or the clock started.
  void TellSound(bool moved) {
    if (sound) sound->SetClock(playing, baseUs, baseClockUs, speed, moved);
  }
};

std::unordered_map<int32_t, std::unique_ptr<Movie>>& Movies() {
  static auto* movies = new std::unordered_map<int32_t, std::unique_ptr<Movie>>();
  return *movies;
}

Movie* Of(int32_t graph) {
  auto& movies = Movies();
  const auto it = movies.find(graph);
  return it == movies.end() ? nullptr : it->second.get();
}

void ShowFrameDue(Movie& m) {
  if (m.decoder->CopyFrameDue(m.PositionUs(), m.pixels->data.data())) m.pixels->Changed();
}

}  // namespace

int32_t MovieInternal_Open(std::string_view path) {
  std::string error;
  std::unique_ptr<Movie_Decoder> decoder = Movie_Decoder::Open(path, error);
  if (!decoder) {
    // A missing FFmpeg was reported once when its libraries were looked for.
    if (MovieInternal_Ffmpeg() != nullptr)
      gfx::ReportError("cannot play the movie " + std::string(path) + ": " + error);
    return -1;
  }
  auto movie = std::make_unique<Movie>();
  movie->pixels = gfx::NewPixels(decoder->width(), decoder->height(), 0xFF000000u);
  movie->decoder = std::move(decoder);
  gfx::Graph g;
  g.pixels = movie->pixels;
  g.w = movie->pixels->width;
  g.h = movie->pixels->height;
  const int32_t graph = gfx::Add(std::move(g));
  if (graph < 0) return -1;
  ShowFrameDue(*movie);
  movie->pixels->movie = movie.get();
  if (movie->decoder->hasAudio()) {
    movie->sound = std::make_unique<Movie_Sound>(*movie->decoder);
    movie->TellSound(true);
  }
  Movies()[graph] = std::move(movie);
  return graph;
}

void MovieInternal_Refresh(gfx::Pixels& pixels) {
  auto* m = static_cast<Movie*>(pixels.movie);
  if (m != nullptr) ShowFrameDue(*m);
}

void MovieInternal_Forget(int32_t graph) {
  auto& movies = Movies();
  const auto it = movies.find(graph);
  if (it == movies.end()) return;
  std::unique_ptr<Movie> movie = std::move(it->second);
  movies.erase(it);
  movie->pixels->movie = nullptr;  // views of the graphic keep the last frame
}

void MovieInternal_ForgetAll() {
  auto& movies = Movies();
  for (auto& [graph, movie] : movies) movie->pixels->movie = nullptr;
  movies.clear();
}

int Movie_Play(int32_t graph, int, int) {
  Movie* m = Of(graph);
  if (m == nullptr) return -1;
  if (!m->playing && !m->ended) {
    m->baseClockUs = Time_GetMicros();
    m->playing = true;
    m->TellSound(true);
  }
  return 0;
}

int Movie_Pause(int32_t graph, int) {
  Movie* m = Of(graph);
  if (m == nullptr) return -1;
  m->Rebase();
  m->playing = false;
  m->TellSound(false);
  return 0;
}

int Movie_Seek(int32_t graph, int32_t ms) {
  Movie* m = Of(graph);
  if (m == nullptr) return -1;
  int64_t target = std::max<int64_t>(int64_t{ms} * 1000, 0);
  if (m->decoder->lengthKnown()) target = std::min(target, m->decoder->durationUs());
  m->decoder->Seek(target);
  target = std::min(target, m->LengthBy(target));
  m->ended = false;
  m->baseUs = target;
  m->baseClockUs = Time_GetMicros();
  m->TellSound(true);
  return 0;
}

int Movie_SetSpeed(int32_t graph, double factor) {
  Movie* m = Of(graph);
  if (m == nullptr || !(factor > 0.0) || !std::isfinite(factor)) return -1;
  m->Rebase();
  m->speed = factor;
  m->TellSound(false);
  return 0;
}

int Movie_SetVolume(int32_t volume, int32_t graph) {
  Movie* m = Of(graph);
  if (m == nullptr) return -1;
  m->volume = std::clamp(volume, 0, 10000);
  if (m->sound) m->sound->SetVolume(m->volume);
  return 0;
}

int32_t Movie_GetPosition(int32_t graph) {
  Movie* m = Of(graph);
  return m == nullptr ? -1 : static_cast<int32_t>(m->PositionUs() / 1000);
}

int Movie_IsPlaying(int32_t graph) {
  Movie* m = Of(graph);
  if (m == nullptr) return -1;
  m->PositionUs();
  return m->playing ? 1 : 0;
}

int32_t Movie_GetTotalFrames(int32_t graph) {
  Movie* m = Of(graph);
  return m == nullptr
             ? -1
             : static_cast<int32_t>(std::min<int64_t>(m->decoder->totalFrames(), INT32_MAX));
}

int32_t Movie_GetFrameTime(int32_t graph) {
  Movie* m = Of(graph);
  return m == nullptr
             ? -1
             : static_cast<int32_t>(std::min<int64_t>(m->decoder->frameTimeUs(), INT32_MAX));
}
