/*
 * Shows the error boxes of the variable store. Each report builds three lines and hands them to
 * ReportError. Fixed texts are looked up by their source string, and IDs, values or set sizes are
 * formatted into them. The running command's location from FormatEventLocation is one of the three
 * lines; it comes second in most reports and first in ReportSetTooSmall.
 */
#include "interpreter/variable_errors.h"

#include <string>

#include "interpreter/event_location.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"
#include "interpreter/variable_ids.h"

namespace {

std::string DecimalText(int32_t value) {
  return std::to_string(value);
}

// Only the exact variable and user bases are matched, so any other base, the system one or not,
// gets the system text.
const char* DatabaseLabel(int32_t base, const char* variableText, const char* userText,
                          const char* systemText) {
  if (base == varid::kVariableDb) return variableText;
  if (base == varid::kUserDb) return userText;
  return systemText;
}

}  // namespace

void ReportOldCommonSelfRead() {
  ReportError(
      LookupMessageUtf8("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
      FormatEventLocation(), "");
}

void ReportOldCommonSelfWrite() {
  ReportError(
      LookupMessageUtf8("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"),
      FormatEventLocation(), "");
}

void ReportStringReadAsNumber(int32_t id) {
  ReportError(FormatMessage("「変数」呼び出し時の呼び出しIDが不適切です => ID %d", id),
              FormatEventLocation(), "");
}

void ReportNumberIntoCommonSelfString(int32_t id) {
  ReportError(LookupMessageUtf8("整数をコモンセルフの文字列域に代入しようとしました"),
              FormatEventLocation(), DecimalText(id));
}

// Unlike the number case above, the target ID is formatted into a label here rather than shown
// bare as the third line.
void ReportTextIntoCommonSelfNumber(int32_t id) {
  ReportError(LookupMessageUtf8("文字列をコモンセルフの整数域に代入しようとしました"),
              FormatEventLocation(), FormatMessage("格納先 %d", id));
}

// `slot` counts from zero, so the size asked for is slot + 1: a write to slot 99 of set 0 asks for
// 100 normal variables. Set 0 has its own wording, without a set number.
void ReportSetTooSmall(int32_t id, int32_t set, int32_t slot) {
  std::string line2 = set == 0 ? FormatMessage(
                                     "エラー：以下の変数の保存領域が確保されていません、通常変数の"
                                     "サイズを%d個に増やしてください",
                                     slot + 1)
                               : FormatMessage(
                                     "エラー：以下の変数の保存領域が確保されていません、予備変数%"
                                     "dのサイズを%d個に増やしてください",
                                     set, slot + 1);
  // The location leads here, ahead of the message, while the other reports put the message first.
  ReportError(FormatEventLocation(), line2, DecimalText(id));
}

void ReportNumberIntoDatabaseText(int32_t id, int32_t base) {
  ReportError(LookupMessageUtf8(DatabaseLabel(
                  base, "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
                  "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
                  "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました")),
              FormatEventLocation(), FormatMessage("格納先 %d", id));
}

void ReportTextIntoDatabaseNumber(int32_t id, int32_t base) {
  ReportError(LookupMessageUtf8(DatabaseLabel(
                  base, "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
                  "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
                  "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました")),
              FormatEventLocation(), FormatMessage("格納先 %d", id));
}

void ReportUnwritableNumber(int32_t id, int32_t value) {
  ReportError(FormatMessage("格納先 %d 代入値 %d  変数処理:エラー、代入できません", id, value),
              FormatEventLocation(), "");
}

void ReportTextIntoNumber(int32_t id, std::string_view text) {
  // Copied into a std::string so that c_str gives a null-terminated buffer for %s; a string_view
  // need not end in a null byte.
  std::string value(text);
  ReportError(
      FormatMessage("格納先 %d 代入値「%s」  "
                    "文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
                    id, value.c_str()),
      FormatEventLocation(), "");
}
