/*
 * Runs the Python loopback server as a child process and reads back what it recorded. The
 * constructor makes a temporary record file, spawns the script with pipes on its stdin and stdout,
 * and takes the port from the first line the script prints. Requests parses the record file the
 * script writes, and the destructor closes the script's stdin, terminates and reaps the child,
 * then deletes the record file. RunProgram uses the same spawn helper for one-shot commands such
 * as the certificate script.
 */
#include "harness/loopback_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Handed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 20000;

// Starts `words` looked up on PATH, with stdin and stdout replaced by the given descriptors when
// they are not negative; -1 when the spawn fails. The argv pointers point into `words`, which
// outlives the call.
pid_t Spawn(const std::vector<std::string>& words, int stdinFd, int stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Any character that is not a hex digit counts as 0, so a malformed body still decodes to a byte
// rather than failing.
int FromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameNoCase(key, name)) return value;
  }
  return {};
}

// Unlike comparing Header with "", this tells a header that is present with an empty value from
// one that is absent.
bool RecordedRequest::HasHeader(std::string_view name) const {
  for (const auto& header : headers) {
    if (SameNoCase(header.first, name)) return true;
  }
  return false;
}

// Every early return leaves port_ at 0, so ok() reports the failure.
LoopbackServer::LoopbackServer(const std::string& certFile, const std::string& keyFile,
                               int lifetimeSeconds)
    : tls_(!certFile.empty()) {
  // mkstemp creates a file with a unique name; it is closed at once and only its path is kept, for
  // the script to write into.
  char pattern[] = "/tmp/loopback_record_XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) return;
  ::close(fd);
  recordPath_ = pattern;
  int in[2];
  int out[2];
  // O_CLOEXEC keeps all four pipe ends out of the child except the copies dup2 makes as stdin and
  // stdout, which lose the flag. The child therefore holds no write end of its own stdin, and
  // closing input_ reaches it as end of input.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  std::vector<std::string> words = {"python3",    PLAYER_TOOLS_DIR "/harness/loopback_server.py",
                                    "--record",   recordPath_,
                                    "--lifetime", std::to_string(lifetimeSeconds)};
  if (tls_) words.insert(words.end(), {"--cert", certFile, "--key", keyFile});
  pid_ = Spawn(words, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  // The parent keeps the write end of the script's stdin and the read end of its stdout; both are
  // stored before the spawn check, so the destructor closes them even when the spawn failed.
  input_ = in[1];
  output_ = out[0];
  if (pid_ < 0) return;
  // The first line is the port.
  std::string line;
  pollfd p{output_, POLLIN, 0};
  // Reads until a newline arrives, poll sees 20 s without data, or the pipe closes.
  while (line.find('\n') == std::string::npos && ::poll(&p, 1, kStartTimeoutMs) > 0) {
    char buffer[64];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  // atoi stops at the newline, and anything read after it is dropped; a line without digits gives
  // 0, which ok() reports as failure.
  port_ = std::atoi(line.c_str());
}

// The child is terminated and reaped before the record file is removed, so it is no longer running
// when the file goes.
LoopbackServer::~LoopbackServer() {
  if (input_ >= 0) ::close(input_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (output_ >= 0) ::close(output_);
  if (!recordPath_.empty()) std::remove(recordPath_.c_str());
}

std::string LoopbackServer::Url(std::string_view path, std::string_view host) const {
  std::string url = tls_ ? "https://" : "http://";
  url += host;
  url += ':';
  url += std::to_string(port_);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

// Record format: a LINE\t line starts a request, HEADER\tname\tvalue lines add headers, BODY\t
// lines carry the body as hex, and END closes the request. A request without END is not returned.
// The file is read again on each call, so requests that arrive later appear next time.
std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::vector<RecordedRequest> requests;
  std::ifstream in(recordPath_);
  std::string line;
  RecordedRequest current;
  while (std::getline(in, line)) {
    if (line.rfind("LINE\t", 0) == 0) {
      current = RecordedRequest{};
      current.line = line.substr(5);
    } else if (line.rfind("HEADER\t", 0) == 0) {
      // The name ends at the first tab after the prefix; the value may hold further tabs.
      const size_t tab = line.find('\t', 7);
      if (tab != std::string::npos) {
        current.headers.emplace_back(line.substr(7, tab - 7), line.substr(tab + 1));
      }
    } else if (line.rfind("BODY\t", 0) == 0) {
      const std::string hex = line.substr(5);
      // Two hex digits make a byte and a trailing odd digit is ignored; several BODY lines append
      // to one body.
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        current.body += static_cast<char>(FromHex(hex[i]) * 16 + FromHex(hex[i + 1]));
      }
    } else if (line == "END") {
      requests.push_back(current);
    }
  }
  return requests;
}

int RunProgram(const std::vector<std::string>& words) {
  const pid_t pid = Spawn(words, -1, -1);
  if (pid < 0) return -1;
  int status = 0;
  // -1 also when the wait fails or the program was ended by a signal.
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeTestCertificates(const std::string& folder) {
  return RunProgram({"bash", PLAYER_TOOLS_DIR "/harness/make_test_certs.sh", folder}) == 0;
}
