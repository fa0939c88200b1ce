#include "catalogue/catalogue.h"

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "catalogue/message_table.h"
#include "data/data_settings.h"

namespace {

constexpr char kErrorString[] = "<ERROR STRING>";
constexpr wchar_t kWideErrorString[] = L"<ERROR STRING>";
constexpr size_t kRingSize = 30;

// Key to shown text for one language. Both sides point into the static rows, so a
// rebuild allocates only the hash nodes.
template <typename Char>
class MessageTable {
 public:
  // Refills the table when the language has changed since the last fill. Any language
  // other than 0 and 1 leaves it empty, so every key misses until it is back.
  void Follow(int language) {
    if (language == builtLanguage_) return;
    texts_.clear();
    builtLanguage_ = language;
    if (language != 0 && language != 1) return;
    texts_.reserve(MessageRows().size());
    for (const Game_MessageRow& row : MessageRows()) {
      const Char* key = KeyOf(row);
      texts_.insert_or_assign(std::basic_string_view<Char>(key),
                              language == 0 ? key : EnglishOf(row));
    }
  }

  // The stored text, or null when no row holds the key.
  const Char* Find(std::basic_string_view<Char> key) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : it->second;
  }

 private:
  static const Char* KeyOf(const Game_MessageRow& row) {
    if constexpr (std::is_same_v<Char, char>) {
      return row.key;
    } else {
      return row.wideKey;
    }
  }
  static const Char* EnglishOf(const Game_MessageRow& row) {
    if constexpr (std::is_same_v<Char, char>) {
      return row.english;
    } else {
      return row.wideEnglish;
    }
  }

  std::unordered_map<std::basic_string_view<Char>, const Char*> texts_;
  int builtLanguage_ = -1;
};

struct Catalogue {
  // One lock for tables and ring: the download worker looks texts up while the game
  // thread does, and a rebuild or a ring step must never run twice at once.
  std::mutex mutex;
  MessageTable<char> utf8;
  MessageTable<wchar_t> wide;
  std::array<std::string, kRingSize> ring;
  size_t ringIndex = 0;
};

// Never destroyed: destructors of other static objects may still look texts up at exit.
Catalogue& TheCatalogue() {
  static Catalogue* const catalogue = new Catalogue;
  return *catalogue;
}

// The UTF-8 text for `key` under the lock already held, or null when no row holds it.
const char* FindUtf8(Catalogue& catalogue, const char* key) {
  catalogue.utf8.Follow(DataSettings().UiLanguage);
  return key == nullptr ? nullptr : catalogue.utf8.Find(key);
}

}  // namespace

const char* LookupMessageUtf8(const char* key) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard lock(catalogue.mutex);
  const char* text = FindUtf8(catalogue, key);
  if (text == nullptr) return kErrorString;
  // The slot keeps its capacity, so a steady stream of lookups stops allocating.
  catalogue.ringIndex = (catalogue.ringIndex + 1) % kRingSize;
  std::string& slot = catalogue.ring[catalogue.ringIndex];
  slot.assign(text);
  return slot.c_str();
}

bool IsMissingMessage(const char* text) {
  return text == kErrorString;
}

const wchar_t* LookupMessageWide(const wchar_t* key) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard lock(catalogue.mutex);
  catalogue.wide.Follow(DataSettings().UiLanguage);
  const wchar_t* text = key == nullptr ? nullptr : catalogue.wide.Find(key);
  return text == nullptr ? kWideErrorString : text;
}

std::string LookupMessageCopy(const char* key) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard lock(catalogue.mutex);
  const char* text = FindUtf8(catalogue, key);
  return text == nullptr ? kErrorString : text;
}

const char* LookupEnglishMessage(const char* key) {
  if (key == nullptr) return kErrorString;
  const std::string_view wanted(key);
  for (const Game_MessageRow& row : MessageRows()) {
    if (wanted == row.key) return row.english;
  }
  return kErrorString;
}
