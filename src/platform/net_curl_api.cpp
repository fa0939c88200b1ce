/*
 * Opens libcurl and the OpenSSL libraries at run time and fills the Net_CurlApi function table, at
 * most once per process. Net_OpenCurl holds gCurlLock while it works. Its first call creates a
 * Net_CurlLibrary, binds it through BindCurl and prints any failure to stderr. Later calls return
 * that same shared record, failed or not, so a missing library is tried and reported only once.
 * Net_ReopenLibraryForTests clears the stored record under the same lock so the next call binds
 * afresh, while holders of the old record keep it alive.
 */
#include "platform/net_curl_api.h"

#include <cstdio>
#include <mutex>

#include "platform/net.h"

namespace {

std::mutex gCurlLock;
// A function-local static, built on first use; both shown callers reach it only while holding
// gCurlLock.
std::shared_ptr<Net_CurlLibrary>& OpenedCurl() {
  static std::shared_ptr<Net_CurlLibrary> library;
  return library;
}

// Every library opens and every function is found, or the reason why not.
std::unique_ptr<const Net_CurlApi> BindCurl(std::string& error) {
  auto api = std::make_unique<Net_CurlApi>();
  Net_CurlApi& a = *api;
  // The OpenSSL that libcurl was built with is loaded with it; the names reach that one.
  a.curl = Sys_SharedLibrary({"libcurl.so.4"});
  a.ssl = Sys_SharedLibrary({"libssl.so.3"});
  a.crypto = Sys_SharedLibrary({"libcrypto.so.3"});
  // All three libraries must open before any lookup starts; they are checked in the order curl,
  // ssl, crypto, and the first that failed supplies the error.
  for (const Sys_SharedLibrary* library : {&a.curl, &a.ssl, &a.crypto}) {
    if (!*library) {
      error = library->Error();
      return nullptr;
    }
  }
  // The twelve lookups all go through one binder, whose Ok and Error are read once after the last
  // of them.
  Sys_SymbolBinder bind;
  bind(a.curl, "curl_global_init", a.globalInit);
  bind(a.curl, "curl_easy_init", a.easyInit);
  bind(a.curl, "curl_easy_cleanup", a.easyCleanup);
  bind(a.curl, "curl_easy_setopt", a.easySetopt);
  bind(a.curl, "curl_easy_getinfo", a.easyGetinfo);
  bind(a.curl, "curl_easy_perform", a.easyPerform);
  bind(a.curl, "curl_slist_append", a.slistAppend);
  bind(a.curl, "curl_slist_free_all", a.slistFreeAll);
  bind(a.ssl, "SSL_CTX_load_verify_locations", a.loadVerifyLocations);
  bind(a.ssl, "SSL_CTX_set_verify", a.setVerify);
  bind(a.crypto, "X509_STORE_CTX_get_error", a.storeGetError);
  bind(a.crypto, "X509_STORE_CTX_set_error", a.storeSetError);
  if (!bind.Ok()) {
    error = bind.Error();
    return nullptr;
  }
  // This runs only after binding succeeds, since globalInit is itself one of the bound functions;
  // a failure here also hands the caller null.
  if (a.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    error = "libcurl: the global set-up failed";
    return nullptr;
  }
  return api;
}

}  // namespace

std::shared_ptr<Net_CurlLibrary> Net_OpenCurl() {
  std::lock_guard<std::mutex> lock(gCurlLock);
  std::shared_ptr<Net_CurlLibrary>& opened = OpenedCurl();
  if (!opened) {
    opened = std::make_shared<Net_CurlLibrary>();
    opened->api = BindCurl(opened->error);
    // Printed only by the call that made the attempt; later calls find opened already set and
    // print nothing.
    if (!opened->api) std::fprintf(stderr, "download: %s\n", opened->error.c_str());
  }
  return opened;
}

void Net_ReopenLibraryForTests() {
  std::lock_guard<std::mutex> lock(gCurlLock);
  OpenedCurl().reset();
}
