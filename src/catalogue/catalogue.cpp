#include "catalogue/catalogue.h"

// Until the table lands every message is shown in Japanese, its own key.
const char* LookupMessageUtf8(const char* key) { return key; }
