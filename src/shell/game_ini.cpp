#include "shell/game_ini.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/log.h"
#include "platform/msgbox.h"

namespace {

// The file's text as the catalogue holds it; each "\n" ends a line on disk with CR LF.
constexpr const char* kTemplate =
    "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # "
    "0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\n"
    "ScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\n"
    "MainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text after "key=" at its first occurrence, or nullopt-like false.
bool FindValue(std::string_view text, std::string_view key, std::string_view& value) {
  std::string pattern(key);
  pattern += '=';
  size_t at = text.find(pattern);
  if (at == std::string_view::npos) return false;
  value = text.substr(at + pattern.size());
  return true;
}

void ReadNumber(std::string_view text, std::string_view key, int& out) {
  std::string_view value;
  if (FindValue(text, key, value)) out = IniAtoi(value);
}

void ReadText(std::string_view text, std::string_view key, std::string& out) {
  std::string_view value;
  if (!FindValue(text, key, value)) return;
  value = value.substr(0, value.find('\n'));
  if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  out = std::string(value);
}

// Fills "%d" and "%s" in order from `values`; "%%" is a percent sign. Done by hand so a
// catalogue text can never make a format read what it was not given.
std::string FillTemplate(std::string_view format, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char spec = format[i + 1];
      if (spec == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (spec == 'd' || spec == 's') {
        if (next < values.size()) out += values[next++];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// One CR LF per line: a "\n" gets its "\r" unless it already has one.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 32);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string IniPath() {
  return G().ProgramFolder + "Game.ini";
}

// The largest Game.ini read: the player writes about 400 bytes and the settings fit in 5,000;
// a larger file is no settings file the player wrote: every setting takes its default, and
// the file is kept as it is (whatever the player keeps in it is not lost to a rewrite).
constexpr int64_t kMaxGameIniBytes = 64 * 1024;

constexpr const char* kTooLargeNote =
    "Game.iniが大きすぎるため読み込めませんでした。初期設定で起動し、Game.iniは書き換えません。";

// The file's text; empty when it is missing, unreadable or too large (`tooLarge` set then).
std::string ReadIniText(bool* tooLarge = nullptr) {
  std::vector<uint8_t> bytes;
  const File_ReadResult read = File_ReadWhole(IniPath(), kMaxGameIniBytes, bytes);
  if (tooLarge) *tooLarge = read == File_ReadResult::TooLarge;
  if (read != File_ReadResult::Read) return {};
  return std::string(bytes.begin(), bytes.end());
}

using S = Game_IniSettings;

// The numbers of the file; those that live in a global beside the settings name it. The
// first five numbers and the two texts follow rules of their own.
struct IniNumber {
  const char* key;
  int S::*setting;
  int Game_Globals::*global;
};
constexpr IniNumber kNumbers[] = {
    {"Start", &S::Start, nullptr},
    {"SoftModeFlag", &S::SoftModeFlag, nullptr},
    {"WindowModeFlag", &S::WindowModeFlag, nullptr},
    {"SEandBGM", &S::SEandBGM, nullptr},
    {"FrameSkip", &S::FrameSkip, nullptr},
    {"ScreenShotFlag", &S::ScreenShotFlag, &Game_Globals::ScreenShotFlag},
    {"F12_Reset", &S::F12_Reset, &Game_Globals::F12_Reset},
    {"Display_Number", &S::Display_Number, &Game_Globals::Display_Number},
    {"Old_DirectX_Use", &S::Old_DirectX_Use, &Game_Globals::Old_DirectX_Use},
    {"ClipBoard_Use", &S::ClipBoard_Use, &Game_Globals::ClipBoard_Use},
    {"MainText_to_ClipBoard", &S::MainText_to_ClipBoard, &Game_Globals::MainText_to_ClipBoard},
    {"SelectedText_to_ClipBoard_F2", &S::SelectedText_to_ClipBoard_F2,
     &Game_Globals::SelectedText_to_ClipBoard_F2},
};

}  // namespace

int IniAtoi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

Game_IniSettings ParseGameIni(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (char c : raw) {
    if (c != ' ') text += c;
  }
  Game_IniSettings s;
  for (const IniNumber& number : kNumbers) ReadNumber(text, number.key, s.*number.setting);
  ReadText(text, "Proxy", s.Proxy);
  ReadText(text, "ProxyPort", s.ProxyPort);
  return s;
}

std::string FormatGameIni(const Game_IniSettings& s) {
  std::string format = LookupMessageUtf8(kTemplate);
  if (format.find("%d") == std::string::npos) format = kTemplate;  // no row: keep the file sound
  auto n = [](int v) { return std::to_string(v); };
  return WithCrLf(FillTemplate(
      format,
      {n(s.Start), n(s.SoftModeFlag), n(s.WindowModeFlag), n(s.SEandBGM), n(s.FrameSkip), s.Proxy,
       s.ProxyPort, n(s.ScreenShotFlag), n(s.F12_Reset), n(s.Display_Number), n(s.Old_DirectX_Use),
       n(s.ClipBoard_Use), n(s.MainText_to_ClipBoard), n(s.SelectedText_to_ClipBoard_F2)}));
}

void ReadGameIni(int& start, int& softModeFlag, int& windowModeFlag, int& seAndBgm,
                 int& frameSkip) {
  bool tooLarge = false;
  Game_IniSettings s = ParseGameIni(ReadIniText(&tooLarge));
  G().GameIniTooLarge = tooLarge;
  if (tooLarge) Log_Error(LookupMessageUtf8(kTooLargeNote));
  start = s.Start;
  softModeFlag = s.SoftModeFlag;
  windowModeFlag = s.WindowModeFlag;
  seAndBgm = s.SEandBGM;
  frameSkip = s.FrameSkip;
  Game_Globals& g = G();
  g.Proxy = s.Proxy;
  g.ProxyPort = s.ProxyPort;
  for (const IniNumber& number : kNumbers) {
    if (number.global) g.*number.global = s.*number.setting;
  }
  g.GameIniRead = true;
}

void LogRefusedGameIni() {
  if (G().GameIniTooLarge) AppendErrorLog(LookupMessageUtf8(kTooLargeNote));
}

int WriteGameIni(int start, int frameSkip) {
  const Game_Globals& g = G();
  if (g.GameIniTooLarge) return 0;
  Game_IniSettings s;
  s.Start = start;
  // -1 marks a setting the player keeps by hand in the file: it is taken from there.
  s.SoftModeFlag = g.SoftModeFlag == -1 ? ParseGameIni(ReadIniText()).SoftModeFlag : g.SoftModeFlag;
  s.WindowModeFlag = g.WindowModeFlag;
  s.SEandBGM = g.SEandBGM;
  s.FrameSkip = frameSkip;
  s.Proxy = g.Proxy;
  s.ProxyPort = g.ProxyPort;
  for (const IniNumber& number : kNumbers) {
    if (number.global) s.*number.setting = g.*number.global;
  }
  File_WriteError error;
  if (File_WriteAtomic(IniPath(), FormatGameIni(s), &error)) return 1;
  // A full disk, the file-size limit and a folder that may not be written are told as such,
  // under the box's own two lines: the player can act on each.
  const std::string caption = LookupMessageUtf8("書き込みエラー");
  MsgBox_Show(
      caption,
      WithWriteFailureCause(
          LookupMessageUtf8("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
          error.reason));
  return 0;
}
