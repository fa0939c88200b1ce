// Every key the program's code passes to the catalogue must be a row of the table, so a
// mistyped key (a lost blank, a "\v" where one backslash was meant, a half-width form)
// fails here instead of showing "<ERROR STRING>" to a player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/message_table.h"
#include "harness/file_text.h"

namespace fs = std::filesystem;

namespace {

// Functions whose first argument is a catalogue key. Add a wrapper here when one is
// written that takes a key and looks it up.
const std::set<std::string, std::less<>> kKeyTakers = {"LookupMessageUtf8", "LookupMessageWide",
                                                       "LookupMessageCopy", "FormatMessage"};

// line is the 1-based line on which the key's first literal starts; literals joined onto it keep
// that line.
struct FoundKey {
  std::string key;  // UTF-8, escapes decoded
  int line;
};

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its range: U+3042 lies between 0x800 and
// 0x10000, so it gives 0xE3, 0x81, 0x82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns -1 for a character that is not a hex digit, which ends the digits of a \x escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A small C++ lexer: just enough to find calls of the key takers and decode the string
// literals of their first argument as the compiler would.
class KeyScanner {
 public:
  explicit KeyScanner(std::string_view text) : text_(text) {}

  std::vector<FoundKey> Scan() {
    std::vector<FoundKey> keys;
    // Whole identifiers are read at once, so a key taker's name inside a longer identifier never
    // matches. Literals outside a call are skipped, so a name written inside a string or a comment
    // is not taken as a call.
    while (pos_ < text_.size()) {
      if (SkipSpaceAndComments()) continue;
      char c = text_[pos_];
      if (IsIdentChar(c)) {
        size_t start = pos_;
        while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
        std::string_view word = text_.substr(start, pos_ - start);
        // A prefix such as L or u8R directly before a quote belongs to the literal, so pos_ goes
        // back to let ReadLiteral see the prefix and tell a raw literal.
        if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'') &&
            IsLiteralPrefix(word)) {
          pos_ = start;
          std::string ignored;
          ReadLiteral(ignored);
          continue;
        }
        // A key taker's name with no parenthesis after it gives no key. The same holds for a
        // declaration whose first argument holds no literal.
        if (kKeyTakers.count(word) != 0) ReadFirstArgument(keys);
        continue;
      }
      if (c == '"' || c == '\'') {
        std::string ignored;
        ReadLiteral(ignored);
        continue;
      }
      // Any other byte, including the bytes of UTF-8 text outside literals, is passed over one at
      // a time.
      ++pos_;
    }
    return keys;
  }

 private:
  static bool IsLiteralPrefix(std::string_view w) {
    return w == "L" || w == "u8" || w == "u" || w == "U" || w == "R" || w == "LR" || w == "u8R" ||
           w == "uR" || w == "UR";
  }

  // Counts the newlines before pos_ from the start of the text on each call; it runs once for each
  // literal found in a key taker's argument.
  int Line() const {
    int line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
    return line;
  }

  // Consumes at most one comment or one whitespace byte and reports whether it did, so callers
  // loop on it. A line comment leaves its newline for the next call, and an unclosed block comment
  // swallows the rest of the text.
  bool SkipSpaceAndComments() {
    if (text_.compare(pos_, 2, "//") == 0) {
      size_t end = text_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? text_.size() : end;
      return true;
    }
    if (text_.compare(pos_, 2, "/*") == 0) {
      size_t end = text_.find("*/", pos_ + 2);
      pos_ = end == std::string_view::npos ? text_.size() : end + 2;
      return true;
    }
    if (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r') {
      ++pos_;
      return true;
    }
    return false;
  }

  // Reads a string or character literal at pos_ (with its prefix); appends the decoded
  // text of a string literal to `out`. Returns false for a character literal.
  bool ReadLiteral(std::string& out) {
    bool raw = false;
    while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\'') {
      // Any R in the prefix marks a raw literal: R, LR, u8R, uR and UR.
      raw |= text_[pos_] == 'R';
      ++pos_;
    }
    char quote = text_[pos_++];
    if (raw && quote == '"') {
      size_t open = text_.find('(', pos_);
      // The closing sequence is a parenthesis, then the delimiter written between the quote and
      // the opening parenthesis, then a quote. For u8R"x(raw "text")x" it is )x" and the content
      // is raw "text".
      std::string close = ")" + std::string(text_.substr(pos_, open - pos_)) + "\"";
      size_t end = text_.find(close, open);
      // An unclosed raw literal runs to the end of the text.
      if (end == std::string_view::npos) end = text_.size();
      out.append(text_.substr(open + 1, end - open - 1));
      pos_ = std::min(text_.size(), end + close.size());
      return true;
    }
    // An ordinary literal also ends at a line break, so an unclosed one does not swallow the lines
    // after it.
    while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') {
      char c = text_[pos_++];
      if (c != '\\' || pos_ >= text_.size()) {
        out += c;
        continue;
      }
      ReadEscape(out);
    }
    ++pos_;
    return quote == '"';
  }

  void ReadEscape(std::string& out) {
    char e = text_[pos_++];
    switch (e) {
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'v':
        out += '\v';
        return;
      case 'f':
        out += '\f';
        return;
      case 'a':
        out += '\a';
        return;
      case 'b':
        out += '\b';
        return;
      // As in C++, \x takes every hex digit that follows, and the cast keeps only the low byte of
      // the value.
      case 'x': {
        char32_t value = 0;
        while (pos_ < text_.size() && HexValue(text_[pos_]) >= 0) {
          value = value * 16 + HexValue(text_[pos_++]);
        }
        out += static_cast<char>(value);
        return;
      }
      case 'u':
      case 'U': {
        char32_t value = 0;
        for (int n = e == 'u' ? 4 : 8; n > 0 && pos_ < text_.size(); --n) {
          value = value * 16 + HexValue(text_[pos_++]);
        }
        AppendUtf8(out, value);
        return;
      }
      default:
        // An octal escape takes at most three digits in all: \101 gives 65.
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          for (int n = 0; n < 2 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7';
               ++n) {
            value = value * 8 + (text_[pos_++] - '0');
          }
          out += static_cast<char>(value);
          return;
        }
        out += e;  // \\ \" \' \?
    }
  }

  // After a key taker's name: if a call follows, collects the string literals of its
  // first argument, joining adjacent ones as the compiler does ("a" "b" is one key;
  // "a" : "b" are two).
  void ReadFirstArgument(std::vector<FoundKey>& keys) {
    // Whitespace and comments may sit between the name and the parenthesis; anything else there
    // means the name was not called.
    while (pos_ < text_.size() && SkipSpaceAndComments()) {
    }
    if (pos_ >= text_.size() || text_[pos_] != '(') return;
    ++pos_;
    // depth counts brackets opened inside the first argument, so the comma in a nested call such
    // as Pick(a, "x") does not end it. Literals at any depth count as keys.
    int depth = 0;
    // joining stays true only while literals follow one another. Any other token, a character
    // literal included, makes the next literal start a new key.
    bool joining = false;
    while (pos_ < text_.size()) {
      if (SkipSpaceAndComments()) continue;
      char c = text_[pos_];
      bool literal = c == '"' || c == '\'';
      if (IsIdentChar(c)) {
        size_t start = pos_;
        while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'') &&
            IsLiteralPrefix(text_.substr(start, pos_ - start))) {
          pos_ = start;
          literal = true;
        } else {
          joining = false;
          continue;
        }
      }
      if (literal) {
        int line = Line();
        std::string decoded;
        // A character literal such as '"' is no key, but it still has to be read whole, or its
        // quote would open a string.
        if (!ReadLiteral(decoded)) {
          joining = false;
          continue;
        }
        if (joining) {
          // Adjacent literals form one key, which keeps the line of its first part.
          keys.back().key += decoded;
        } else {
          keys.push_back({decoded, line});
        }
        joining = true;
        continue;
      }
      joining = false;
      ++pos_;
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') {
        // The parenthesis that closes the call itself comes at depth 0 and ends the argument, as a
        // comma at depth 0 does below.
        if (depth-- == 0) return;
      }
      if (c == ',' && depth == 0) return;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

std::vector<std::string> Keys(std::string_view code) {
  std::vector<std::string> keys;
  for (const FoundKey& found : KeyScanner(code).Scan()) keys.push_back(found.key);
  return keys;
}

TEST(CatalogueSourceScan, ScannerReadsKeysAsTheCompilerDoes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Keys("int x = 1; // no lookups at all\n"), V{});
  EXPECT_EQ(Keys(R"(LookupMessageUtf8("a\\v[b"))"), V{"a\\v[b"});
  EXPECT_EQ(Keys(R"(LookupMessageUtf8("a\v[b"))"), V{"a\v[b"});
  EXPECT_EQ(Keys(R"(LookupMessageUtf8(flag ? "one" : "two"))"), (V{"one", "two"}));
  EXPECT_EQ(Keys("LookupMessageUtf8(\"first \"\n    \"second\\r\\n\")"), V{"first second\r\n"});
  EXPECT_EQ(Keys(R"(FormatMessage("key %s", "argument", name))"), V{"key %s"});
  EXPECT_EQ(Keys(R"(LookupMessageWide(L"wide"))"), V{"wide"});
  EXPECT_EQ(Keys(R"(LookupMessageUtf8(u8R"x(raw "text")x"))"), V{"raw \"text\""});
  EXPECT_EQ(Keys("LookupMessageUtf8(\"\\xe3\\x81\\x82\\u3042\")"), V{"あ\u3042"});
  EXPECT_EQ(Keys(R"c(/* LookupMessageUtf8("comment") */ s = "LookupMessageUtf8(\"x\")";)c"), V{});
  EXPECT_EQ(Keys("const char* LookupMessageUtf8(const char* key);"), V{});
  EXPECT_EQ(Keys(R"(LookupMessageUtf8(Pick(a, "x")) + LookupMessageCopy(c == '"' ? "q" : "r"))"),
            (V{"x", "q", "r"}));
}

TEST(CatalogueSourceScan, EveryKeyInTheProgramIsARow) {
  std::set<std::string_view> rows;
  for (const Game_MessageRow& row : MessageRows()) rows.insert(row.key);

  const fs::path src = fs::path(PLAYER_SOURCE_DIR) / "src";
  // Walks every .cpp and .h file under src at any depth. A key that is not in the table fails the
  // test with its relative path and line.
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file()) continue;
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    for (const FoundKey& found : KeyScanner(Harness_ReadFileText(path)).Scan()) {
      EXPECT_TRUE(rows.count(found.key) != 0)
          << path.lexically_relative(src).string() << ":" << found.line
          << ": not a catalogue key: \"" << found.key << "\"";
    }
  }
}

}  // namespace
