#include "data/file_utils.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/text_convert.h"
#include "platform/clipboard.h"
#include "platform/file.h"
#include "platform/sysinfo.h"
#include "shell/globals.h"

namespace fs = std::filesystem;

namespace {

std::string SlashPath(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

// Relative paths resolve against the program folder; existing components are matched
// without regard to letter case, as the file layer does for reads.
fs::path PathOf(std::string_view utf8) {
  std::string p = File_NativePath(SlashPath(utf8));
  return fs::path(std::u8string(p.begin(), p.end()));
}

bool AppendLine(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.write("\r\n", 2);
  return static_cast<bool>(out);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return s;
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

bool AppendErrorLog(std::string_view text) {
  fs::path log = PathOf(G().ProgramFolder + "Game_ErrorLog.txt");
  if (AppendLine(log, text)) return true;
  std::error_code ec;
  fs::remove(log, ec);
  { std::ofstream create(log, std::ios::binary | std::ios::trunc); }
  AppendLine(log, text);
  return false;
}

std::string GetExeFolder() {
  std::string program = Sys_GetProgramPath();
  size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::string();
  return program.substr(0, slash + 1);
}

std::u16string GetExeFolderWide() {
  return Utf8ToWide(GetExeFolder());
}

bool CopyTextToClipboard(std::string_view text) {
  if (text.empty()) return false;
  return Clipboard_SetText(text);
}

bool WriteTextFile(std::string_view text, std::string_view path) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  if (!out) {
    ShowDataMessageBox(
        LookupMessageUtf8("書き込みエラー"),
        FormatMessageText(
            LookupMessageUtf8("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
            {path}));
    return false;
  }
  std::string body;
  body.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) body += '\r';
    body += text[i];
  }
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  return true;
}

bool MoveFolderContents(std::string_view source, std::string_view target) {
  if (source.empty() || target.empty()) return false;
  std::string src = WithSlash(SlashPath(source));
  std::string dst = WithSlash(SlashPath(target));
  std::error_code ec;
  if (!fs::exists(PathOf(src), ec) || LowerAscii(src) == LowerAscii(dst)) return false;
  fs::create_directory(PathOf(dst), ec);

  fs::directory_iterator it(PathOf(src), ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    std::u8string name8 = it->path().filename().u8string();
    std::string name(name8.begin(), name8.end());
    if (name.empty() || name[0] == '.') continue;
    if (it->is_directory(ec)) {
      if (!MoveFolderContents(src + name, dst + name)) return false;
      fs::remove(it->path(), ec);  // stays when it still holds dot files
    } else {
      if (!fs::copy_file(it->path(), PathOf(dst + name), fs::copy_options::overwrite_existing,
                         ec)) {
        return false;
      }
      fs::remove(it->path(), ec);
    }
  }
  return true;
}

void MergeNetDownloadFolder() {
  const std::string& data = G().DataPath;
  if (data.empty()) return;
  std::string folder = SlashPath(data);
  if (folder.back() != '/') folder += '/';
  std::error_code ec;
  if (!fs::is_directory(PathOf(folder + "_NetDownloadData"), ec)) return;
  MoveFolderContents(folder + "_NetDownloadData", folder.substr(0, folder.size() - 1));
  fs::remove(PathOf(folder + "_NetDownloadData"), ec);
}
