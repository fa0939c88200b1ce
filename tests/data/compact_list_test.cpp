#include "data/compact_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace compact_list_test {

// The same random operations on a compact list and on a std::vector must leave the same
// items after every step, across the inline limit and heap growth, for copies and moves.
template <typename List, typename Make>
void RunAgainstVector(uint32_t seed, Make make) {
  using T = typename List::value_type;
  std::mt19937 random(seed);
  List list;
  std::vector<T> model;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(random() % 10);
    const size_t n = random() % 14;
    const T value = make(random());
    switch (op) {
      case 0:
        list.push_back(value);
        model.push_back(value);
        break;
      case 1:
        list.resize(n);
        model.resize(n);
        break;
      case 2:
        list.clear();
        model.clear();
        break;
      case 3: {
        std::vector<T> items;
        for (size_t i = 0; i < n; ++i) items.push_back(make(random()));
        list = items;
        model = items;
        break;
      }
      case 4: {
        List copy = list;
        list = List{};
        EXPECT_TRUE(list.empty());
        list = copy;  // copy assignment over an empty list
        break;
      }
      case 5: {
        List moved = std::move(list);
        list = std::move(moved);
        break;
      }
      case 6:
        list.assign(n, value);
        model.assign(n, value);
        break;
      case 7:
        if (!model.empty()) {
          // An item of the list itself pushed while the list may have to grow.
          list.push_back(list[0]);
          model.push_back(model[0]);
        }
        break;
      case 8:
        list = {value, value};
        model = {value, value};
        break;
      default: {
        const List copy(list);
        EXPECT_TRUE(copy == list);
        break;
      }
    }
    ASSERT_EQ(list.size(), model.size()) << "step " << step << " op " << op;
    ASSERT_TRUE(list == model) << "step " << step << " op " << op;
    ASSERT_EQ(list.empty(), model.empty());
    if (!model.empty()) {
      ASSERT_EQ(list.back(), model.back());
    }
  }
}

TEST(CompactListTest, ListsBehaveAsVectorsUnderRandomOperations) {
  const auto number = [](uint32_t r) { return static_cast<int32_t>(r); };
  // Texts longer than the short-string buffer, so that moves and copies of heap texts show.
  const auto text = [](uint32_t r) { return std::string(r % 40, static_cast<char>('a' + r % 26)); };
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    RunAgainstVector<Game_CommandArgs>(seed, number);
    RunAgainstVector<Game_CompactList<int32_t>>(seed, number);
    RunAgainstVector<Game_CompactList<std::string>>(seed, text);
  }
}

TEST(CompactListTest, ArgumentsInsertAnywhereAndKeepTheirStorageWhenCleared) {
  Game_CommandArgs args = {1, 2};
  args.insert(args.end(), {3, 4, 5, 6, 7});  // past the inline words
  args.insert(args.begin() + 1, 9);
  EXPECT_TRUE(args == (std::vector<int32_t>{1, 9, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(args == (std::vector<int32_t>{1, 9, 2}));

  // A list read again over itself reuses what it had: no new block, the same address.
  const int32_t* heap = args.data();
  const size_t capacity = args.capacity();
  args.clear();
  args.resize(8);
  EXPECT_EQ(args.data(), heap);
  EXPECT_EQ(args.capacity(), capacity);
  EXPECT_TRUE(args == std::vector<int32_t>(8, 0));

  Game_CompactList<std::string> texts = {"a longer text than fits in the string itself", "b"};
  const std::string* items = texts.data();
  texts.clear();
  texts.resize(2);
  EXPECT_EQ(texts.data(), items);
  EXPECT_TRUE(texts == std::vector<std::string>(2));

  // Moved-from lists are empty and usable.
  Game_CommandArgs taken = std::move(args);
  EXPECT_TRUE(args.empty());
  args.push_back(4);
  EXPECT_TRUE(args == std::vector<int32_t>{4});
  EXPECT_EQ(taken.size(), 8u);
  EXPECT_THROW(taken.resize(Game_CommandArgs::max_size() + 1), std::length_error);
}

}  // namespace compact_list_test
