#include "interpreter/expansion_text.h"

#include <algorithm>
#include <utility>

namespace {

// Appends `bytes` last byte first. Growing by resize keeps the string's doubling of its
// room; an append of reverse iterators would build a copy first and may take room exactly,
// which a long text of many long values pays for at every value.
void AppendReversed(std::string& to, std::string_view bytes) {
  const std::size_t at = to.size();
  to.resize(at + bytes.size());
  std::reverse_copy(bytes.begin(), bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

Game_ExpansionText::Game_ExpansionText(std::string text)
    : head_(std::move(text)), cut_(head_.size()) {}

std::size_t Game_ExpansionText::find(char c, std::size_t from) const {
  if (from < cut_) {
    const auto begin = head_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = head_.begin() + static_cast<std::ptrdiff_t>(cut_);
    const auto found = std::find(begin, end, c);
    if (found != end) return static_cast<std::size_t>(found - head_.begin());
    from = cut_;
  }
  if (from >= size()) return std::string::npos;
  // The tail runs backwards: logical position cut_ + k is tail_[tail_.size() - 1 - k].
  const auto start = tail_.rbegin() + static_cast<std::ptrdiff_t>(from - cut_);
  const auto found = std::find(start, tail_.rend(), c);
  if (found == tail_.rend()) return std::string::npos;
  return cut_ + static_cast<std::size_t>(found - tail_.rbegin());
}

std::string Game_ExpansionText::Slice(std::size_t from, std::size_t to) const {
  to = std::min(to, size());
  std::string out;
  if (from >= to) return out;
  out.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) out.push_back(at(i));
  return out;
}

void Game_ExpansionText::Replace(std::size_t from, std::size_t count, std::string_view with) {
  if (from > size()) return;
  MoveCutTo(from);
  tail_.resize(tail_.size() - std::min(count, tail_.size()));
  AppendReversed(tail_, with);
}

std::string Game_ExpansionText::Take() {
  head_.resize(cut_);
  AppendReversed(head_, tail_);
  tail_.clear();
  cut_ = 0;
  return std::exchange(head_, std::string());
}

void Game_ExpansionText::MoveCutTo(std::size_t position) {
  while (cut_ > position) tail_.push_back(head_[--cut_]);
  if (cut_ < position) {
    head_.resize(cut_);
    while (cut_ < position) {
      head_.push_back(tail_.back());
      tail_.pop_back();
      ++cut_;
    }
  }
}
