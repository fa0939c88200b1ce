#include "shell/game_ini.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "shell/globals.h"
#include "shell/replace_file.h"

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

std::string ReadIniText() {
  std::vector<uint8_t> bytes;
  if (!File_ReadAll(IniPath(), bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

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
  ReadNumber(text, "Start", s.Start);
  ReadNumber(text, "SoftModeFlag", s.SoftModeFlag);
  ReadNumber(text, "WindowModeFlag", s.WindowModeFlag);
  ReadNumber(text, "SEandBGM", s.SEandBGM);
  ReadNumber(text, "FrameSkip", s.FrameSkip);
  ReadText(text, "Proxy", s.Proxy);
  ReadText(text, "ProxyPort", s.ProxyPort);
  ReadNumber(text, "ScreenShotFlag", s.ScreenShotFlag);
  ReadNumber(text, "F12_Reset", s.F12_Reset);
  ReadNumber(text, "Display_Number", s.Display_Number);
  ReadNumber(text, "Old_DirectX_Use", s.Old_DirectX_Use);
  ReadNumber(text, "ClipBoard_Use", s.ClipBoard_Use);
  ReadNumber(text, "MainText_to_ClipBoard", s.MainText_to_ClipBoard);
  ReadNumber(text, "SelectedText_to_ClipBoard_F2", s.SelectedText_to_ClipBoard_F2);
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
  Game_IniSettings s = ParseGameIni(ReadIniText());
  start = s.Start;
  softModeFlag = s.SoftModeFlag;
  windowModeFlag = s.WindowModeFlag;
  seAndBgm = s.SEandBGM;
  frameSkip = s.FrameSkip;
  Game_Globals& g = G();
  g.Proxy = s.Proxy;
  g.ProxyPort = s.ProxyPort;
  g.ScreenShotFlag = s.ScreenShotFlag;
  g.F12_Reset = s.F12_Reset;
  g.Display_Number = s.Display_Number;
  g.Old_DirectX_Use = s.Old_DirectX_Use;
  g.ClipBoard_Use = s.ClipBoard_Use;
  g.MainText_to_ClipBoard = s.MainText_to_ClipBoard;
  g.SelectedText_to_ClipBoard_F2 = s.SelectedText_to_ClipBoard_F2;
  g.GameIniRead = true;
}

int WriteGameIni(int start, int frameSkip) {
  const Game_Globals& g = G();
  Game_IniSettings s;
  s.Start = start;
  // -1 marks a setting the player keeps by hand in the file: it is taken from there.
  s.SoftModeFlag = g.SoftModeFlag == -1 ? ParseGameIni(ReadIniText()).SoftModeFlag : g.SoftModeFlag;
  s.WindowModeFlag = g.WindowModeFlag;
  s.SEandBGM = g.SEandBGM;
  s.FrameSkip = frameSkip;
  s.Proxy = g.Proxy;
  s.ProxyPort = g.ProxyPort;
  s.ScreenShotFlag = g.ScreenShotFlag;
  s.F12_Reset = g.F12_Reset;
  s.Display_Number = g.Display_Number;
  s.Old_DirectX_Use = g.Old_DirectX_Use;
  s.ClipBoard_Use = g.ClipBoard_Use;
  s.MainText_to_ClipBoard = g.MainText_to_ClipBoard;
  s.SelectedText_to_ClipBoard_F2 = g.SelectedText_to_ClipBoard_F2;
  if (WriteFileReplacing(IniPath(), FormatGameIni(s))) return 1;
  const std::string caption = LookupMessageUtf8("書き込みエラー");
  MsgBox_Show(caption, LookupMessageUtf8(
                           "Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"));
  return 0;
}
