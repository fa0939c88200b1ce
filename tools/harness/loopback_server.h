// A real HTTP (or HTTPS) server on 127.0.0.1 for the download tests and benchmarks: our
// Python script (loopback_server.py, beside this file) run as a child process for the
// lifetime of the object. It records every request it receives; its endpoints are listed
// in the script.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct RecordedRequest {
  std::string line;  // "GET /x HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The value of the first header of that name (ASCII case ignored); "" without one.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

class LoopbackServer {
 public:
  // Plain HTTP, or HTTPS with the PEM certificate and key given. The server ends by itself
  // after `lifetimeSeconds` in any case.
  explicit LoopbackServer(const std::string& certFile = {}, const std::string& keyFile = {},
                          int lifetimeSeconds = 60);
  // Closes the server's input and ends it by its pid.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://localhost:PORT/path" ("https" for a TLS server); another host name may be
  // given ("127.0.0.1").
  std::string Url(std::string_view path, std::string_view host = "localhost") const;
  // Every request recorded so far, in arrival order.
  std::vector<RecordedRequest> Requests() const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int port_ = 0;
  bool tls_ = false;
  std::string recordPath_;
};

// Makes the HTTPS tests' certificates in `folder` (created): ca.pem, and good, expired,
// wronghost and selfsigned, each a .pem and a .key. False when openssl fails.
bool MakeTestCertificates(const std::string& folder);

// Runs a program with arguments, waits for it and returns its exit status (-1 when it
// could not run).
int RunProgram(const std::vector<std::string>& words);
