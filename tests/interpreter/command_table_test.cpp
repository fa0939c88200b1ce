// Every row of the command table has its handler, except the rows whose families are still
// being built; each family empties its rows from the list below when it lands.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "interpreter/command_table.h"

namespace {

const std::set<int32_t> kFamiliesStillOpen = {};

TEST(CommandTableTest, EveryRowHasItsHandlerUnlessItsFamilyIsOpen) {
  std::vector<const Game_CommandEntry*> rows;
  for (const Game_CommandEntry& entry : CommandTable()) rows.push_back(&entry);
  // The row that the compiled arithmetic shares lives outside the table.
  rows.push_back(FindCommandEntry(210000));
  for (const Game_CommandEntry* entry : rows) {
    ASSERT_NE(entry, nullptr);
    const bool open = kFamiliesStillOpen.count(entry->code) != 0;
    if (open) {
      EXPECT_EQ(entry->handler, nullptr)
          << entry->code << " " << entry->name << " has its handler: take it off the list";
    } else {
      EXPECT_NE(entry->handler, nullptr) << entry->code << " " << entry->name;
    }
  }
}

}  // namespace
