/*
 * Expands the backslash codes of message and string text. ScanTextCodes finds each code's byte
 * position and number, ExpandPass rewrites the codes from the last to the first, and
 * ExpandTextCodes strips an optional "@" face line, wraps the text and runs one or two passes.
 * Value codes become numbers or texts read from the game variables by ID, and database codes
 * become names or cells of one of three databases. Layout codes become binary tokens: byte 0x01, a
 * length byte, then a token code and its digits; the scanner reads the length byte to step over
 * tokens already made. A pass stops before the text would grow past the expansion's byte bound.
 */
#include "interpreter/text_codes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "catalogue/catalogue.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/expansion_text.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"
#include "presentation/game_picture_list.h"

namespace {

// The scan codes are the numbers the rest of this file switches on: 1 is a doubled backslash,
// 10..52 read values, and 101 and above shape the layout.
struct Spelling {
  std::string_view text;  // what follows the backslash
  int32_t scanCode;
};

// No spelling is a prefix of another, so the first match is the only one.
constexpr std::array kSpellings = {
    Spelling{"\\", 1},      Spelling{"v[", 10},      Spelling{"v1[", 11},  Spelling{"v2[", 12},
    Spelling{"v3[", 13},    Spelling{"v4[", 14},     Spelling{"v5[", 15},  Spelling{"v6[", 16},
    Spelling{"v7[", 17},    Spelling{"v8[", 18},     Spelling{"v9[", 19},  Spelling{"s[", 20},
    Spelling{"self[", 30},  Spelling{"cself[", 31},  Spelling{"sys[", 40}, Spelling{"sysS[", 41},
    Spelling{"udb[", 50},   Spelling{"cdb[", 51},    Spelling{"sdb[", 52}, Spelling{"c[", 101},
    Spelling{"font[", 102}, Spelling{"f[", 103},     Spelling{"m[", 104},  Spelling{"E", 105},
    Spelling{"N", 106},     Spelling{"-[", 107},     Spelling{"r[", 108},  Spelling{">", 112},
    Spelling{"<", 113},     Spelling{"sp[", 114},    Spelling{".", 116},   Spelling{"!", 117},
    Spelling{"^", 120},     Spelling{"space[", 122}, Spelling{"i[", 126},  Spelling{"img[", 127},
    Spelling{"mx[", 130},   Spelling{"my[", 131},    Spelling{"A+", 132},  Spelling{"A-", 133},
    Spelling{"ax[", 135},   Spelling{"ay[", 136},    Spelling{"iS[", 137}, Spelling{"cE[", 141},
    Spelling{"imgS[", 142}, Spelling{"wE[", 143},    Spelling{"cS[", 144}, Spelling{"isize[", 145},
    Spelling{"bx[", 146},   Spelling{"f+[", 147},    Spelling{"sh+", 148}, Spelling{"sh-", 149},
    Spelling{"pic[", 150},
};

// Holds each spelling's first character and no other, so a backslash followed by any other byte is
// reported as code 2 without searching the table.
constexpr std::string_view kCodeStarts = "!-.<>AEN\\^abcfimprsuvw";

// Codes 10..52 are replaced by a value: variables, strings, system values and the three databases.
// Only these are kept by a scan with valuesOnly set.
bool IsValueCode(int32_t code) {
  return code >= 10 && code <= 52;
}

// The bytes a code takes from its backslash: its spelling plus one, so "\v[" gives 3 and its
// number starts right after. An unknown code gives 1.
std::size_t SpellingLength(int32_t code) {
  for (const Spelling& s : kSpellings)
    if (s.scanCode == code) return s.text.size() + 1;
  return 1;
}

// A stray continuation byte or an invalid lead byte counts as one byte, so the scan always
// advances.
std::size_t Utf8Length(unsigned char byte) {
  if (byte < 0x80) return 1;
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  return 1;
}

// atoi over a view: blanks, a sign, digits; saturates instead of overflowing.
int32_t ReadInt(std::string_view text, std::size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                               text[pos] == '\r' || text[pos] == '\v' || text[pos] == '\f'))
    ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // The cap at 2^32 keeps long digit runs from overflowing; "-99999999999" stops at -4294967296,
    // and the final clamp gives INT32_MIN.
    value = std::min<int64_t>(value * 10 + (text[pos++] - '0'), int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The key is looked up in the message catalogue, and the report carries the running event's
// location.
void Report(const char* key) {
  ReportError(LookupMessageUtf8(key), FormatEventLocation(), "");
}

// The catalogue key reported when a bracketed code has no "]"; nullptr means nothing is reported.
// \v1..\v9 share one key, as do the three database codes, and \i shares one with \iS.
const char* MissingBracketKey(int32_t code) {
  switch (code) {
    case 10:
      return "エラー：\\v[の「]」が見つかりません";
    case 20:
      return "エラー：\\sの「]」が見つかりません";
    case 30:
      return "エラー：\\selfの「]」が見つかりません";
    case 31:
      return "エラー：\\cselfの「]」が見つかりません";
    case 40:
      return "エラー：\\sysの「]」が見つかりません";
    case 41:
      return "エラー：\\sysSの「]」が見つかりません";
    case 50:
    case 51:
    case 52:
      return "エラー：\\\?dbの「]」が見つかりません";
    case 101:
      return "エラー：\\cの「]」が見つかりません";
    case 102:
      return "エラー：\\fontの「]」が見つかりません";
    case 103:
      return "エラー：\\fの「]」が見つかりません";
    case 104:
      return "エラー：\\mの「]」が見つかりません";
    case 107:
      return "エラー：\\-の「]」が見つかりません";
    case 114:
      return "エラー：\\spの「]」が見つかりません";
    case 122:
      return "エラー：\\spaceの「]」が見つかりません";
    case 126:
    case 137:
      return "エラー：\\iの「]」が見つかりません";
    case 130:
      return "エラー：\\mxの「]」が見つかりません";
    case 131:
      return "エラー：\\myの「]」が見つかりません";
    case 135:
      return "エラー：\\axの「]」が見つかりません";
    case 136:
      return "エラー：\\ayの「]」が見つかりません";
    case 143:
      return "エラー：\\wE[の「]」が見つかりません";
    case 141:
      return "エラー：\\cE[の「]」が見つかりません";
    case 144:
      return "エラー：\\cS[の「]」が見つかりません";
    case 145:
      return "エラー：\\isize[の「]」が見つかりません";
    case 146:
      return "エラー：\\bx[の「]」が見つかりません";
    case 147:
      return "エラー：\\f+[の「]」が見つかりません";
    case 150:
      return "エラー：\\pic[の「]」が見つかりません";
    default:
      return (code >= 11 && code <= 19) ? "エラー：\\v\?の「]」が見つかりません" : nullptr;
  }
}

// Codes whose spelling ends in "[". A pass reads their argument up to "]", except for 108, 127 and
// 142, where only the spelling is replaced.
bool HasBracket(int32_t code) {
  if (IsValueCode(code) || code == 150) return true;
  switch (code) {
    case 101:
    case 102:
    case 103:
    case 104:
    case 107:
    case 108:
    case 114:
    case 122:
    case 126:
    case 127:
    case 130:
    case 131:
    case 135:
    case 136:
    case 137:
    case 141:
    case 142:
    case 143:
    case 144:
    case 145:
    case 146:
    case 147:
      return true;
    default:
      return false;
  }
}

// The length byte 2 counts the bytes after the 0x01: itself and the token code.
std::string SimpleToken(int32_t code) {
  return std::string{'\x01', '\x02', char(code)};
}

// The length byte counts itself, the code, the digits and the optional closing 0x01, and the
// scanner skips that many bytes. Two digits with a closing byte give 2+2+1 = 5, so the token is
// six bytes in all.
std::string DigitToken(int32_t code, int32_t value, int digits, bool closing) {
  std::string token{'\x01', char(2 + digits + (closing ? 1 : 0)), char(code)};
  AppendTokenDigits(token, value, digits);
  if (closing) token.push_back('\x01');
  return token;
}

// The token for a layout code whose number is `n`.
std::string LayoutToken(int32_t code, int32_t n) {
  // Offset codes carry n + 5000 clamped to 0..10000, so n = -20 is stored as 4980 and anything
  // below -5000 as 0.
  auto offset = [&](int32_t c) {
    return DigitToken(c, int32_t(std::clamp<int64_t>(int64_t{n} + 5000, 0, 10000)), 2, true);
  };
  switch (code) {
    case 101:
      // Values above 9999 are reported, but a token is still made with 9999.
      if (n > 9999) {
        ReportError(LookupMessageUtf8("エラー：\\cの[]内は9999以下までしか受け付けません"),
                    FormatMessage("指定色 > %d", n), FormatEventLocation());
      }
      return DigitToken(2, std::clamp(n, 0, 9999), 3, true);
    case 102:
      if (n < 0 || n > 3) {
        ReportError(LookupMessageUtf8("エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "",
                    "");
      }
      // Clamped so the byte never becomes 0 or 1 nor wraps; the renderer clamps anyway.
      return DigitToken(17, std::clamp(n, 0, 3), 1, true);
    case 103:
      return DigitToken(3, std::clamp(n, 2, 999), 2, true);
    case 104:
      return DigitToken(4, std::clamp(n, 1, std::max(1, G().ScreenWidth)), 2, true);
    case 107: {
      // The range is reported only in test play; the token always holds the clamped value.
      if ((n < -100 || n > 100) && G().TestPlayMode) {
        ReportError(LookupMessageUtf8("エラー：\\-の数値が-100～100の範囲を超えています"),
                    IntToText(n), FormatEventLocation());
      }
      // A single argument byte of n + 120, so -100..100 becomes 20..220.
      return std::string{'\x01', '\x03', '\x07', char(std::clamp(n, -100, 100) + 120)};
    }
    case 114:
      // Zero or a negative value gives 65535; anything above 60000 is cut to 60000.
      return DigitToken(12, n <= 0 ? 65535 : std::min(n, 60000), 3, true);
    case 122:
      // n + 1000 is clamped to 0..2000, in two digits and without a closing byte.
      return DigitToken(18, int32_t(std::clamp<int64_t>(int64_t{n} + 1000, 0, 2000)), 2, false);
    case 126:
      return DigitToken(22, std::clamp(n, 0, 9999), 3, false);
    case 130:
      return offset(24);
    case 131:
      return offset(25);
    case 135:
      return offset(29);
    case 136:
      return offset(30);
    case 137:
      return DigitToken(31, std::clamp(n, 0, 9999), 3, false);
    case 141:
      // -1 and above are shifted up by one, so -1 is stored as 0 and 9999 as 10000.
      return DigitToken(33, std::clamp(n, -1, 9999) + 1, 3, false);
    case 143:
      return DigitToken(35, std::clamp(n, 1, 5), 2, true);
    case 144:
      return DigitToken(36, std::clamp(n, -1, 9999) + 1, 3, false);
    case 145:
      return DigitToken(37, std::clamp(n, 0, 999), 3, false);
    case 146:
      return offset(38);
    case 147:
      return offset(39);
    default:
      return {};
  }
}

// Maps a scan code to its token. Codes 1 and 2 (a doubled backslash, and a backslash before a byte
// that starts no code) both become token 1. Any code not listed gives the empty string, which
// deletes the code.
std::string ArglessToken(int32_t code) {
  switch (code) {
    case 1:
    case 2:
      return SimpleToken(1);
    case 105:
      return SimpleToken(5);
    case 106:
      return SimpleToken(6);
    case 108:
      return SimpleToken(9);
    case 112:
      return SimpleToken(32);
    case 113:
      return SimpleToken(11);
    case 116:
      return SimpleToken(14);
    case 117:
      return SimpleToken(15);
    case 120:
      return SimpleToken(16);
    case 123:
      return SimpleToken(19);
    case 124:
      return SimpleToken(20);
    case 125:
      return SimpleToken(21);
    case 127:
      return SimpleToken(23);
    case 132:
      return SimpleToken(26);
    case 133:
      return SimpleToken(27);
    case 142:
      return SimpleToken(34);
    case 148:
      return SimpleToken(40);
    case 149:
      return SimpleToken(41);
    default:
      return {};
  }
}

// Codes 50 and 51 pick their own databases; every other code, 52 included, reads SystemDatabase.
Game_Database& DatabaseOf(int32_t code) {
  if (code == 50) return G().UserDatabase;
  if (code == 51) return G().VariableDatabase;
  return G().SystemDatabase;
}

// Value of a database code whose arguments stand in text[open, close). Sets `textual` when
// the value is a text of the database (a string cell or a name).
std::string DatabaseValue(int32_t code, std::string_view text, std::size_t open, std::size_t close,
                          bool& textual) {
  std::array<int32_t, 3> args{};
  int count = 0;
  std::size_t pos = open;
  // Reads up to three colon-separated numbers. A colon at or past the "]" ends the list, so "[4]"
  // gives one argument even when a later colon exists.
  while (count < 3) {
    args[count++] = ReadInt(text, pos);
    std::size_t colon = text.find(':', pos);
    if (colon == std::string_view::npos || colon >= close) break;
    pos = colon + 1;
  }
  Game_Database& db = DatabaseOf(code);
  // One argument names a type and two name a data entry; three address a cell.
  if (count == 1) {
    textual = true;
    return db.GetTypeName(args[0]);
  }
  if (count == 2) {
    textual = true;
    return db.GetDataName(args[0], args[1]);
  }
  const int64_t base = code == 50 ? 1000 : code == 51 ? 1100 : 1300;
  const int64_t id64 = (base + args[0]) * 1000000 + int64_t{args[1]} * 100 + args[2];
  const int32_t id = int32_t(std::clamp<int64_t>(id64, INT32_MIN, INT32_MAX));
  std::string cell = G().GameVariables.GetString(id);
  // A "<<ERROR>>" result from GetString means the cell holds no text, so its number is read
  // instead and the result is not marked as text.
  if (cell != "<<ERROR>>") {
    textual = true;
    return cell;
  }
  return IntToText(G().GameVariables.GetNumber(id));
}

std::string ValueText(int32_t code, int32_t n, const Game_TextExpansion& o) {
  Game_Variables& vars = G().GameVariables;
  auto number = [&](int64_t id, int32_t selfMap = -1) {
    return IntToText(
        vars.GetNumber(int32_t(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX)), nullptr, selfMap));
  };
  auto text = [&](int64_t id) {
    return vars.GetString(int32_t(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX)));
  };
  // \v[n] reads ID 2000000+n, and \v3[5] reads 2300005. IDs are formed in 64 bits and clamped, so
  // a large n cannot wrap.
  if (code == 10) return number(2000000LL + n);
  if (code >= 11 && code <= 19) return number(2000000LL + (code - 10) * 100000LL + n);
  // \s[n] reads the string variable 3000000+n.
  if (code == 20) return text(3000000LL + n);
  // Without a map event there is no self variable: 0, as a command's read gives.
  if (code == 30) {
    return o.eventId < 0 ? std::string("0")
                         : number(1000000LL + int64_t{o.eventId} * 10 + n, o.mapId);
  }
  // Common-event self slots 5..9 are read as strings and the others as numbers. The ID is 15000000
  // + common event * 100 + n.
  if (code == 31) {
    const int64_t id = 15000000LL + int64_t{o.commonEventId} * 100 + n;
    return (n >= 5 && n <= 9) ? text(id) : number(id);
  }
  // IDs 9000000+n and 9900000+n are the system variables and system strings.
  if (code == 40) return number(9000000LL + n);
  if (code == 41) return text(9900000LL + n);
  return {};
}

// Where the number after a code's "[" ends: its blanks, sign and digits, which ReadInt
// takes even past a missing "]".
std::size_t NumberEnd(const Game_ExpansionText& text, std::size_t pos) {
  // at() gives '\0' past the end, so the sign test below needs no bound check.
  const auto at = [&](std::size_t i) { return i < text.size() ? text.at(i) : '\0'; };
  while (pos < text.size() &&
         std::string_view(" \t\n\r\v\f").find(at(pos)) != std::string_view::npos) {
    ++pos;
  }
  // Follows ReadInt's grammar, so the slice taken in ExpandPass holds every byte ReadInt will
  // read.
  if (at(pos) == '+' || at(pos) == '-') ++pos;
  while (pos < text.size() && at(pos) >= '0' && at(pos) <= '9') ++pos;
  return pos;
}

// One pass; returns whether a database code was replaced by a text. The codes are replaced
// from the last to the first, so a code inside another's brackets is expanded first. A
// replacement that would make the text longer than the expansion's bound sets `stopped`
// and ends the pass, the codes before it left as they stand.
bool ExpandPass(std::string& whole, const Game_TextExpansion& o, bool& stopped) {
  const Game_TextCodeScan scan = ScanTextCodes(whole, o.valuesOnly);
  if (scan.codes.empty()) return false;
  // whole is moved out here and handed back by Take at the end. The early return above leaves it
  // untouched.
  Game_ExpansionText expanding(std::move(whole));
  bool databaseText = false;
  const auto put = [&](std::size_t from, std::size_t count, std::string_view with) {
    // Counts only the bytes actually present from `from` on, so a span running past the end is not
    // counted as shrinking the text.
    const std::size_t removed =
        std::min(count, expanding.size() - std::min(from, expanding.size()));
    // Only growth is checked; a replacement no longer than what it removes is always made.
    if (with.size() > removed && expanding.size() - removed + with.size() > o.maxBytes) {
      stopped = true;
      return;
    }
    expanding.Replace(from, count, with);
  };
  // Working from the last position down keeps every earlier position valid, since a replacement
  // shifts only the bytes after it.
  for (std::size_t k = scan.codes.size(); k-- > 0 && !stopped;) {
    const std::size_t p = scan.positions[k];
    const int32_t code = scan.codes[k];
    // Code 100 is a carriage return, which is deleted.
    if (code == 100) {
      put(p, 1, {});
      continue;
    }
    // "<L>", "<C>" and "<R>" are three bytes each.
    if (code == 123 || code == 124 || code == 125) {
      put(p, 3, ArglessToken(code));
      continue;
    }
    // A doubled backslash spans two bytes. A lone backslash (code 2) spans only itself, so the
    // byte after it stays as text.
    if (code == 1) {
      put(p, 2, ArglessToken(1));
      continue;
    }
    if (code == 2) {
      put(p, 1, ArglessToken(2));
      continue;
    }
    if (!HasBracket(code)) {
      put(p, SpellingLength(code), ArglessToken(code));
      continue;
    }
    const std::size_t openAt = p + SpellingLength(code);  // just after "["
    // These codes keep their bracketed argument in the text; only the spelling up to "[" becomes a
    // token.
    if (code == 108 || code == 127 || code == 142) {
      put(p, openAt - p, ArglessToken(code));
      continue;
    }
    std::size_t closeAt = expanding.find(']', p);
    if (closeAt == std::string::npos) {
      if (const char* key = MissingBracketKey(code)) Report(key);
      // A database code without "]" is left as written. Any other code is replaced over two bytes:
      // its backslash and the byte after it.
      if (code >= 50 && code <= 52) continue;
      closeAt = p + 1;
    }
    // What the code reads, from its backslash: up to its "]", and its number even where
    // that runs past a missing "]". Positions below are within this piece.
    const std::string text =
        expanding.Slice(p, std::max(closeAt + 1, NumberEnd(expanding, openAt)));
    const std::size_t open = openAt - p;
    const std::size_t close = closeAt - p;
    std::string replacement;
    if (code >= 50 && code <= 52) {
      bool textual = false;
      replacement = DatabaseValue(code, text, open, close, textual);
      // Any textual database value makes the pass return true, which asks for a second pass over
      // the inserted text.
      databaseText = databaseText || textual;
    } else if (code == 150) {
      // \pic[n] is replaced by the text of picture n.
      replacement = GetPictureText(ReadInt(text, open));
    } else {
      const int32_t n = ReadInt(text, open);
      replacement = IsValueCode(code) ? ValueText(code, n, o) : LayoutToken(code, n);
    }
    put(p, closeAt + 1 - p, replacement);
  }
  whole = expanding.Take();
  return databaseText;
}

}  // namespace

// Writes `count` base-64 digits, the most significant first, each offset by 14. For example, 1000
// in two digits is 15 and 40, written as bytes 29 and 54.
void AppendTokenDigits(std::string& out, int32_t value, int count) {
  for (int d = count - 1; d >= 0; --d) out.push_back(char(((value >> (6 * d)) & 63) + 14));
  // A value above the digits' range keeps its high part in the first digit.
  if (count > 0 && value >= (1 << (6 * count)))
    out[out.size() - count] = char((value >> (6 * (count - 1))) + 14);
}

Game_TextCodeScan ScanTextCodes(std::string_view text, bool valuesOnly) {
  Game_TextCodeScan scan;
  auto add = [&](std::size_t pos, int32_t code) {
    if (valuesOnly && !IsValueCode(code)) return;
    scan.positions.push_back(pos);
    scan.codes.push_back(code);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The length byte counts the bytes after the 0x01, so the skip is length + 1, at least one
    // byte and at most the rest of the text.
    if (c == 0x01) {
      // A token; a truncated one ends the scan at the text's end.
      const std::size_t length = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      i += std::max<std::size_t>(1, std::min(length + 1, text.size() - i));
      continue;
    }
    // A carriage return is reported as code 100 so that the pass can delete it.
    if (c == 13) {
      add(i, 100);
      ++i;
      continue;
    }
    if (c == '<') {
      const std::string_view next = text.substr(i + 1, 2);
      const int32_t code = next == "C>" ? 124 : next == "L>" ? 123 : next == "R>" ? 125 : 0;
      if (code) {
        add(i, code);
        i += 3;
      } else {
        ++i;
      }
      continue;
    }
    if (c == '\\') {
      const std::string_view rest = text.substr(i + 1);
      if (rest.empty()) {
        ++i;
        continue;
      }
      if (kCodeStarts.find(rest[0]) == std::string_view::npos) {
        add(i, 2);
        ++i;
        continue;
      }
      int32_t found = 0;
      for (const Spelling& s : kSpellings)
        if (rest.starts_with(s.text)) {
          found = s.scanCode;
          break;
        }
      // A doubled backslash is one code and both bytes are skipped, so the second backslash cannot
      // start a code.
      if (found == 1) {
        add(i, 1);
        i += 2;
        continue;
      }
      // A backslash with no matching spelling, such as "\b" without "x[", adds nothing and stays
      // in the text. The scan goes on one byte later, so the code's own letters are scanned as
      // text.
      if (found) add(i, found);
      ++i;
      continue;
    }
    // Steps over a whole UTF-8 sequence, cut short at the text's end.
    i += std::min(Utf8Length(c), text.size() - i);
  }
  return scan;
}

std::string ExpandTextCodes(std::string text, const Game_TextExpansion& o) {
  // A leading "@number" line sets the message face: the number goes to ID 9000000 (system variable
  // 0) and the line is removed. An "@" text with no newline is cleared entirely.
  if (o.faceLine && !text.empty() && text[0] == '@') {
    const std::size_t p = text.find('\n');
    if (p == std::string::npos) {
      text.clear();
    } else {
      int32_t face = 0;
      // The number is read only when the line is at most 10 bytes long. A longer line is reported
      // and sets the face to 0.
      if (p <= 10) {
        face = ReadInt(std::string_view(text).substr(0, p), 1);
      } else {
        ReportError(LookupMessageUtf8("＠後に数字だけでなく、文字が入っている可能性があります"), "",
                    "");
      }
      G().GameVariables.SetNumber(9000000, face);
      text.erase(0, p + 1);
    }
  }
  // The prefix and suffix are added before expansion, so any codes in them are expanded too.
  if (o.wrap) text = o.prefix + text + o.suffix;
  bool stopped = false;
  // A second pass runs only when the first inserted database text, which may hold codes of its
  // own. Codes that a second pass inserts stay as written.
  if (ExpandPass(text, o, stopped) && !stopped) ExpandPass(text, o, stopped);
  if (stopped) Report("エラー：文字列が長すぎるため、制御文字の展開を途中で打ち切りました");
  return text;
}
