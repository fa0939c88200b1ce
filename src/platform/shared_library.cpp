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
