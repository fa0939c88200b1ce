// What a compiled command's operands resolve to, kept beside the command so that running it
// again is a load, an operation and a store instead of a walk through the store's tables.
//
// Cached cells point into the variable store's rows, so they are valid only while the store
// keeps its layout: the store carries a layout generation (Game_LayoutGeneration) that every
// change of its rows' sizes renews, and a cache is used only while its generation is the
// store's. Generations are unique in the process (a copy or a fresh store never repeats one),
// so a cache can never be mistaken for another store's. A copy of a command starts with an
// empty cache, since its literal operands point into the copied command's own arguments.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// A number that names one layout of a variable store; a copy or a move takes a new one (and
// the store moved from renews its own), so that no two layouts share a value.
class Game_LayoutGeneration {
 public:
  Game_LayoutGeneration() noexcept : value_(Next()) {}
  Game_LayoutGeneration(const Game_LayoutGeneration&) noexcept : value_(Next()) {}
  Game_LayoutGeneration(Game_LayoutGeneration&& other) noexcept : value_(Next()) { other.Renew(); }
  Game_LayoutGeneration& operator=(const Game_LayoutGeneration&) noexcept {
    Renew();
    return *this;
  }
  Game_LayoutGeneration& operator=(Game_LayoutGeneration&& other) noexcept {
    Renew();
    other.Renew();
    return *this;
  }
  uint64_t Value() const { return value_; }
  void Renew() { value_ = Next(); }

 private:
  static uint64_t Next() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  uint64_t value_;
};

// The operands of one compiled command as the compiled forms use them.
struct Game_CompiledOperands {
  uint64_t generation = 0;          // the store layout the cells belong to; 0 none
  int32_t* target = nullptr;        // the cell written (calculations) or read first
  const int32_t* first = nullptr;   // the operands: cells of the store, or literal
  const int32_t* second = nullptr;  // arguments of the command itself
  int32_t into = 0;                 // branches: the case entered and the way past it
  int32_t otherwise = 0;
  uint8_t shape = 0;  // what the form does, worked out when filled
  uint8_t kind = 0;
  uint8_t op = 0;
};

// A command's cache: empty until a compiled form fills it; copies start empty, moves keep it
// (the arguments it points into move with it). Besides the operands, the places a compiled
// jump, a case marker that leaves its branch or a compiled branch go on from are kept in the
// command itself, so that finding the next command waits for one load only.
class Game_OperandCache {
 public:
  Game_OperandCache() = default;
  Game_OperandCache(const Game_OperandCache&) noexcept {}
  Game_OperandCache(Game_OperandCache&&) noexcept = default;
  Game_OperandCache& operator=(const Game_OperandCache&) noexcept {
    Invalidate();
    return *this;
  }
  Game_OperandCache& operator=(Game_OperandCache&&) noexcept = default;
  // Never part of a command's value.
  bool operator==(const Game_OperandCache&) const { return true; }

  // The cached operands when they belong to store layout `generation`, else null.
  [[gnu::always_inline]] const Game_CompiledOperands* Current(uint64_t generation) const {
    const Game_CompiledOperands* cells = cells_.get();
    return cells && cells->generation == generation ? cells : nullptr;
  }
  // The record to fill (its generation last, once everything else is in place).
  Game_CompiledOperands& Record() {
    if (!cells_) cells_ = std::make_unique<Game_CompiledOperands>();
    return *cells_;
  }
  // Where the command goes on from, once worked out from the list's links (which change
  // only with a new compilation): a jump (or a case marker that leaves its branch) has
  // Jump() >= 0 and Otherwise() < 0; a compiled branch has both, its case's marker and its
  // else marker or end; a branch end of a compiled list has Otherwise() kBranchEnd; -1 and
  // -1 when not known.
  static constexpr int32_t kBranchEnd = -2;
  int32_t Jump() const { return jump_; }
  int32_t Otherwise() const { return otherwise_; }
  void SetBranchEnd() {
    jump_ = -1;
    otherwise_ = kBranchEnd;
  }
  void SetJump(int32_t index) {
    jump_ = index;
    otherwise_ = -1;
  }
  void SetBranchExits(int32_t into, int32_t otherwise) {
    jump_ = into;
    otherwise_ = otherwise;
  }
  void Invalidate() {
    if (cells_) cells_->generation = 0;
    jump_ = -1;
    otherwise_ = -1;
  }
  // True when Invalidate() would change nothing.
  bool Invalidated() const {
    return jump_ == -1 && otherwise_ == -1 && (!cells_ || cells_->generation == 0);
  }

 private:
  std::unique_ptr<Game_CompiledOperands> cells_;
  int32_t jump_ = -1;
  int32_t otherwise_ = -1;
};
