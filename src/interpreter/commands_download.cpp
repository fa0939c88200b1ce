// Event command 260: the internet download. The command prepares the request from its
// arguments (taken as stored) and hands it to the one download; the game goes on, and a
// context that asked to wait does so through its waitDownload flag.
#include "catalogue/catalogue.h"
#include "data/file_utils.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/text_codes.h"
#include "interpreter/text_escapes.h"

namespace {

// args[1]
constexpr int32_t kFetchOnly = 1 << 0;
constexpr int32_t kWaitForEnd = 1 << 1;
// args[3], used when the command has at least four arguments
constexpr int32_t kKeepUrlUtf8 = 1 << 1;
constexpr int32_t kEncodeQuery = 1 << 2;
constexpr int32_t kPost = 1 << 4;
constexpr int32_t kKeepPostUtf8 = 1 << 5;
constexpr int32_t kEncodePost = 1 << 6;
constexpr int32_t kTextIsUtf8 = 1 << 8;
// args[2] that makes the command do nothing at all.
constexpr int32_t kDoNothing = -4;
// A self variable of the running common event, rewritten as the relative IDs are.
constexpr int32_t kCommonSelfFirst = 1600000;
constexpr int32_t kCommonSelfLast = 1699999;
constexpr int32_t kCommonSelfBase = 15000000;

}  // namespace

bool Game_Interpreter::CmdDownload() {
  Game_Globals& g = G();
  const Game_EventCommand& command = *currentCommand();
  Game_TextExpansion values;
  values.eventId = eventId;
  values.commonEventId = commonEventId;
  values.mapId = mapId;
  values.valuesOnly = true;

  Game_DownloadRequest request;
  request.urlText = ExpandTextCodes(CommandString(command, 0), values);
  request.target = RestoreTextEscapes(ExpandTextCodes(CommandString(command, 1), values));
  Game_Interpreter* waiter = (CommandArg(command, 1) & kWaitForEnd) != 0 ? this : nullptr;
  int32_t result = CommandArg(command, 2);
  if (result >= kCommonSelfFirst && result <= kCommonSelfLast) {
    result = kCommonSelfBase + commonEventId * 100 + result % 100;
  }
  const bool hasOptions = command.args.size() >= 4;
  const int32_t options = hasOptions ? CommandArg(command, 3) : 0;
  // The UTF-8 options apply only to games whose texts are UTF-8.
  const bool utf8Game = g.BasicData.isUtf8 != 0;
  const auto option = [&](int32_t bit) { return (options & bit) != 0; };

  request.url = option(kKeepUrlUtf8) && utf8Game
                    ? request.urlText
                    : Utf8ToCodePage(request.urlText, GameCodePageName());
  request.convertReceivedText = !(option(kTextIsUtf8) && utf8Game);
  if (hasOptions) {
    const size_t query = request.url.find('?');
    if (option(kEncodeQuery) && query != std::string::npos) {
      request.url = request.url.substr(0, query + 1) + UrlEncode(request.url.substr(query + 1));
    }
    if (option(kPost) && command.strings.size() >= 3) {
      request.isPost = true;
      std::string content = RestoreTextEscapes(ExpandTextCodes(CommandString(command, 2), values));
      if (!(option(kKeepPostUtf8) && utf8Game)) {
        content = Utf8ToCodePage(content, GameCodePageName());
      }
      request.content = option(kEncodePost) ? UrlEncode(content) : std::move(content);
    }
  }
  if (CommandArg(command, 2) == kDoNothing) return true;

  if (!IsSafeDataPath(request.target)) {
    ReportError(
        LookupMessageUtf8(
            "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
        request.target, FormatEventLocation());
    return true;
  }
  request.noFile = (CommandArg(command, 1) & kFetchOnly) != 0;
  request.resultVariable = result;
  request.eventId = eventId;
  request.commonEventId = commonEventId;
  request.mapId = mapId;
  request.location = FormatEventLocation();
  if (!g.NetDownload.Start(request, waiter)) {
    ReportError(
        LookupMessageUtf8("前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
        CommandString(command, 0), "");
  }
  return true;
}
