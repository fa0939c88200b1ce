/*
 * Keeps the process-wide table of open archives and links it to the file layer; every entry point
 * takes the reader's recursive lock. The provider registered by EnableArchiveLookup turns a full
 * path into an archive index and inner path through FindArchiveForPath. That function opens or
 * shares archives by upper-cased path in OpenArchiveShared and remembers the last hit. The
 * reference gained there passes to the stream or search, which drops it with
 * ReleaseArchiveReference. Archives left at zero references stay in their slots until
 * CloseUnusedLocked sweeps them.
 */
#include "data/archive_reader.h"

#include "data/archive_table.h"
#include "platform/file.h"
#include "platform/file_guard.h"

namespace {

constexpr std::string_view kDefaultExtension = "DXA";

class ArchiveProvider final : public File_ArchiveProvider {
 public:
  bool PlainFirst() const override {
    Game_ArchiveReader& r = ArchiveReader();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.plainFirst;
  }

  std::unique_ptr<File_Stream> Open(std::string_view fullPath) override {
    Game_ArchiveReader& r = ArchiveReader();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::string inside;
    // A found archive comes with one reference, which OpenArchiveStream takes over; on -1 no
    // reference is held.
    int index = FindArchiveForPath(fullPath, inside);
    if (index < 0) return nullptr;
    return OpenArchiveStream(index, r.archives[index].archive, inside);
  }

  File_ArchiveFind FindFirst(std::string_view fullPattern, File_FindInfo& first,
                             std::unique_ptr<File_Search>& search) override {
    Game_ArchiveReader& r = ArchiveReader();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::string inside;
    int index = FindArchiveForPath(fullPattern, inside);
    if (index < 0) return File_ArchiveFind::NoArchive;
    return StartArchiveSearch(index, r.archives[index].archive, inside, first, search);
  }
};

ArchiveProvider& Provider() {
  static ArchiveProvider* provider = new ArchiveProvider();  // outlives static destructors
  return *provider;
}

// The full paths of the file layer separate with "/" alone: a "\" left in one is a byte of
// a folder name the disk gave (a code-page-932 name unpacked as it was).
bool IsSeparator(char c) {
  return c == '/';
}

void ForgetLast(Game_ArchiveReader& r) {
  r.lastIndex = -1;
  r.lastCandidate.clear();
  r.lastPrefixUpper.clear();
}

// Unreferenced (or, forced, all) archives leave the table. Lock held.
void CloseUnusedLocked(Game_ArchiveReader& r, bool force) {
  for (size_t i = 0; i < r.archives.size(); ++i) {
    Game_OpenArchive& a = r.archives[i];
    if (!a.archive || (!force && a.references > 0)) continue;
    // Slots are reset rather than erased, so indices held by streams keep naming the same slot. A
    // stream's own shared_ptr keeps the archive object alive after its slot is cleared.
    a = Game_OpenArchive();
    if (r.lastIndex == static_cast<int>(i)) ForgetLast(r);
  }
}

// Opens the archive at `path` or shares the one already open under the same key. Lock held.
int OpenArchiveShared(Game_ArchiveReader& r, std::string_view path, const std::string& key,
                      bool memory, int suggested) {
  // The suggested slot is reused only when it still holds an archive under the same key; otherwise
  // every slot is scanned.
  if (suggested >= 0 && suggested < static_cast<int>(r.archives.size()) &&
      r.archives[suggested].archive && r.archives[suggested].key == key) {
    ++r.archives[suggested].references;
    return suggested;
  }
  int used = 0;
  for (size_t i = 0; i < r.archives.size(); ++i) {
    if (!r.archives[i].archive) continue;
    ++used;
    if (r.archives[i].key == key) {
      ++r.archives[i].references;
      return static_cast<int>(i);
    }
  }
  // A full table is swept of unreferenced archives and counted again; if it is still full, the
  // open fails.
  if (used >= kMaxOpenArchives) {
    CloseUnusedLocked(r, false);
    used = 0;
    for (const Game_OpenArchive& a : r.archives) used += a.archive ? 1 : 0;
    if (used >= kMaxOpenArchives) return -1;
  }
  auto archive = std::make_shared<DataArchive>();
  // The key text is fixed when an archive opens, so a later SetArchiveKeyString affects only
  // archives opened after it.
  std::string keyText = r.keyString ? *r.keyString : CurrentArchiveKeyMaterial().DefaultKeyText();
  bool opened =
      memory ? archive->OpenIntoMemory(path, keyText) : archive->OpenFromFile(path, keyText);
  if (!opened) return -1;
  // New archives take the first empty slot, growing the table only when none is free, and start
  // with one reference.
  size_t slot = 0;
  while (slot < r.archives.size() && r.archives[slot].archive) ++slot;
  if (slot == r.archives.size()) r.archives.emplace_back();
  r.archives[slot] = Game_OpenArchive{1, key, std::move(archive)};
  return static_cast<int>(slot);
}

}  // namespace

Game_ArchiveReader& ArchiveReader() {
  static Game_ArchiveReader* reader = new Game_ArchiveReader();  // outlives static destructors
  return *reader;
}

std::string UpperAsciiPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    // Only ASCII letters change; bytes of multi-byte names pass through unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void SetArchiveExtension(std::string_view extension) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  r.extension = extension.size() <= 63 ? std::string(extension) : std::string();
  // The remembered candidate was built with the old extension, so it is forgotten.
  ForgetLast(r);
}

void SetArchiveKeyString(std::optional<std::string_view> key) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (key) {
    r.keyString = std::string(key->substr(0, kArchiveKeyStringMax));
  } else {
    r.keyString.reset();
  }
}

void SetArchivePlainFirst(int flag) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  r.plainFirst = flag != 0;
}

void EnableArchiveLookup(int flag) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  bool on = flag != 0;
  // Switching on from off sweeps unreferenced archives. Switching off only unregisters the
  // provider and leaves archives open.
  if (on && !r.lookup) CloseUnusedLocked(r, false);
  r.lookup = on;
  File_SetArchiveProvider(on ? &Provider() : nullptr);
}

int FindArchiveForPath(std::string_view path, std::string& inside) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  std::string full = File_GetFullPath(path);
  // An empty full path, or one ending in "/", names no file.
  if (full.empty() || IsSeparator(full.back())) return -1;
  std::string upper = UpperAsciiPath(full);
  const std::string extension =
      "." + (r.extension.empty() ? std::string(kDefaultExtension) : r.extension);

  int index = -1;
  size_t prefixLength = 0;
  const size_t last = r.lastPrefixUpper.size();
  // Fast path: the upper-cased path starts with the remembered prefix, followed by "/" and at
  // least one more character. For example, prefix "/GAME/DATA" covers "/game/Data/a.dat". If that
  // archive fails to reopen, the call returns -1 without the full search.
  if (r.lastIndex >= 0 && last > 0 && upper.size() > last + 1 &&
      upper.compare(0, last, r.lastPrefixUpper) == 0 && IsSeparator(upper[last])) {
    index =
        OpenArchiveShared(r, r.lastCandidate, UpperAsciiPath(r.lastCandidate), false, r.lastIndex);
    if (index < 0) return -1;
    prefixLength = last;
  } else {
    // The shortest folder prefix with an archive beside it; the file name itself is never
    // a candidate. An archive above the game folder could not be opened anyway, so those
    // folders are not searched (looking there lists them, slow when they are large).
    for (size_t p = 1; p < full.size() && index < 0; ++p) {
      // Each "/" not following another ends a candidate prefix. With extension ".DXA",
      // "/game/Data/BasicData/Game.dat" tries "/game.DXA", then "/game/Data.DXA", then
      // "/game/Data/BasicData.DXA", stopping at the first that opens.
      if (!IsSeparator(full[p]) || IsSeparator(full[p - 1])) continue;
      // This is the folder holding the candidate: everything up to the previous "/", or "/" when
      // that is the root. Candidates whose folder lies outside the game folder are skipped.
      const size_t holder = full.rfind('/', p - 1);
      if (!File_IsNamedInsideGameFolder(holder == 0 || holder == std::string::npos
                                            ? std::string_view("/")
                                            : std::string_view(full).substr(0, holder))) {
        continue;
      }
      std::string candidate = full.substr(0, p) + extension;
      index = OpenArchiveShared(r, candidate, UpperAsciiPath(candidate), false, -1);
      if (index >= 0) {
        prefixLength = p;
        r.lastCandidate = candidate;
        r.lastPrefixUpper = upper.substr(0, p);
        r.lastIndex = index;
      }
    }
    if (index < 0) return -1;
  }
  // This is the rest of the path after the prefix and its "/", such as "BasicData/Game.dat",
  // converted from UTF-8 to the archive's code page.
  inside = ArchiveTextFromUtf8(r.archives[index].archive->CodePage(),
                               std::string_view(full).substr(prefixLength + 1));
  return index;
}

void ReleaseArchiveReference(int index, const DataArchive* archive) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (index < 0 || index >= static_cast<int>(r.archives.size())) return;
  Game_OpenArchive& a = r.archives[index];
  // A slot that was closed and reused holds another archive, and that archive's count is left
  // alone; a null `archive` skips the check. Nothing is swept here, so an archive at zero
  // references stays open.
  if (a.archive && (!archive || a.archive.get() == archive)) --a.references;
}

void ReleaseArchiveReference(int index) {
  ReleaseArchiveReference(index, nullptr);
}

int PreloadArchive(std::string_view path, int async) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  std::string full = File_GetFullPath(path);
  return OpenArchiveShared(r, full, UpperAsciiPath(full), true, -1) >= 0 ? 0 : -1;
}

int ReleaseArchive(std::string_view path) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  // The key is built the same way OpenArchiveShared builds it, so any letter case of the same full
  // path matches; an unknown path changes nothing.
  std::string key = UpperAsciiPath(File_GetFullPath(path));
  for (Game_OpenArchive& a : r.archives) {
    if (a.archive && a.key == key) {
      --a.references;
      CloseUnusedLocked(r, false);
      break;
    }
  }
  return 0;
}

void CloseUnusedArchives(bool force) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  CloseUnusedLocked(r, force);
}

Game_ArchiveTableInfo InspectArchiveTable(std::string_view path) {
  Game_ArchiveReader& r = ArchiveReader();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  Game_ArchiveTableInfo info;
  // The value stays -1 unless `path` matches an open archive; `open` counts every occupied slot.
  info.references = -1;
  std::string key = path.empty() ? std::string() : UpperAsciiPath(File_GetFullPath(path));
  for (const Game_OpenArchive& a : r.archives) {
    if (!a.archive) continue;
    ++info.open;
    if (!key.empty() && a.key == key) {
      info.references = a.references;
      info.memory = a.archive->IsMemory();
    }
  }
  return info;
}
