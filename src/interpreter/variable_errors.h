// The error boxes of the variable store, with their exact texts. Each shows three lines
// (pending saves written first); the location is that of the running event command.
#pragma once

#include <cstdint>
#include <string_view>

void ReportOldCommonSelfRead();
void ReportOldCommonSelfWrite();
void ReportStringReadAsNumber(int32_t id);
void ReportNumberIntoCommonSelfString(int32_t id);
void ReportTextIntoCommonSelfNumber(int32_t id);
// A write past the end of a variable set: the normal variables (set 0) or spare set s.
void ReportSetTooSmall(int32_t id, int32_t set, int32_t slot);
// Database kinds by ID base: user 1.0e9, variable 1.1e9, system 1.3e9.
void ReportNumberIntoDatabaseText(int32_t id, int32_t base);
void ReportTextIntoDatabaseNumber(int32_t id, int32_t base);
void ReportUnwritableNumber(int32_t id, int32_t value);
void ReportTextIntoNumber(int32_t id, std::string_view text);
