// HTTP and HTTPS transfers for the download command, over libcurl. One call runs one
// request to its end on the calling thread (the download worker): it connects (through the
// system's proxy, none, or a named one), sends the request, follows redirects to http and
// https only (never from https down to http), and hands the final response's body to a sink
// block by block. Only a final status of 200 counts as a response; its body is passed on.
//
// Certificates: the peer must chain to a trusted authority, but an expired or not yet valid
// certificate and a certificate for another host name are accepted, as the download has
// always accepted them.
//
// Limits: a connection must stand within the connect time limit, and a transfer that moves
// less than the low-speed limit on average (1 KB a second) for the stall limit (60 seconds)
// ends as timed out, so that a server that trickles ends as surely as one that went silent.
// A raised cancel token ends a transfer within about a second.
//
// libcurl is opened with the first transfer (see net_curl_api.h). When it cannot be loaded
// every transfer ends as NoLibrary, and the first one that does is marked, for the one report.
//
// Under the headless device every address but 127.0.0.1 is refused, so no test reaches
// beyond this machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/timer.h"

enum class Net_Proxy : uint8_t {
  System,  // the environment's proxy settings (http_proxy, https_proxy, no_proxy ...)
  Direct,  // no proxy at all
  Named,   // Net_Request::proxyHost
};

struct Net_Request {
  std::string url;  // as sent; raw spaces, control bytes and bytes >= 0x80 are encoded
  bool post = false;
  std::string contentType;  // POST: the Content-Type header's value
  std::string body;         // POST: sent exactly as given
  Net_Proxy proxy = Net_Proxy::System;
  std::string proxyHost;  // "host:port"
  std::string userAgent;
};

// Receives the response, on the transfer's thread.
class Net_Sink {
 public:
  virtual ~Net_Sink() = default;
  // Once, when the final response has status 200, before any block: its announced body
  // length (-1 when it announces none). False ends the transfer (Net_Outcome::Stopped).
  virtual bool OnResponse(int64_t length) = 0;
  // The next piece of the body (never more than an announced length). False ends the
  // transfer (Net_Outcome::Stopped).
  virtual bool OnBlock(std::span<const uint8_t> block) = 0;
};

enum class Net_Outcome : uint8_t {
  Ok,             // status 200 and the whole body delivered
  NoClient,       // the HTTP client could not be set up
  NoLibrary,      // libcurl (or the OpenSSL it uses) could not be loaded
  BadUrl,         // a URL that cannot be parsed, or a scheme other than http and https
  ConnectFailed,  // name, connection, TLS or sending failed, or the reply was no HTTP
  HttpStatus,     // the final status was not 200 (its body is not delivered)
  ReadBroken,     // the response broke off after its status line (short body, reset ...)
  TimedOut,       // the connect time limit or the stall limit ran out
  Cancelled,      // the token was raised
  Stopped,        // the sink asked to stop
};

struct Net_Result {
  Net_Outcome outcome = Net_Outcome::NoClient;
  int32_t status = -1;     // status code of the final response; -1 when none came
  bool responded = false;  // OnResponse was called
  bool firstMiss = false;  // NoLibrary: the first transfer that found the library missing
};

Net_Result Net_Perform(const Net_Request& request, Net_Sink& sink, Time_CancelToken& cancel);

// Time limits and extra trust; the defaults serve players, tests shorten the limits and
// trust their own authority.
inline constexpr int kNetConnectTimeoutSeconds = 30;
inline constexpr int kNetStallSeconds = 60;
inline constexpr int kNetLowSpeedBytesPerSecond = 1024;
struct Net_Options {
  int connectTimeoutSeconds = kNetConnectTimeoutSeconds;
  int stallSeconds = kNetStallSeconds;  // the time a transfer may stay under the low speed
  int lowSpeedBytesPerSecond = kNetLowSpeedBytesPerSecond;
  std::string extraCaFile;  // a PEM file of authorities trusted besides the system's
};
void Net_SetOptions(const Net_Options& options);
Net_Options Net_GetOptions();

// Tests: forgets the opened libcurl, so that the next transfer opens it anew (a name blocked
// with Sys_BlockSharedLibraryForTests then fails to load) and a missing one is reported anew.
// Transfers that run keep the one they opened.
void Net_ReopenLibraryForTests();
