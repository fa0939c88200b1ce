// The string command's reach outside the variables: text files read and written, a file
// as Base64, folder listings, and the queries about the running game. Every name stays
// inside the game folder: the command's own checks come first (with its boxes), and the
// file layer refuses whatever still leads out.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/file_utils.h"
#include "data/text_convert.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/string_operation.h"
#include "interpreter/text_codes.h"
#include "interpreter/text_escapes.h"
#include "platform/file.h"
#include "platform/file_safe.h"
#include "platform/file_write.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "presentation/game_picture_list.h"

namespace string_operation {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

const char* const kOutsideTestPlay =
    "[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";
const char* const kOutsideFolder =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

bool NamesOutside(std::string_view name) {
  return name.find(':') != std::string_view::npos || name.find("..") != std::string_view::npos;
}
bool StartsAtRoot(std::string_view name) {
  return !name.empty() && (name.front() == '/' || name.front() == '\\');
}

// The check before a file is read or written: a drive or a climb out ends the command
// (with a box in test play only); a name from the root ends it without one.
bool PassesPathCheck(std::string_view name, bool reading) {
  if (NamesOutside(name)) {
    if (G().TestPlayMode) {
      ReportError(LookupMessageUtf8(kOutsideTestPlay), LookupMessageUtf8(kOutsideFolder),
                  FormatEventLocation());
    }
    return false;
  }
  return !(reading && StartsAtRoot(name));
}

// A name a query may open: the same places a file read may, without any box.
bool QueryMayOpen(std::string_view name) {
  return !NamesOutside(name) && !StartsAtRoot(name);
}

// The largest file the command reads as text or as Base64: what it reads is expanded, and
// the expansion makes no text longer than kMaxExpandedTextBytes. A larger file is answered
// as one that cannot be read.
constexpr int64_t kMaxTextFileBytes = kMaxExpandedTextBytes;

bool ReadWhole(const std::string& name, std::vector<uint8_t>& bytes, int64_t maxBytes) {
  return !name.empty() && File_ReadAll(name, bytes, maxBytes);
}

std::string Decimal(int64_t value) {
  return IntToText(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The length of a sound file in milliseconds, or the empty text when it cannot be loaded.
// The sound is streamed (only its headers are decoded) and released at once.
std::string SoundLength(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!QueryMayOpen(name) || !ReadWhole(name, bytes, kSndMaxFileBytes)) return {};
  const int mode = Snd_GetLoadMode();
  Snd_SetLoadMode(2);
  const int32_t sound = Snd_LoadFromMem(bytes);
  Snd_SetLoadMode(mode);
  if (sound <= 0) return {};
  const int64_t length = Snd_GetLengthMs(sound);
  Sys_DeleteHandle(sound);
  return Decimal(length);
}

std::string FileExists(const std::string& name) {
  if (!QueryMayOpen(name)) return "0";
  File_FindInfo info;
  const int32_t search = File_FindFirst(name, info);
  if (search < 0) return "0";
  File_FindClose(search);
  return "1";
}

const Game_Event* FindMapEvent(int32_t id, bool last) {
  const Game_Event* found = nullptr;
  for (const Game_Event& event : G().GameMap.events) {
    if (event.id != id) continue;
    found = &event;
    if (!last) break;
  }
  return found;
}

std::string EventGraphicNames(int32_t id) {
  const Game_Event* event = FindMapEvent(id, false);
  if (!event) return "<<NotFound>>";
  if (event->tileGraphic >= 0) return "<TILE>" + IntToText(event->tileGraphic + 32);
  std::string names = event->graphicName;
  for (const std::string& overlay : event->overlayGraphics) names += "\n" + overlay;
  return names;
}

std::string DisplayWidth(Game_Interpreter& context, std::string_view argument) {
  // Backslashes count as one character each, and must not start codes here.
  std::string text = ReplaceAll(ReplaceAll(argument, "\\", "X"), "\x01\x02\x01", "X");
  text = StripTextCodes(ExpandCommandText(context, text));
  text = ReplaceAll(ReplaceAll(text, "\r\n", ""), "\n", "");
  return IntToText(TextDisplayWidth(text));
}

}  // namespace

Outcome AnswerQuery(Game_Interpreter& context, const std::string& operand) {
  if (operand.rfind("<<", 0) != 0) return std::nullopt;
  Game_Globals& g = G();
  const auto argumentOf = [&](std::string_view form) -> std::optional<std::string> {
    if (operand.rfind(form, 0) != 0) return std::nullopt;
    return operand.substr(form.size());
  };
  if (auto a = argumentOf("<<GET_SOUNDTIME>>")) return SoundLength(*a);
  if (auto a = argumentOf("<<GET_FILE_EXIST>>")) return FileExists(*a);
  if (auto a = argumentOf("<<GET_MAPEVENT_ID_FROM_NAME>>")) {
    const auto found = g.GameMap.eventIdsByName.find(*a);
    return found == g.GameMap.eventIdsByName.end() ? "-1" : IntToText(found->second);
  }
  if (auto a = argumentOf("<<GET_MAPEVENT_NAME_FROM_ID>>")) {
    const Game_Event* event = FindMapEvent(ParseLeadingInt(*a), true);
    return event ? event->definition.name : "<<NotFound>>";
  }
  if (auto a = argumentOf("<<GET_COMMONEVENT_ID_FROM_NAME>>")) {
    const auto found = g.CommonEventNameMap.find(*a);
    return found == g.CommonEventNameMap.end() ? "-1" : IntToText(found->second);
  }
  if (auto a = argumentOf("<<GET_FILENAME_FROM_PICTURE>>")) {
    return GetPictureText(ParseLeadingInt(*a));
  }
  if (auto a = argumentOf("<<GET_TILE_FILENAME>>")) {
    const int32_t n = ParseLeadingInt(*a);
    const auto& names = g.GameMap.tileSet.imageNames;
    if (n < 0 || static_cast<size_t>(n) >= names.size()) return std::string("<<NotFound>>");
    return names[static_cast<size_t>(n)];
  }
  if (auto a = argumentOf("<<GET_MAPEV_FILENAME>>")) return EventGraphicNames(ParseLeadingInt(*a));
  if (auto a = argumentOf("<<GET_STRING_WIDTH_COUNT>>")) return DisplayWidth(context, *a);
  return std::nullopt;
}

Outcome ReadTextFile(const std::string& operand, std::optional<int32_t> encoding) {
  const std::string name = RestoreTextEscapes(operand);
  if (!PassesPathCheck(name, true)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(name, bytes, kMaxTextFileBytes)) return std::string("<NoFile>");
  std::string text(bytes.begin(), bytes.end());
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

  const bool codePageText =
      encoding && *encoding != 0 ? *encoding == 2 : !IsValidUtf8(std::string_view(text));
  const bool hasBom = text.rfind(kBom, 0) == 0;
  if ((codePageText && !hasBom) || G().BasicData.isUtf8 == 0) {
    text = CodePageToUtf8(text, GameCodePageName());
  }
  if (text.rfind(kBom, 0) == 0) text.erase(0, kBom.size());
  return text;
}

Outcome ReadFileAsBase64(const std::string& operand) {
  const std::string name = RestoreTextEscapes(operand);
  if (!PassesPathCheck(name, true)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(name, bytes, kMaxTextFileBytes)) return std::string("<NoFile>");
  return EncodeBase64(bytes);
}

void WriteTextFile(const std::string& operand, const std::string& content,
                   std::optional<int32_t> encoding) {
  Game_Globals& g = G();
  if (g.TestPlayMode && operand.empty()) {
    ReportError(LookupMessageUtf8("[文字列操作] テスト専用エラー:書き込み先が空欄です。"
                                  "ファイル出力しませんでした。"),
                FormatEventLocation(), "");
    return;
  }
  if (!PassesPathCheck(operand, false)) return;
  const std::string name = RestoreTextEscapes(operand);
  if (!IsSafeDataPath(name)) {
    ReportError(LookupMessageUtf8(kOutsideFolder), operand, FormatEventLocation());
    return;
  }
  // The folders on the way are made first, never through a link that leads out.
  const size_t lastSlash = name.find_last_of("/\\");
  if (lastSlash != std::string::npos && lastSlash > 0) {
    File_MakeFoldersInside(g.ProgramFolder, name.substr(0, lastSlash));
  }
  const std::string upper = UpperAscii(name);
  if ((upper.find("BASICDATA\\") != std::string::npos ||
       upper.find("BASICDATA/") != std::string::npos) &&
      (upper.find(".DAT") != std::string::npos || upper.find(".PROJECT") != std::string::npos)) {
    ReportError(LookupMessageUtf8("【文字列操作】Basicdataと名の付くフォルダ内に.datや.project"
                                  "ファイルを出力することはできません。"),
                name, FormatEventLocation());
    return;
  }

  std::string body = RestoreTextEscapes(content);
  if (g.BasicData.isUtf8 == 0) body = Utf8ToCodePage(body, GameCodePageName());
  if (encoding && *encoding == 1 && body.rfind(kBom, 0) != 0) body.insert(0, kBom);
  // The whole file or nothing: a failed write leaves the file the game had before.
  if (!File_WriteAtomic(name, WithCrLfLineEnds(body))) {
    ReportError(LookupMessageUtf8("【テキスト出力】 ファイルを出力できませんでした。"),
                LookupMessageUtf8("フォルダが存在しないか、アクセス制限されている可能性があります"),
                name);
  }
}

Outcome ListFolder(const std::string& operand) {
  Game_Globals& g = G();
  std::string name = RestoreTextEscapes(operand);
  if (!IsSafeDataPath(name)) {
    if (g.TestPlayMode) {
      ReportError(LookupMessageUtf8(kOutsideTestPlay), name, FormatEventLocation());
    }
    return std::nullopt;
  }
  const std::string path = name.empty() ? File_GetCurrentDir() : name;
  const int kind = File_PlainKind(path);
  if (!name.empty() && kind == 0) {
    ReportError(LookupMessageUtf8("【文字列操作】指定されたフォルダが存在しません。"), name,
                FormatEventLocation());
    return std::nullopt;
  }
  std::vector<std::string> names;
  if (kind != 2 || !File_ListPlainFolder(path, names)) return std::string("<<ERROR>>");
  std::string joined;
  for (const std::string& entry : names) {
    if (!joined.empty()) joined += '\n';
    joined += entry;
  }
  return joined;
}

}  // namespace string_operation
