// Optional libraries opened on first use. Movies (FFmpeg's libraries), downloads (libcurl)
// and MIDI (FluidSynth) are rare in a game and never needed for its first frame, so the
// program is not linked against them: each backing opens its library here the first time a
// game asks for the feature (FluidSynth beside the start-up, on a thread of its own, so that
// a game that selects MIDI can say at start-up that it will not load) and looks its
// functions up by name. A library that will not load makes that one feature report once and
// stay off; the game goes on.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// One opened library (RAII: closed when the last owner lets go). Empty when the open failed.
class Sys_SharedLibrary {
 public:
  Sys_SharedLibrary() = default;
  // Opens the first of `names` (sonames such as "libcurl.so.4") that loads. On failure the
  // object is empty and Error() holds the loader's reasons, one name per line.
  explicit Sys_SharedLibrary(std::initializer_list<const char*> names);
  ~Sys_SharedLibrary();
  Sys_SharedLibrary(Sys_SharedLibrary&& other) noexcept;
  Sys_SharedLibrary& operator=(Sys_SharedLibrary&& other) noexcept;
  Sys_SharedLibrary(const Sys_SharedLibrary&) = delete;
  Sys_SharedLibrary& operator=(const Sys_SharedLibrary&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  // The soname that loaded, or empty.
  const std::string& Name() const { return name_; }
  // Why the open or the last Bind failed (empty after success).
  const std::string& Error() const { return error_; }

  // Looks `symbol` up and stores it in `fn`, typed as the declaration the library's own
  // header gives (`Bind("curl_easy_init", api.easyInit)` with a
  // `decltype(&curl_easy_init)` member). False, with Error() set, when the library is empty
  // or lacks the symbol; `fn` is then null.
  template <class Fn>
  bool Bind(const char* symbol, Fn*& fn) {
    fn = reinterpret_cast<Fn*>(Symbol(symbol));
    return fn != nullptr;
  }

 private:
  void* Symbol(const char* symbol);
  void* handle_ = nullptr;
  std::string name_;
  std::string error_;
};

// Looks up the many functions of a backing's table and keeps the first failure: bind them
// all (`bind(library, "name", table.member)`), then ask Ok(); Error() names the first that
// was missing.
class Sys_SymbolBinder {
 public:
  template <class Fn>
  void operator()(Sys_SharedLibrary& library, const char* symbol, Fn*& fn) {
    if (!library.Bind(symbol, fn) && ok_) {
      ok_ = false;
      error_ = library.Error();
    }
  }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

 private:
  bool ok_ = true;
  std::string error_;
};

// Test seam: while a name is blocked, opening it fails as if the library were missing
// ("blocked for a test"), so tests can show how each feature behaves without its library.
// Only libraries not opened yet are affected.
void Sys_BlockSharedLibraryForTests(std::string_view name, bool blocked);
