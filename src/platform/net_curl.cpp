// Net_Perform over one libcurl easy handle per transfer; certificate dates are forgiven in
// OpenSSL's verify callback, which libcurl lets us install on its TLS context. Every call
// into either library goes through the table opened with the first transfer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/device_backend.h"
#include "platform/net.h"
#include "platform/net_curl_api.h"

namespace {

// The size of the blocks libcurl hands over: the download reads 4 KiB at a time.
constexpr long kBlockBytes = 4096;
constexpr long kMaxRedirects = 10;

std::mutex& OptionsLock() {
  static std::mutex lock;
  return lock;
}
Net_Options& StoredOptions() {
  static Net_Options options;
  return options;
}

// OpenSSL's verify callback has no room for our data: it finds the table here. Every table
// opened holds the same functions of the one OpenSSL in the process.
std::atomic<const Net_CurlApi*> gVerifyApi{nullptr};

// Expired and not-yet-valid certificates pass; every other verification error stands.
int ForgiveCertificateDates(int preverified, X509_STORE_CTX* store) {
  if (preverified) return 1;
  const Net_CurlApi* api = gVerifyApi.load();
  const int error = api->storeGetError(store);
  if (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID) {
    // libcurl reads the kept verify result after the handshake; clear it as well.
    api->storeSetError(store, X509_V_OK);
    return 1;
  }
  return 0;
}

struct Transfer {
  const Net_CurlApi* api = nullptr;
  CURL* curl = nullptr;
  Net_Sink* sink = nullptr;
  Time_CancelToken* cancel = nullptr;
  std::string extraCaFile;
  bool responded = false;
  bool badStatus = false;
  bool stopped = false;
};

CURLcode SetUpTls(CURL*, void* context, void* user) {
  auto* ssl = static_cast<SSL_CTX*>(context);
  const Transfer& t = *static_cast<Transfer*>(user);
  if (!t.extraCaFile.empty()) {
    t.api->loadVerifyLocations(ssl, t.extraCaFile.c_str(), nullptr);
  }
  t.api->setVerify(ssl, SSL_VERIFY_PEER, ForgiveCertificateDates);
  return CURLE_OK;
}

long ResponseCode(const Transfer& t) {
  long code = 0;
  t.api->easyGetinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// The first block (or the end of a body-less response) of a 200 response: hand its length
// to the sink.
bool Respond(Transfer& t) {
  t.responded = true;
  curl_off_t length = -1;
  if (t.api->easyGetinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
    length = -1;
  }
  return t.sink->OnResponse(length < 0 ? -1 : static_cast<int64_t>(length));
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Any count other than `bytes` ends the transfer with a write error.
  const size_t stop = bytes == 0 ? 1 : 0;
  if (t.cancel->IsCancelled()) return stop;
  if (!t.responded) {
    // The status is judged at the first block: a redirect's body never arrives here, and
    // an error page's body is not the file.
    if (ResponseCode(t) != 200) {
      t.badStatus = true;
      return stop;
    }
    if (!Respond(t)) {
      t.stopped = true;
      return stop;
    }
  }
  if (bytes == 0) return 0;
  if (!t.sink->OnBlock({reinterpret_cast<const uint8_t*>(data), bytes})) {
    t.stopped = true;
    return stop;
  }
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancel->IsCancelled() ? 1 : 0;
}

// The headless device's sockets: 127.0.0.1 only.
curl_socket_t OpenLoopbackOnly(void*, curlsocktype, struct curl_sockaddr* address) {
  if (address->family != AF_INET) return CURL_SOCKET_BAD;
  const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
  if (ntohl(in->sin_addr.s_addr) != INADDR_LOOPBACK) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

struct EasyDeleter {
  const Net_CurlApi* api;
  void operator()(CURL* curl) const { api->easyCleanup(curl); }
};
struct ListDeleter {
  const Net_CurlApi* api;
  void operator()(curl_slist* list) const { api->slistFreeAll(list); }
};

Net_Outcome OutcomeOf(CURLcode code, long status, const Transfer& t) {
  if (t.cancel->IsCancelled() || code == CURLE_ABORTED_BY_CALLBACK) return Net_Outcome::Cancelled;
  if (t.badStatus) return Net_Outcome::HttpStatus;
  if (t.stopped) return Net_Outcome::Stopped;
  switch (code) {
    case CURLE_OK:
      return status == 200 ? Net_Outcome::Ok : Net_Outcome::HttpStatus;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return Net_Outcome::BadUrl;
    case CURLE_OPERATION_TIMEDOUT:
      return Net_Outcome::TimedOut;
    default:
      // A 200 whose body broke off is a broken read; anything earlier never connected.
      if (status == 200) return Net_Outcome::ReadBroken;
      return status > 0 && !t.responded ? Net_Outcome::HttpStatus : Net_Outcome::ConnectFailed;
  }
}

}  // namespace

void Net_SetOptions(const Net_Options& options) {
  std::lock_guard<std::mutex> guard(OptionsLock());
  StoredOptions() = options;
}

Net_Options Net_GetOptions() {
  std::lock_guard<std::mutex> guard(OptionsLock());
  return StoredOptions();
}

Net_Result Net_Perform(const Net_Request& request, Net_Sink& sink, Time_CancelToken& cancel) {
  Net_Result result;
  const std::shared_ptr<Net_CurlLibrary> library = Net_OpenCurl();
  if (!library->api) {
    result.outcome = Net_Outcome::NoLibrary;
    result.firstMiss = !library->reported.exchange(true);
    return result;
  }
  const Net_CurlApi& api = *library->api;
  gVerifyApi.store(&api);
  const Net_Options options = Net_GetOptions();
  std::unique_ptr<CURL, EasyDeleter> curl(api.easyInit(), EasyDeleter{&api});
  if (!curl) return result;
  const auto setopt = api.easySetopt;
  Transfer t;
  t.api = &api;
  t.curl = curl.get();
  t.sink = &sink;
  t.cancel = &cancel;
  t.extraCaFile = options.extraCaFile;

  CURL* c = curl.get();
  setopt(c, CURLOPT_URL, request.url.c_str());
  setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A secure request never follows a redirect down to plain http.
  setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
         StartsWithNoCase(request.url, "https:") ? "https" : "http,https");
  setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

  curl_slist* headers = nullptr;
  if (request.post) {
    headers = api.slistAppend(headers, ("Content-Type: " + request.contentType).c_str());
    // A form POST carries no Accept header and never waits for "100 Continue".
    headers = api.slistAppend(headers, "Accept:");
    headers = api.slistAppend(headers, "Expect:");
    setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    setopt(c, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
  } else {
    headers = api.slistAppend(headers, "Accept: */*");
  }
  std::unique_ptr<curl_slist, ListDeleter> headerList(headers, ListDeleter{&api});
  setopt(c, CURLOPT_HTTPHEADER, headers);

  switch (request.proxy) {
    case Net_Proxy::System:
      break;  // libcurl reads the environment's proxy variables
    case Net_Proxy::Direct:
      setopt(c, CURLOPT_PROXY, "");
      break;
    case Net_Proxy::Named:
      setopt(c, CURLOPT_PROXY, request.proxyHost.c_str());
      break;
  }

  setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
  setopt(c, CURLOPT_SSL_CTX_FUNCTION, SetUpTls);
  setopt(c, CURLOPT_SSL_CTX_DATA, &t);

  setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  setopt(c, CURLOPT_WRITEDATA, &t);
  setopt(c, CURLOPT_NOPROGRESS, 0L);
  setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  setopt(c, CURLOPT_XFERINFODATA, &t);
  setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
  // A server that trickles keeps the worker as surely as one that went silent: both end at
  // the stall limit.
  setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedBytesPerSecond));
  setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallSeconds));
  setopt(c, CURLOPT_NOSIGNAL, 1L);
  setopt(c, CURLOPT_BUFFERSIZE, kBlockBytes);

  if (Device_Get().IsHeadless()) {
    setopt(c, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackOnly);
  }

  const CURLcode code = api.easyPerform(c);
  const long status = ResponseCode(t);
  result.status = status > 0 ? static_cast<int32_t>(status) : -1;
  if (code == CURLE_OK && status == 200 && !t.responded && !t.cancel->IsCancelled()) {
    // A 200 without a body never reached the write function.
    if (!Respond(t)) t.stopped = true;
  }
  result.outcome = OutcomeOf(code, status, t);
  result.responded = t.responded;
  return result;
}
