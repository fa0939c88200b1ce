// Game_CellIndex: the map events filed by the cell they stand on, so that the step test of
// one character looks at the few events around its target instead of every event on the
// map; a frame of N walkers then costs N steps, not N * N.
//
// Positions are public fields that many places change, so the index is trusted only inside
// the map's event loop, which keeps it in step: the loop files every event afresh before
// it starts and each event again after its own update; a placement (MoveTo, which the
// variable store and the commands use) or a parallel page marks it stale, and the next
// look-up files everything again. Outside the loop the step test scans the events as
// before, so a test or a command that writes a position directly sees the plain result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Game_Event;

class Game_CellIndex {
 public:
  Game_CellIndex() = default;
  // A copy (a save snapshot of the map) starts empty and untrusted.
  Game_CellIndex(const Game_CellIndex&) {}
  Game_CellIndex& operator=(const Game_CellIndex&) {
    *this = Game_CellIndex(0);
    return *this;
  }
  Game_CellIndex(Game_CellIndex&&) noexcept = default;
  Game_CellIndex& operator=(Game_CellIndex&&) noexcept = default;

  // The event loop's frame: Begin files every event of a map of w2 x h2 cells and trusts
  // the index; Refile files event i again after its update; End stops trusting it.
  void Begin(const std::vector<Game_Event>& events, int32_t w2, int32_t h2);
  void Refile(const std::vector<Game_Event>& events, size_t i);
  void End() { trusted_ = false; }
  // Some position may have changed behind the index's back: the next look-up files all.
  void MarkStale() { stale_ = true; }
  bool Trusted() const { return trusted_; }

  // Calls visit(event index) for every event filed at cell (col, row), both already
  // wrapped into the map, and perhaps for a few others (the caller checks the position);
  // stops at the first call that returns true and returns true then. Only while trusted.
  template <class Visit>
  bool AnyAt(const std::vector<Game_Event>& events, int32_t col, int32_t row, Visit&& visit) {
    if (stale_) FileAll(events);
    for (int32_t i = heads_[Bucket(col, row)]; i >= 0; i = next_[static_cast<size_t>(i)]) {
      if (visit(static_cast<size_t>(i))) return true;
    }
    return false;
  }

  // Suspends the trust while code that may write positions directly runs (an event's
  // parallel page); afterwards the index is stale.
  class Pause {
   public:
    explicit Pause(Game_CellIndex& index) : index_(index), was_(index.trusted_) {
      index.trusted_ = false;
    }
    ~Pause() {
      index_.trusted_ = was_;
      index_.stale_ = true;
    }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    Game_CellIndex& index_;
    bool was_;
  };

 private:
  explicit Game_CellIndex(int) {}
  size_t Bucket(int32_t col, int32_t row) const {
    const uint64_t key =
        static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32 | static_cast<uint32_t>(row);
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void FileAll(const std::vector<Game_Event>& events);
  void Link(size_t i, int32_t col, int32_t row);
  void Unlink(size_t i);

  int32_t w2_ = 0;
  int32_t h2_ = 0;
  uint32_t shift_ = 63;
  bool trusted_ = false;
  bool stale_ = true;
  // Chains of event indexes by bucket (-1 ends one), and each event's filed cell.
  std::vector<int32_t> heads_;
  std::vector<int32_t> next_;
  std::vector<int32_t> prev_;
  std::vector<int32_t> col_;
  std::vector<int32_t> row_;
};
