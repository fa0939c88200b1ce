/*
 * Produces the two views of the debug log: the shown tail, and the text the save writes. Both
 * restore the literal-backslash tokens, but only the file text drops CRs that stand just before an
 * LF.
 */
#include "testplay/debug_log.h"

#include "data/file_utils.h"
#include "game_globals.h"
#include "interpreter/text_escapes.h"

std::string_view DebugLogTail(std::string_view log) {
  return log.size() <= kDebugLogShownBytes ? log : log.substr(log.size() - kDebugLogShownBytes);
}

std::string DebugLogShownText(std::string_view log) {
  return RestoreBackslashes(std::string(DebugLogTail(log)));
}

std::string DebugLogFileText(std::string_view log) {
  std::string out;
  out.reserve(log.size());
  size_t crs = 0;  // CRs seen but not yet written: they go only if no LF follows them
  for (char ch : log) {
    if (ch == '\r') {
      ++crs;
      continue;
    }
    // Example: "a\r\r\nb" gives "a\nb", while "a\rb" keeps its CR because no LF follows it.
    if (ch != '\n') out.append(crs, '\r');
    crs = 0;
    out += ch;
  }
  out.append(crs, '\r');
  return RestoreBackslashes(std::move(out));
}

bool SaveDebugLogFile() {
  const Game_Globals& g = G();
  return WriteTextFile(DebugLogFileText(g.DebugLogText), g.ProgramFolder + "DebugLog.txt");
}
