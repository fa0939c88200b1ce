#include "platform/file.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string NativePath(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int64_t File_GetSize(std::string_view path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(NativePath(path).c_str(), "rb"));
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return -1;
  long size = std::ftell(f.get());
  return size < 0 ? -1 : size;
}

bool File_ReadAll(std::string_view path, std::vector<uint8_t>& out) {
  out.clear();
  int64_t size = File_GetSize(path);
  if (size < 0) return false;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(NativePath(path).c_str(), "rb"));
  if (!f) return false;
  out.resize(static_cast<size_t>(size));
  if (size > 0 && std::fread(out.data(), 1, out.size(), f.get()) != out.size()) {
    out.clear();
    return false;
  }
  return true;
}
