// The HTTP client against a real server on 127.0.0.1 (our Python script): what goes out on
// the wire, how each kind of response ends, the time limits, the proxy modes, the certificate
// rules, and a missing libcurl.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/loopback_server.h"
#include "platform/headless.h"
#include "platform/net.h"
#include "platform/shared_library.h"

namespace {

// Records everything Net_Perform hands to a sink: the number of responses and blocks, the
// announced length, the whole body and the largest block. goOn is the answer from both callbacks,
// so a test can make the sink refuse the transfer.
class RecordingSink : public Net_Sink {
 public:
  bool OnResponse(int64_t announced) override {
    ++responses;
    length = announced;
    return goOn;
  }
  bool OnBlock(std::span<const uint8_t> block) override {
    body.append(reinterpret_cast<const char*>(block.data()), block.size());
    ++blocks;
    maxBlock = std::max(maxBlock, block.size());
    return goOn;
  }
  int responses = 0;
  // Starts at -2 so three cases stay apart. -1 is what the chunked and no-length cases below
  // expect to see announced, 0 is an empty body, and -2 means OnResponse never ran.
  int64_t length = -2;
  std::string body;
  int blocks = 0;
  size_t maxBlock = 0;
  bool goOn = true;
};

// Byte i is i % 251, so the pattern repeats every 251 bytes. That cycle does not line up with
// 4096-byte blocks: byte 4096 is 4096 - 16*251 = 80. A lost, doubled or swapped block therefore
// changes the string.
std::string Pattern(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class NetTest : public ::testing::Test {
 protected:
  // Clears every proxy variable in both spellings and resets the options. A proxy from the shell,
  // or a stall limit or CA file left by an earlier test, could otherwise change where and how the
  // request goes.
  NetTest() {
    Headless_Start(Headless_Config{});
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
    Net_SetOptions(Net_Options{});
  }
  // http_proxy is the only variable a test here sets, in the proxy test. The options are reset
  // again so the next test starts from the defaults.
  ~NetTest() override {
    ::unsetenv("http_proxy");
    Net_SetOptions(Net_Options{});
  }

  // Every request made through this helper goes Direct, so the environment cannot reroute it. The
  // fixed user agent is what the first test expects on the wire.
  Net_Result Get(const std::string& url, RecordingSink& sink) {
    Net_Request request;
    request.url = url;
    request.userAgent = "ORLE RPG EDITOR";
    request.proxy = Net_Proxy::Direct;
    return Net_Perform(request, sink, cancel_);
  }

  // Shared by the tests' Get calls. gtest builds a fresh fixture for each test, so a Cancel raised
  // in one test does not reach the next.
  Time_CancelToken cancel_;
};

TEST_F(NetTest, GetSendsTheRequestAsTheGameExpectsAndDeliversTheBodyIn4KBlocks) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  RecordingSink sink;
  // The path names the body size: 10000 bytes, which needs at least three blocks of at most 4096.
  const Net_Result result = Get(server.Url("/data/10000"), sink);
  EXPECT_EQ(result.outcome, Net_Outcome::Ok);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(sink.responses, 1);
  EXPECT_EQ(sink.length, 10000);
  EXPECT_EQ(sink.body, Pattern(10000));
  EXPECT_LE(sink.maxBlock, 4096u);

  const std::vector<RecordedRequest> seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].line, "GET /data/10000 HTTP/1.1");
  EXPECT_EQ(seen[0].Header("User-Agent"), "ORLE RPG EDITOR");
  EXPECT_EQ(seen[0].Header("Accept"), "*/*");
  EXPECT_FALSE(seen[0].HasHeader("Expect"));
  EXPECT_FALSE(seen[0].HasHeader("Accept-Encoding"));
}

TEST_F(NetTest, PostSendsItsContentTypeAndBodyExactly) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  Net_Request request;
  request.url = server.Url("/form");
  request.post = true;
  request.contentType = "text/plain";
  // Carries bytes outside ASCII, so the test shows the body reaches the server byte for byte.
  request.body = std::string("a=1&b=\xE3\x81\x82\x01", 9);
  request.proxy = Net_Proxy::Direct;
  RecordingSink sink;
  EXPECT_EQ(Net_Perform(request, sink, cancel_).outcome, Net_Outcome::Ok);
  EXPECT_EQ(sink.body, "ok");
  const std::vector<RecordedRequest> seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].line, "POST /form HTTP/1.1");
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/plain");
  EXPECT_EQ(seen[0].body, request.body);
  EXPECT_FALSE(seen[0].HasHeader("Expect"));
  // Unlike the GET in the first test, a POST goes out with no Accept header.
  EXPECT_FALSE(seen[0].HasHeader("Accept"));
}

// One row per server path, with the outcome, status, announced length and body it should produce.
struct OutcomeCase {
  const char* name;
  std::string path;
  Net_Outcome outcome;
  int32_t status;
  int64_t length;  // announced to the sink; -2: OnResponse never called
  std::string body;
};

TEST_F(NetTest, EachKindOfResponseEndsWithItsOwnOutcome) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  // In these rows a redirect announces only the final response's 7 bytes. A body that ends early
  // keeps its status 200 and ends ReadBroken. Only the 10 announced bytes of an overlong body
  // reach the sink. The 404 and 204 rows never reach OnResponse, so their length stays -2.
  const std::vector<OutcomeCase> cases = {
      {"length", "/data/5000", Net_Outcome::Ok, 200, 5000, Pattern(5000)},
      {"chunked", "/chunked/5000", Net_Outcome::Ok, 200, -1, Pattern(5000)},
      {"no length, closed", "/nolength/3000", Net_Outcome::Ok, 200, -1, Pattern(3000)},
      {"empty", "/data/0", Net_Outcome::Ok, 200, 0, ""},
      {"404", "/status/404", Net_Outcome::HttpStatus, 404, -2, ""},
      {"204", "/status/204", Net_Outcome::HttpStatus, 204, -2, ""},
      {"redirect", "/redirect?to=/data/7", Net_Outcome::Ok, 200, 7, Pattern(7)},
      {"closes early", "/short/1000/100", Net_Outcome::ReadBroken, 200, 1000, Pattern(100)},
      {"body past its length", "/overlong", Net_Outcome::Ok, 200, 10, "0123456789"},
      {"negative length", "/negative", Net_Outcome::ConnectFailed, 200, -2, ""},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    const Net_Result result = Get(server.Url(c.path), sink);
    // The negative-length row is checked apart: any outcome but Ok passes, as long as the sink saw
    // no response.
    if (c.outcome == Net_Outcome::ConnectFailed) {
      // libcurl refuses a negative length; it is a failure, whichever name it gets.
      EXPECT_NE(result.outcome, Net_Outcome::Ok);
      EXPECT_EQ(sink.responses, 0);
      continue;
    }
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(sink.length, c.length);
    EXPECT_EQ(sink.body, c.body);
  }
}

TEST_F(NetTest, BadUrlsAndOtherSchemesAreRefusedWithoutAConnection) {
  // Each URL either cannot be parsed or names a scheme other than http or https. Either outcome
  // name is accepted, but no response may arrive.
  for (const char* url : {"ftp://localhost/x", "file:///etc/passwd", "http://", "not a url"}) {
    SCOPED_TRACE(url);
    RecordingSink sink;
    const Net_Outcome outcome = Get(url, sink).outcome;
    EXPECT_TRUE(outcome == Net_Outcome::BadUrl || outcome == Net_Outcome::ConnectFailed);
    EXPECT_EQ(sink.responses, 0);
  }
}

TEST_F(NetTest, TheHeadlessDeviceReachesNoAddressBut127001) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  RecordingSink sink;
  // Still this machine, but not the one address the tests may use.
  EXPECT_EQ(Get("http://127.0.0.2:" + std::to_string(server.port()) + "/data/1", sink).outcome,
            Net_Outcome::ConnectFailed);
  // The server recorded nothing, so the refusal came before any request reached its port.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetTest, ASilentServerEndsAtTheStallLimit) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  Net_Options options;
  // /silent sends nothing back, so with a one-second limit the transfer ends TimedOut before
  // OnResponse.
  options.stallSeconds = 1;
  Net_SetOptions(options);
  RecordingSink sink;
  const Net_Result result = Get(server.Url("/silent"), sink);
  EXPECT_EQ(result.outcome, Net_Outcome::TimedOut);
  EXPECT_EQ(sink.responses, 0);
}

TEST_F(NetTest, ATricklingServerEndsAtTheLowSpeedLimit) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  // Two bytes a second for eight seconds; under the low speed the whole stall limit.
  Net_Options options;
  options.stallSeconds = 2;
  Net_SetOptions(options);
  RecordingSink sink;
  const Net_Result result = Get(server.Url("/drip/16"), sink);
  EXPECT_EQ(result.outcome, Net_Outcome::TimedOut);
  // The headers do arrive, so OnResponse runs once, but fewer than all 16 bytes come before the
  // limit.
  EXPECT_EQ(sink.responses, 1);
  EXPECT_LT(sink.body.size(), 16u);
}

TEST_F(NetTest, WithoutLibcurlEveryTransferFailsAndOnlyTheFirstIsMarkedForTheReport) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  // Both transfers run between blocking and unblocking the library. The checks come after the
  // unblock, so libcurl is loadable again whatever they find.
  Sys_BlockSharedLibraryForTests("libcurl.so.4", true);
  Net_ReopenLibraryForTests();
  RecordingSink first, second;
  const Net_Result a = Get(server.Url("/data/10"), first);
  const Net_Result b = Get(server.Url("/data/10"), second);
  Sys_BlockSharedLibraryForTests("libcurl.so.4", false);
  Net_ReopenLibraryForTests();
  EXPECT_EQ(a.outcome, Net_Outcome::NoLibrary);
  EXPECT_TRUE(a.firstMiss);
  EXPECT_EQ(b.outcome, Net_Outcome::NoLibrary);
  // The first miss is marked for the report and the second is not, though both end NoLibrary.
  EXPECT_FALSE(b.firstMiss);
  EXPECT_EQ(first.responses + second.responses, 0);
  EXPECT_TRUE(server.Requests().empty());
  // Loadable again, it serves the next transfer.
  RecordingSink again;
  EXPECT_EQ(Get(server.Url("/data/10"), again).outcome, Net_Outcome::Ok);
  EXPECT_EQ(again.body, Pattern(10));
}

TEST_F(NetTest, ASinkOrTheCancelTokenStopsATransfer) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  RecordingSink refusing;
  // OnResponse returns false, which the test expects to end the transfer as Stopped.
  refusing.goOn = false;
  EXPECT_EQ(Get(server.Url("/data/100"), refusing).outcome, Net_Outcome::Stopped);

  // Raised before the start, and during a trickle that would take ten seconds.
  RecordingSink early;
  // Raised before Get is called, so this transfer expects Cancelled without the sink refusing
  // anything.
  cancel_.Cancel();
  EXPECT_EQ(Get(server.Url("/data/100"), early).outcome, Net_Outcome::Cancelled);
  // A fresh token, because cancel_ is already raised and would stop the next transfer at once.
  Time_CancelToken token;
  // Cancels the token once 300 bytes have arrived and still returns true. The end therefore comes
  // from the token, not from the sink; under 1000 bytes shows it stopped far short of 10000.
  class CancellingSink : public RecordingSink {
   public:
    explicit CancellingSink(Time_CancelToken& t) : token(t) {}
    bool OnBlock(std::span<const uint8_t> block) override {
      RecordingSink::OnBlock(block);
      if (body.size() >= 300) token.Cancel();
      return true;
    }
    Time_CancelToken& token;
  } trickle(token);
  Net_Request request;
  request.url = server.Url("/trickle/10000");
  request.proxy = Net_Proxy::Direct;
  EXPECT_EQ(Net_Perform(request, trickle, token).outcome, Net_Outcome::Cancelled);
  EXPECT_LT(trickle.body.size(), 1000u);
}

TEST_F(NetTest, TheProxyModesRouteTheRequest) {
  LoopbackServer proxy;
  LoopbackServer origin;
  ASSERT_TRUE(proxy.ok() && origin.ok());
  const std::string proxyHost = "127.0.0.1:" + std::to_string(proxy.port());

  // A named proxy gets the absolute form; the target's name is never looked up here.
  Net_Request request;
  // A .invalid host cannot be resolved, so Ok can only mean the request went through the proxy.
  request.url = "http://example.invalid/x";
  request.proxy = Net_Proxy::Named;
  request.proxyHost = proxyHost;
  RecordingSink named;
  EXPECT_EQ(Net_Perform(request, named, cancel_).outcome, Net_Outcome::Ok);

  // The system's settings: the environment's proxy.
  ::setenv("http_proxy", ("http://" + proxyHost).c_str(), 1);
  // System mode picks up the http_proxy set just above.
  request.proxy = Net_Proxy::System;
  request.url = "http://example.invalid/y";
  RecordingSink system;
  EXPECT_EQ(Net_Perform(request, system, cancel_).outcome, Net_Outcome::Ok);

  // Direct ignores the environment.
  request.proxy = Net_Proxy::Direct;
  // http_proxy is still set here, yet the request must reach the origin, leaving the proxy's count
  // at two.
  request.url = origin.Url("/z");
  RecordingSink direct;
  EXPECT_EQ(Net_Perform(request, direct, cancel_).outcome, Net_Outcome::Ok);

  const std::vector<RecordedRequest> viaProxy = proxy.Requests();
  ASSERT_EQ(viaProxy.size(), 2u);
  // Through a proxy the request line carries the absolute URL rather than just the path.
  EXPECT_EQ(viaProxy[0].line, "GET http://example.invalid/x HTTP/1.1");
  EXPECT_EQ(viaProxy[1].line, "GET http://example.invalid/y HTTP/1.1");
  const std::vector<RecordedRequest> atOrigin = origin.Requests();
  ASSERT_EQ(atOrigin.size(), 1u);
  EXPECT_EQ(atOrigin[0].line, "GET /z HTTP/1.1");
}

class NetTlsTest : public NetTest {
 protected:
  static void SetUpTestSuite() {
    // One folder per process id, so simultaneous runs do not share certificate files. It is
    // created once before the suite's first test.
    folder_ = new std::string(std::filesystem::temp_directory_path() /
                              ("net_certs_" + std::to_string(::getpid())));
    // The result is kept rather than asserted here; each test asserts made_ first.
    made_ = MakeTestCertificates(*folder_);
  }
  static void TearDownTestSuite() {
    // The error_code overload keeps a missing folder from throwing during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(*folder_, ignored);
    delete folder_;
  }
  static std::string File(const std::string& name) { return *folder_ + "/" + name; }
  // Adds the test authority as an extra CA file. The fixture destructor resets the options again
  // after the test.
  void TrustTestAuthority() {
    Net_Options options;
    options.extraCaFile = File("ca.pem");
    Net_SetOptions(options);
  }

  static std::string* folder_;
  static bool made_;
};
std::string* NetTlsTest::folder_ = nullptr;
bool NetTlsTest::made_ = false;

TEST_F(NetTlsTest, DatesAndHostNamesAreForgivenButAnUnknownAuthorityIsNot) {
  ASSERT_TRUE(made_);
  TrustTestAuthority();
  const struct {
    const char* certificate;
    bool accepted;
  } cases[] = {{"good", true}, {"expired", true}, {"wronghost", true}, {"selfsigned", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.certificate);
    LoopbackServer server(File(std::string(c.certificate) + ".pem"),
                          File(std::string(c.certificate) + ".key"));
    ASSERT_TRUE(server.ok());
    RecordingSink sink;
    const Net_Result result = Get(server.Url("/data/20"), sink);
    if (c.accepted) {
      EXPECT_EQ(result.outcome, Net_Outcome::Ok);
      EXPECT_EQ(sink.body, Pattern(20));
    } else {
      EXPECT_EQ(result.outcome, Net_Outcome::ConnectFailed);
      // No request was recorded, so the handshake failed before any HTTP was sent.
      EXPECT_TRUE(server.Requests().empty());
    }
  }
  // Without the test authority even the good certificate is unknown.
  Net_SetOptions(Net_Options{});
  LoopbackServer server(File("good.pem"), File("good.key"));
  RecordingSink sink;
  EXPECT_EQ(Get(server.Url("/data/20"), sink).outcome, Net_Outcome::ConnectFailed);
}

TEST_F(NetTlsTest, ASecureRequestNeverFollowsARedirectDownToPlainHttp) {
  ASSERT_TRUE(made_);
  TrustTestAuthority();
  LoopbackServer plain;
  LoopbackServer secure(File("good.pem"), File("good.key"));
  ASSERT_TRUE(plain.ok() && secure.ok());
  RecordingSink sink;
  // An https server redirects to a plain http URL. Any outcome but Ok passes, as long as the plain
  // server sees nothing.
  const Net_Result result = Get(secure.Url("/redirect?to=" + plain.Url("/data/5")), sink);
  EXPECT_NE(result.outcome, Net_Outcome::Ok);
  EXPECT_TRUE(plain.Requests().empty());
  // Plain to plain is followed.
  RecordingSink followed;
  // The same redirect path served over plain http is followed to the 5-byte body.
  EXPECT_EQ(Get(plain.Url("/redirect?to=" + plain.Url("/data/5")), followed).outcome,
            Net_Outcome::Ok);
  EXPECT_EQ(followed.body, Pattern(5));
}

}  // namespace
