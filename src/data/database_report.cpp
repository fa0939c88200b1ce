/*
 * Supplies the pieces of database error messages and shows them. The caller's location callback is
 * kept in a function-local static and called on every report; until one is set, the location text
 * is empty. FormatDbMessage fills the placeholders, and ReportDbError hands three lines to the
 * shared data report as an error box.
 */
#include "data/database_report.h"

#include <functional>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/database.h"

namespace {

// A function-local static, so the callback exists on first use whatever the order of static
// initialisation.
std::function<std::string()>& LocationSource() {
  static std::function<std::string()> source;
  return source;
}

}  // namespace

void SetDatabaseLocationSource(std::function<std::string()> source) {
  LocationSource() = std::move(source);
}

std::string DbLocationText() {
  return LocationSource() ? LocationSource()() : std::string();
}

std::string DbLabel(const Game_Database& db) {
  switch (db.dbKind) {
    case kDbKindUser:
      return LookupMessageUtf8("ユーザDB");
    case kDbKindVariable:
      return LookupMessageUtf8("可変DB");
    case kDbKindSystem:
      return LookupMessageUtf8("システムDB");
    default:
      return "Error DB";
  }
}

std::string FormatDbMessage(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Surplus "%s"/"%d" placeholders are dropped and surplus arguments ignored; a "%" before any
    // other character is copied as is.
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'd')) {
      if (next != args.end()) out += *next++;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

void ReportDbError(const std::string& line1, const std::string& line2, const std::string& line3) {
  Game_DataReport report;
  report.kind = Game_DataReport::Kind::ErrorBox;
  report.lines = {line1, line2, line3};
  report.flushSaves = true;
  ReportDataProblem(report);
}
