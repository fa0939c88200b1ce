// The message catalogue: every text the program shows or logs is looked up by its
// Japanese text; the result is the text in the interface language (DataSettings().UiLanguage:
// 0 Japanese, the key itself; 1 English; any other value finds nothing).
//
// Keys are written at the call as literals, exactly as the table holds them: line
// breaks, full- and half-width forms, ideographic and trailing spaces all count, and a
// backslash of the text is written "\\". Formats that take 64-bit values use "%lld".
//
// All three lookups may be called from any thread. A result of LookupMessageUtf8 lives
// in a ring slot that any thread's later lookups may reuse, so a thread other than the
// game thread (the download worker) uses LookupMessageCopy.
#pragma once

#include <string>

// The text for `key` in the interface language, or "<ERROR STRING>" when no row holds the
// key (or the key is null). A found text is a copy in the next of 30 ring slots and stays
// valid, unchanged by later language switches, through the next 29 found lookups; a miss
// uses no slot. The caller never frees it.
const char* LookupMessageUtf8(const char* key);

// True when `text`, a result of LookupMessageUtf8, is its "<ERROR STRING>" for a key that no
// row holds in the current language. Known by its address, so a found text never counts.
bool IsMissingMessage(const char* text);

// The same rows as wide texts, for callers that need wide text. The result points to
// static data and stays valid for the whole run; "<ERROR STRING>" for a missing key.
// Its table follows the language on its own calls, independently of the UTF-8 one.
const wchar_t* LookupMessageWide(const wchar_t* key);

// The text for `key` as LookupMessageUtf8 gives it, returned as the caller's own string;
// uses no ring slot. For the download worker thread.
std::string LookupMessageCopy(const char* key);

// The English text for `key` whatever the interface language, or "<ERROR STRING>": for
// defaults fixed while the global objects are built, before start-up chooses a language
// (the interface is English until then). Points into the static rows; valid for the run.
const char* LookupEnglishMessage(const char* key);
