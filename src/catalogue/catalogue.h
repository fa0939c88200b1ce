// The message catalogue: every text the program shows or logs is looked up by its
// Japanese text; the result is the text in the interface language (G().UiLanguage).
#pragma once

// The text for `key` in the interface language, or "<ERROR STRING>" when no row holds the
// key. The result stays valid until 29 further successful lookups.
const char* LookupMessageUtf8(const char* key);
