#include "platform/shared_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex gBlockedMutex;
std::vector<std::string>& Blocked() {
  static std::vector<std::string> names;
  return names;
}

bool IsBlocked(std::string_view name) {
  std::lock_guard lock(gBlockedMutex);
  const auto& names = Blocked();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PLAYER_ADDRESS_SANITIZER)
// The sanitizer build's defaults (the environment's ASAN_OPTIONS still has the last word).
// The thread data of a library opened here (FFmpeg's libgnutls, under libavformat, has some)
// lives in blocks that the C library allocates with the program's malloc, the sanitizer's;
// the leak check at exit guesses such a block's bounds from what precedes it, takes the
// sanitizer's own chunk header for the C library's where the block's address happens to lie
// 16 bytes into a page, and crashes scanning some 64 GB. Leaving those blocks unfollowed costs
// nothing here: no memory of ours is held only by a library's thread data.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

Sys_SharedLibrary::Sys_SharedLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (IsBlocked(name)) {
      error_ += std::string(name) + ": blocked for a test\n";
      continue;
    }
    // RTLD_LOCAL keeps the library's symbols out of the global scope: nothing else in the
    // process may bind to them by accident.
    dlerror();
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
      name_ = name;
      error_.clear();
      return;
    }
    const char* why = dlerror();
    error_ += why != nullptr ? std::string(why) : std::string(name) + ": cannot be opened";
    error_ += '\n';
  }
  if (!error_.empty() && error_.back() == '\n') error_.pop_back();
}

Sys_SharedLibrary::~Sys_SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

Sys_SharedLibrary::Sys_SharedLibrary(Sys_SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      error_(std::move(other.error_)) {}

Sys_SharedLibrary& Sys_SharedLibrary::operator=(Sys_SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void* Sys_SharedLibrary::Symbol(const char* symbol) {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (address == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string(name_) + ": no symbol " + symbol;
  }
  return address;
}

void Sys_BlockSharedLibraryForTests(std::string_view name, bool blocked) {
  std::lock_guard lock(gBlockedMutex);
  auto& names = Blocked();
  auto it = std::find(names.begin(), names.end(), name);
  if (blocked && it == names.end()) names.emplace_back(name);
  if (!blocked && it != names.end()) names.erase(it);
}
