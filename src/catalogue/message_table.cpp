#include "catalogue/message_table.h"

namespace {

// Written by tools/catalogue/gen_catalogue.py from the catalogue rows,
// tools/catalogue/english.tsv and english_mended.tsv; regenerate it rather than editing it.
constexpr Game_MessageRow kRows[] = {
#include "catalogue/message_table.inc"
};

}  // namespace

std::span<const Game_MessageRow> MessageRows() {
  return kRows;
}
