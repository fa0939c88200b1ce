// The functions of libcurl, and of OpenSSL on libcurl's TLS context, that downloads call
// (internal to net_curl.cpp). Downloads are rare, so the player does not link these
// libraries: the first transfer opens them (shared_library.h) and looks each function up,
// typed by the library's own header. A library or a function that is missing leaves the
// table empty, and every transfer then ends as Net_Outcome::NoLibrary.
#pragma once

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/shared_library.h"

struct Net_CurlApi {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&SSL_CTX_load_verify_locations) loadVerifyLocations = nullptr;
  decltype(&SSL_CTX_set_verify) setVerify = nullptr;
  decltype(&X509_STORE_CTX_get_error) storeGetError = nullptr;
  decltype(&X509_STORE_CTX_set_error) storeSetError = nullptr;

  Sys_SharedLibrary curl;
  Sys_SharedLibrary ssl;
  Sys_SharedLibrary crypto;
};

// One attempt to open the libraries: the table when every function was found (libcurl's
// global set-up done), else null and why.
struct Net_CurlLibrary {
  std::unique_ptr<const Net_CurlApi> api;
  std::string error;
  std::atomic<bool> reported{false};  // a transfer has been told NoLibrary with firstMiss
};

// The libraries, opened by the first call from any thread; shared by the transfers that hold
// the result, so that forgetting it (below) never pulls it from under a running one.
std::shared_ptr<Net_CurlLibrary> Net_OpenCurl();
