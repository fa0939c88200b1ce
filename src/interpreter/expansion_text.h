// The text that the code expansion rewrites in place, from its last code to its first.
// A plain string would move the whole rest of the text at every replacement, which makes a
// long received text with many codes quadratic; this one keeps the part not yet reached as
// it was (up to a cut) and the part already expanded reversed behind it, so that a
// replacement at or before the cut costs only the bytes it moves across the cut.
//
// Positions are those of the whole text as it stands now, as with std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class Game_ExpansionText {
 public:
  explicit Game_ExpansionText(std::string text);

  std::size_t size() const { return cut_ + tail_.size(); }
  char at(std::size_t i) const {
    return i < cut_ ? head_[i] : tail_[tail_.size() - 1 - (i - cut_)];
  }
  // The first `c` at or after `from`; npos without one.
  std::size_t find(char c, std::size_t from) const;
  // The bytes [from, to), both clamped to the text.
  std::string Slice(std::size_t from, std::size_t to) const;
  // As std::string::replace: `count` bytes from `from` (fewer at the end) give way to
  // `with`. Nothing happens for `from` past the end.
  void Replace(std::size_t from, std::size_t count, std::string_view with);
  // The whole text; the object is left empty.
  std::string Take();

 private:
  void MoveCutTo(std::size_t position);

  std::string head_;  // valid up to cut_
  std::size_t cut_;
  std::string tail_;  // the rest of the text, last byte first
};
