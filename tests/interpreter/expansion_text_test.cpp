// The expansion's text buffer behaves as std::string does under the same replacements and
// searches, wherever they fall relative to its cut.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "interpreter/expansion_text.h"

namespace {

TEST(ExpansionText, MatchesAPlainStringUnderRandomReplacements) {
  std::mt19937 rng(11);
  const char* pieces[] = {"", "]", "ab", "\x01\x02\x03", "xyz]q", "0123456789"};
  for (int round = 0; round < 2000; ++round) {
    std::string plain;
    for (int i = 0; i < 6; ++i) plain += pieces[rng() % 6];
    Game_ExpansionText text(plain);
    for (int step = 0; step < 8; ++step) {
      // Mostly moving back, as the expansion does, sometimes forward and past the end.
      const size_t from = rng() % (plain.size() + 2);
      const size_t count = rng() % 5;
      const std::string with = pieces[rng() % 6];
      text.Replace(from, count, with);
      if (from <= plain.size()) plain.replace(from, count, with);
      ASSERT_EQ(text.size(), plain.size());
      for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(text.at(i), plain[i]);
      const size_t start = rng() % (plain.size() + 2);
      ASSERT_EQ(text.find(']', start), plain.find(']', start));
      const size_t to = start + rng() % 6;
      ASSERT_EQ(text.Slice(start, to), start < plain.size() ? plain.substr(start, to - start) : "");
    }
    ASSERT_EQ(text.Take(), plain);
  }
}

}  // namespace
