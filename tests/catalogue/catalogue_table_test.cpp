// Integrity of the compiled message table: the rows a printf format is built from must
// carry the same arguments in both languages.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/message_table.h"

namespace {

// The printf conversions of a format in order; a '%' that starts no valid conversion
// yields "!bad".
std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      found.push_back("%%");
      i = j;
      continue;
    }
    while (j < text.size() && std::strchr("-+ #0", text[j])) ++j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    }
    while (j < text.size() && std::strchr("hlzjt", text[j])) ++j;
    if (j >= text.size() || !std::strchr("diouxXeEfgGcsp", text[j])) {
      found.push_back("!bad");
      continue;
    }
    found.emplace_back(text.substr(i, j - i + 1));
    i = j;
  }
  return found;
}

// Decodes strict UTF-8 (no overlongs, surrogates or values above U+10FFFF); false on any
// fault.
bool DecodeUtf8(std::string_view text, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80         ? 0
                : (lead >> 5) == 6  ? 1
                : (lead >> 4) == 14 ? 2
                : (lead >> 3) == 30 ? 3
                                    : -1;
    if (extra < 0 || i + extra >= text.size()) return false;
    char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      value = (value << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    out.push_back(static_cast<wchar_t>(value));
    i += extra + 1;
  }
  return true;
}

TEST(CatalogueTable, HoldsEveryRowOnceAsValidText) {
  auto rows = MessageRows();
  EXPECT_EQ(rows.size(), 386u);
  std::set<std::string_view> keys;
  for (const Game_MessageRow& row : rows) {
    EXPECT_TRUE(keys.insert(row.key).second) << "key twice: " << row.key;
    for (std::string_view text : {std::string_view(row.key), std::string_view(row.english)}) {
      std::wstring wide;
      EXPECT_TRUE(DecodeUtf8(text, wide)) << text;
      for (char c : text) {
        // Only CR and LF among the control characters: anything else is an escape gone
        // wrong (a "\v" or "\f" where one backslash was meant).
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') << text;
      }
      EXPECT_EQ(text.find("%I64"), std::string_view::npos) << text;
    }
  }
}

TEST(CatalogueTable, WideRowsAreTheUtf8RowsDecoded) {
  for (const Game_MessageRow& row : MessageRows()) {
    std::wstring key, english;
    ASSERT_TRUE(DecodeUtf8(row.key, key));
    ASSERT_TRUE(DecodeUtf8(row.english, english));
    EXPECT_EQ(key, row.wideKey) << row.key;
    EXPECT_EQ(english, row.wideEnglish) << row.key;
  }
}

TEST(CatalogueTable, EnglishTakesTheKeysPlaceholdersInOrder) {
  // The one given English text that drops its key's arguments; surplus printf
  // arguments are ignored, so it is harmless.
  const std::string_view exception = "■ファイル %s (分割 %d,%d)が見つかりません\n";
  bool exceptionSeen = false;
  for (const Game_MessageRow& row : MessageRows()) {
    std::vector<std::string> key = Placeholders(row.key);
    for (const std::string& p : key) EXPECT_NE(p, "!bad") << row.key;
    if (row.key == exception) {
      exceptionSeen = true;
      continue;
    }
    EXPECT_EQ(Placeholders(row.english), key) << row.key << " / " << row.english;
  }
  EXPECT_TRUE(exceptionSeen);
}

TEST(CatalogueTable, PlaceholderScannerSeesFlagsWidthsAndStrayPercents) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Placeholders("■V%d-%.2i:%5d(%s)"), (V{"%d", "%.2i", "%5d", "%s"}));
  EXPECT_EQ(Placeholders("%lld.%lldms 100%%"), (V{"%lld", "%lld", "%%"}));
  EXPECT_EQ(Placeholders("50%, more"), (V{"!bad"}));
  EXPECT_EQ(Placeholders("X%d％"), (V{"%d"}));  // a full-width percent sign is text
}

}  // namespace
