// Finding faces: fontconfig for installed and process-private fonts, with the fallbacks of
// the common Windows face names.
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <string>

#include "platform/font.h"

namespace {

// One mutex guards every fontconfig call in this file. The three public functions take it, and the
// helpers expect it held. A function-local static is built on first use, so it is ready whatever
// the order of static initialisation. std::mutex is not recursive, so a helper that locked it
// again would deadlock.
std::mutex& FcLock() {
  static std::mutex lock;
  return lock;
}

// fontconfig's configuration lives until the process ends; it is released then so that
// leak checkers see a clean exit.
struct FcSession {
  // Holds whether FcInit succeeded; FcFini runs only then.
  bool ready = FcInit() == FcTrue;
  ~FcSession() {
    if (ready) FcFini();
  }
};

// The static session is built once, on the first call, and C++ makes that build thread-safe. Every
// later call returns the stored result. If FcInit failed, lookups return empty and
// Font_AddPrivateFile returns false.
bool EnsureFc() {
  static FcSession session;
  return session.ready;
}

// The cast to unsigned char keeps tolower's argument in range for bytes above 127, such as those
// of UTF-8 names.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Face names of other systems and what stands in for them, best first.
struct Fallback {
  // Compared with Lower() of the caller's name, so an entry written with capitals would never
  // match.
  std::string_view name;
  std::array<std::string_view, 3> faces;
};

constexpr std::array<Fallback, 35> kFallbacks = {{
    {"ms gothic", {"IPAGothic", "Noto Sans CJK JP", "DejaVu Sans"}},
    {"ms pgothic", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"ms ui gothic", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"ＭＳ ゴシック", {"IPAGothic", "Noto Sans CJK JP", "DejaVu Sans"}},
    {"ＭＳ Ｐゴシック", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"ms mincho", {"IPAMincho", "Noto Serif CJK JP", "IPAGothic"}},
    {"ms pmincho", {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"}},
    {"ＭＳ 明朝", {"IPAMincho", "Noto Serif CJK JP", "IPAGothic"}},
    {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"}},
    {"meiryo", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"メイリオ", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"meiryo ui", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"yu gothic", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"yu gothic ui", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"游ゴシック", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"yu mincho", {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"}},
    {"malgun gothic", {"Noto Sans CJK KR", "NanumGothic", "IPAGothic"}},
    {"batang", {"Noto Serif CJK KR", "NanumMyeongjo", "IPAMincho"}},
    {"gulim", {"Noto Sans CJK KR", "NanumGothic", "IPAGothic"}},
    {"microsoft jhenghei", {"Noto Sans CJK TC", "AR PL UMing TW", "IPAGothic"}},
    {"微軟正黑體", {"Noto Sans CJK TC", "AR PL UMing TW", "IPAGothic"}},
    {"pmingliu", {"Noto Serif CJK TC", "AR PL UMing TW", "IPAMincho"}},
    {"新細明體", {"Noto Serif CJK TC", "AR PL UMing TW", "IPAMincho"}},
    {"microsoft yahei", {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "IPAGothic"}},
    {"simhei", {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "IPAGothic"}},
    {"黑体", {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "IPAGothic"}},
    {"simsun", {"Noto Serif CJK SC", "AR PL UMing CN", "IPAMincho"}},
    {"宋体", {"Noto Serif CJK SC", "AR PL UMing CN", "IPAMincho"}},
    {"arial", {"DejaVu Sans", "Liberation Sans", "IPAGothic"}},
    {"segoe ui", {"DejaVu Sans", "Liberation Sans", "IPAGothic"}},
    {"tahoma", {"DejaVu Sans", "Liberation Sans", "IPAGothic"}},
    {"system", {"DejaVu Sans", "Liberation Sans", "IPAGothic"}},
    {"times new roman", {"DejaVu Serif", "Liberation Serif", "IPAMincho"}},
    {"ms serif", {"DejaVu Serif", "Liberation Serif", "IPAMincho"}},
    {"courier new", {"DejaVu Sans Mono", "Liberation Mono", "IPAGothic"}},
}};

// The file and face index of an installed or registered face whose family is `name`
// (compared without case); empty when there is none. Caller holds the lock.
std::string ExactFile(std::string_view name, int* index) {
  if (!EnsureFc() || name.empty()) return {};
  const std::string wanted = Lower(name);
  FcPattern* pattern = FcPatternCreate();
  // An empty pattern lists every face. The object set limits each result to family, file, index
  // and style.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_STYLE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::string best;
  int bestIndex = 0;
  bool bestRegular = false;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    bool match = false;
    FcChar8* family = nullptr;
    // A face can carry several family names; a match on any one of them counts.
    for (int f = 0; FcPatternGetString(font, FC_FAMILY, f, &family) == FcResultMatch; ++f) {
      if (Lower(reinterpret_cast<const char*>(family)) == wanted) match = true;
    }
    if (!match) continue;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    int faceIndex = 0;
    // A face without an index keeps 0.
    FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex);
    FcChar8* style = nullptr;
    const bool regular = FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch &&
                         (Lower(reinterpret_cast<const char*>(style)) == "regular" ||
                          Lower(reinterpret_cast<const char*>(style)) == "book");
    // The first matching face is kept unless a later one is regular and the kept one is not.
    // Example: Bold then Regular gives Regular; Regular then Bold keeps Regular; of two regular
    // faces the first stays.
    if (best.empty() || (regular && !bestRegular)) {
      best = reinterpret_cast<const char*>(file);
      bestIndex = faceIndex;
      bestRegular = regular;
    }
  }
  if (set != nullptr) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // Written even when nothing matched, as 0. The early return above leaves it untouched.
  if (index != nullptr) *index = bestIndex;
  return best;
}

// What fontconfig itself would give for the name (its own substitutions).
std::string MatchedFile(std::string_view name, int* index) {
  if (!EnsureFc()) return {};
  // An empty name asks fontconfig for its sans-serif face.
  const std::string family(name.empty() ? std::string_view("sans-serif") : name);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Both substitution passes must run before FcFontMatch; without them the pattern lacks the
  // defaults that matching relies on.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string out;
  if (match != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      out = reinterpret_cast<const char*>(file);
      int faceIndex = 0;
      FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
      // The index is written only when a file was found.
      if (index != nullptr) *index = faceIndex;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return out;
}

}  // namespace

bool Font_AddPrivateFile(std::string_view path) {
  std::lock_guard guard(FcLock());
  if (!EnsureFc()) return false;
  const std::string file(path);
  // Fontconfig opens the file with a plain, waiting open: a named pipe or a device under a
  // font's name would stop the player for good. Only a regular file is handed over.
  struct stat st;
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())) == FcTrue;
}

// The second argument is not used. Only an installed or registered family counts; table fallbacks
// and fontconfig substitutes do not.
bool Font_Exists(std::string_view name, int) {
  std::lock_guard guard(FcLock());
  return !ExactFile(name, nullptr).empty();
}

// Tries four stages in order: the exact family, the table's faces for that name, the Japanese
// faces, then fontconfig's own match. Example: "Arial" not installed gives "arial", which finds
// its entry; DejaVu Sans, then Liberation Sans, then IPAGothic are looked up, and the first one
// present is returned.
std::string Font_ResolveFile(std::string_view name, int* faceIndex) {
  std::lock_guard guard(FcLock());
  std::string file = ExactFile(name, faceIndex);
  if (!file.empty()) return file;
  const std::string wanted = Lower(name);
  for (const Fallback& fallback : kFallbacks) {
    // The loop does not stop at the matching entry; it goes on scanning the rest of the table.
    if (fallback.name != wanted) continue;
    for (std::string_view face : fallback.faces) {
      file = ExactFile(face, faceIndex);
      if (!file.empty()) return file;
    }
  }
  // Unknown names: a Japanese-capable face first, since the games' texts are mostly Japanese.
  for (std::string_view face : {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"}) {
    file = ExactFile(face, faceIndex);
    if (!file.empty()) return file;
  }
  // The last resort. It is empty only when fontconfig itself finds nothing.
  return MatchedFile(name, faceIndex);
}
