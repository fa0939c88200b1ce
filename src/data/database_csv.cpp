/*
 * Writes the rows of one database type as CSV text and reads such text back into cells.
 * FormatDbCsv builds the whole text through GetNumber and GetString, and ExportDbCsv hands it to
 * the file layer in one write. ImportCsv reads a file whole and passes it to ParseCsv, which picks
 * the text encoding, skips the header line and runs one CsvScan over the rest. CsvScan is a
 * byte-level state machine. It stores each finished field through SetNumber or SetString when
 * store is set, and otherwise only counts rows.
 */
#include "data/database_csv.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/database_report.h"
#include "data/text_convert.h"
#include "data/text_utils.h"
#include "platform/file.h"
#include "platform/file_write.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// BeforeField: nothing of the field seen yet. Quoted: inside double quotes. Unquoted: plain bytes.
// AfterQuote: the closing quote was seen, and bytes up to the next comma or line feed are dropped.
enum class State { BeforeField, Quoted, Unquoted, AfterQuote };

// One pass over the rows of a CSV text; see Game_Database::ParseCsv.
class CsvScan {
 public:
  CsvScan(Game_Database& db, int32_t type, int32_t firstData, int32_t maxRows, bool store,
          bool utf8)
      : db_(db),
        type_(type),
        firstData_(firstData),
        maxRows_(maxRows),
        store_(store),
        utf8_(utf8),
        row_(firstData) {
    // classes_ holds kind / 1000 for each item, and Store writes only classes 1 and 2. An unknown
    // type leaves it empty, so nothing is stored, but rows are still counted.
    if (type >= 0 && type < db.TypeCount()) {
      for (int32_t kind : db.typeData[static_cast<size_t>(type)].itemKinds)
        classes_.push_back(kind / 1000);
    }
  }

  // Scans from `i` to the first NUL or the end; the number of rows seen.
  int32_t Run(std::string_view text, size_t i) {
    while (i < text.size() && text[i] != '\0') {
      const char c = text[i];
      // A text token is passed on whole as plain bytes, so a quote, comma or line feed inside it
      // has no effect on the fields.
      if (c == '\x01') {
        const size_t n = TextTokenSize(text, i);
        Plain(text.substr(i, n));
        i += n;
        continue;
      }
      ++i;
      switch (c) {
        case '"':
          if (state_ == State::BeforeField) {
            state_ = State::Quoted;
          } else if (state_ == State::Quoted) {
            // A doubled quote inside a quoted field appends one quote: "a""b" gives a"b.
            if (i < text.size() && text[i] == '"') {
              Append("\"");
              ++i;
            } else {
              // The closing quote stores the field at once, so the comma that follows only moves
              // field_ on.
              Store();
              state_ = State::AfterQuote;
            }
          }
          break;
        case ',':
          if (state_ == State::Quoted) {
            Append(",");
          } else {
            if (state_ == State::BeforeField || state_ == State::Unquoted) Store();
            ++field_;
            state_ = State::BeforeField;
          }
          break;
        case '\n':
          if (state_ == State::Quoted) {
            Append("\r\n");
            break;
          }
          if (state_ == State::Unquoted) Store();
          // Once maxRows rows have ended, the scan stops and returns the count of ended rows.
          if (EndRow()) return Done();
          break;
        // Every CR is dropped, inside quotes too. A line break in a quoted field is rebuilt as CR
        // LF from its LF alone.
        case '\r':
          break;
        default:
          Plain(std::string_view(&text[i - 1], 1));
          break;
      }
    }
    // The end of the text: a line without its line break still counts; a field left open
    // is not stored.
    int64_t seen = row_ - firstData_ + 1;
    // Example: with firstData 10 and two rows ended, row_ is 12 and seen is 3. If the text ends
    // right after the second line feed, the last row is empty and seen drops to 2.
    if (state_ == State::BeforeField && field_ == 0) --seen;
    return static_cast<int32_t>(std::clamp<int64_t>(seen, 0, INT32_MAX));
  }

 private:
  void Plain(std::string_view bytes) {
    if (state_ == State::BeforeField) {
      // The counting pass only follows the structure: the field stays "before" until a
      // quote, a comma or a line feed.
      if (!store_) return;
      state_ = State::Unquoted;
    }
    // Bytes between a closing quote and the next separator are dropped: "ab"cd, stores ab.
    if (state_ == State::AfterQuote) return;
    Append(bytes);
  }
  void Append(std::string_view bytes) {
    if (store_) field_text_.append(bytes);
  }
  void Store() {
    // Rows are not created here. For a row past the type's rows, SetNumber or SetString finds no
    // cell, and the value is dropped.
    if (store_ && field_ >= 0 && static_cast<size_t>(field_) < classes_.size() &&
        row_ <= INT32_MAX) {
      const int32_t row = static_cast<int32_t>(row_);
      if (classes_[static_cast<size_t>(field_)] == 1) {
        db_.SetNumber(type_, row, field_, ParseLeadingInt(field_text_));
      } else if (classes_[static_cast<size_t>(field_)] == 2) {
        db_.SetString(type_, row, field_,
                      utf8_ ? field_text_ : CodePageToUtf8(field_text_, GameCodePageName()));
      }
    }
    field_text_.clear();
  }
  // True when the rows asked for are done.
  bool EndRow() {
    ++row_;
    ++done_;
    field_text_.clear();
    if (done_ >= maxRows_) return true;
    field_ = 0;
    state_ = State::BeforeField;
    return false;
  }
  int32_t Done() const { return static_cast<int32_t>(std::min<int64_t>(done_, INT32_MAX)); }

  Game_Database& db_;
  int32_t type_;
  int64_t firstData_;
  int64_t maxRows_;
  bool store_;
  bool utf8_;
  std::vector<int32_t> classes_;
  State state_ = State::BeforeField;
  int32_t field_ = 0;
  int64_t row_;
  int64_t done_ = 0;
  std::string field_text_;
};

}  // namespace

void FormatDbCsv(Game_Database& db, std::string& out, int32_t type, int32_t firstData,
                 int32_t count) {
  out += kByteOrderMark;
  const int32_t items = db.GetItemCount(type);
  std::vector<int32_t> classes;
  for (int32_t i = 0; i < items; ++i) {
    const Game_DbType* def =
        type >= 0 && static_cast<size_t>(type) < db.types.size() ? &db.types[type] : nullptr;
    const std::string* name =
        def && static_cast<size_t>(i) < def->itemNames.size() ? &def->itemNames[i] : nullptr;
    out += '"';
    if (name) out += *name;
    out += "\",";
    // Items whose class is neither 1 nor 2 get a header name but write nothing in the rows.
    classes.push_back(db.GetItemKind(type, i) / 1000);
  }
  out += "\r\n";
  // The bound is counted in int64_t, so firstData + count near INT32_MAX does not overflow.
  for (int64_t r = firstData; r < int64_t{firstData} + count; ++r) {
    const int32_t row = static_cast<int32_t>(r);
    for (int32_t i = 0; i < items; ++i) {
      if (classes[static_cast<size_t>(i)] == 1) {
        out += std::to_string(db.GetNumber(type, row, i));
        out += ',';
      } else if (classes[static_cast<size_t>(i)] == 2) {
        out += '"';
        out += db.GetString(type, row, i);
        out += "\",";
      }
    }
    out += "\r\n";
  }
}

bool ExportDbCsv(Game_Database& db, std::string_view path, int32_t type, int32_t firstData,
                 int32_t count) {
  std::string text;
  FormatDbCsv(db, text, type, firstData, count);
  return File_WriteAtomic(path, text);
}

int32_t Game_Database::ParseCsv(std::string_view text, int32_t type, int32_t firstData,
                                int32_t maxRows, bool store) {
  bool utf8 = text.starts_with(kByteOrderMark);
  size_t at = utf8 ? kByteOrderMark.size() : 0;
  if (!utf8) utf8 = IsValidUtf8(text);
  // The header line is skipped; a text without a line feed holds nothing else.
  const size_t headerEnd = text.find('\n', at);
  // A text with no line feed after the mark returns 1 without scanning, even when maxRows is 0.
  if (headerEnd == std::string_view::npos) return 1;
  // The scan itself never stops before a row ends, so a limit below 1 is answered here.
  if (maxRows <= 0) return 0;
  return CsvScan(*this, type, firstData, maxRows, store, utf8).Run(text, headerEnd + 1);
}

int32_t Game_Database::ImportCsv(std::string_view path, int32_t type, int32_t firstData,
                                 int32_t maxRows, bool store) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read is reported, and 0 is returned.
  if (!File_ReadAll(path, bytes, kMaxDataFileBytes)) {
    ReportDbError(LookupMessageUtf8("読み込みエラー"),
                  FormatDbMessage(LookupMessageUtf8("データファイル %s がありません"), {path}),
                  DbLocationText());
    return 0;
  }
  // The view points into bytes, which lives until ParseCsv returns.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return ParseCsv(text, type, firstData, maxRows, store);
}
