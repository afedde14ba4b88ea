// McpHttpServer on a real loopback socket: the answers of the HTTP surface byte for byte, the Host and
// Origin gate against web pages, the body bounds, and the start/stop states.
#include "app/services/mcp/mcp_http_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/worker.h"
#include "app/core/http/loopback_server.h"
#include "app/services/mcp/mcp_task_server.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/raw_client.h"

namespace tovra {
namespace {

// Writes `raw` to 127.0.0.1:port from a worker thread and reads until the server closes.
std::string exchange(int port, std::string raw) {
  auto job = [port, raw] {
    testing::RawClient client(port);
    if (!client.connected) return std::string();
    client.send(raw);
    return client.receiveAll().bytes;
  };
  auto run = [](decltype(job) j) -> Task<std::string> { co_return co_await onWorker(std::move(j)); };
  return runUntilComplete(run(std::move(job)));
}

struct Answer {
  int status = 0;
  std::string headers;  // lower-cased header lines
  std::string body;
};

Answer parse(const std::string& raw) {
  Answer out;
  const std::size_t end = raw.find("\r\n\r\n");
  if (raw.size() < 12 || end == std::string::npos) return out;
  out.status = std::stoi(raw.substr(9, 3));
  out.headers = raw.substr(0, end);
  for (char& c : out.headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  out.body = raw.substr(end + 4);
  return out;
}

int freePort() {
  LoopbackServer probe;
  return probe.port();
}

class McpHttpServerTest : public ::testing::Test {
 protected:
  McpHttpServerTest() { runUntilComplete(server.start()); }
  ~McpHttpServerTest() override { runUntilComplete(server.stop()); }

  Answer post(const std::string& path, const std::string& body, const std::string& extraHeaders = {},
              const std::string& method = "POST", std::optional<std::string> host = std::nullopt,
              std::optional<std::string> contentType = "application/json") {
    const std::string hostLine = "Host: " + host.value_or("127.0.0.1:" + std::to_string(server.port())) + "\r\n";
    const std::string typeLine = contentType ? "Content-Type: " + *contentType + "\r\n" : "";
    return parse(exchange(server.port(), method + " " + path + " HTTP/1.1\r\n" + hostLine + extraHeaders + typeLine +
                                             "Content-Length: " + std::to_string(body.size()) +
                                             "\r\nConnection: close\r\n\r\n" + body));
  }

  std::shared_ptr<McpTaskServer> handler =
      std::make_shared<McpTaskServer>([] { return std::shared_ptr<TaskService>(); }, [] {});
  McpHttpServer server{handler, 0};
};

constexpr const char* kPing = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";

TEST_F(McpHttpServerTest, AnswersEachRequestWithTheStatusAndBodyOfItsKind) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    int status;
    std::string answer;
  };
  const std::string parseError = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
  const std::string notOneObject =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Expected a single JSON-RPC message object"}})";
  const Case cases[] = {
      {"ping", "POST", "/mcp", kPing, 200, R"({"jsonrpc":"2.0","id":7,"result":{}})"},
      {"query ignored", "POST", "/mcp?session=1", kPing, 200, R"({"jsonrpc":"2.0","id":7,"result":{}})"},
      {"other path", "POST", "/other", kPing, 404, ""},
      {"trailing slash", "POST", "/mcp/", kPing, 404, ""},
      {"GET", "GET", "/mcp", "", 405, ""},
      {"DELETE", "DELETE", "/mcp", "", 405, ""},
      {"empty body", "POST", "/mcp", "", 400, parseError},
      {"not JSON", "POST", "/mcp", "{\"id\":", 400, parseError},
      {"bad UTF-8", "POST", "/mcp", "{\"jsonrpc\":\"2.0\",\"id\":\"\xC3\x28\",\"method\":\"ping\"}", 400, parseError},
      {"too deep", "POST", "/mcp",
       R"({"jsonrpc":"2.0","method":"ping","id":)" + std::string(100000, '[') + std::string(100000, ']') + "}", 400,
       parseError},
      {"empty array", "POST", "/mcp", "[]", 400, notOneObject},
      {"batch", "POST", "/mcp", std::string("[") + kPing + "]", 400, notOneObject},
      {"number", "POST", "/mcp", "42", 400, notOneObject},
      {"notification", "POST", "/mcp", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202, ""},
  };
  for (const Case& c : cases) {
    const Answer answer = post(c.path, c.body, {}, c.method);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_EQ(answer.body, c.answer) << c.name;
    if (c.status == 405) {
      EXPECT_NE(answer.headers.find("\r\nallow: post"), std::string::npos) << c.name;
    }
    if (c.status == 200 || c.status == 400) {
      EXPECT_NE(answer.headers.find("content-type: application/json; charset=utf-8"), std::string::npos) << c.name;
    }
  }
}

TEST_F(McpHttpServerTest, RefusesRequestsFromWebPagesBeforeLookingAtThem) {
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string host;
    std::string extra;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "", 200},
      {"localhost:" + port, "", 200},
      {"LOCALHOST:" + port, "", 200},
      {"[::1]:" + port, "", 200},
      {"127.0.0.1:" + port, "Origin: http://localhost:3000\r\n", 200},  // loopback origin, any port
      {"127.0.0.1:" + port, "Origin: http://127.0.0.1\r\n", 200},
      {"rebound.example:" + port, "", 403},  // DNS rebinding
      {"127.0.0.1", "", 403},
      {"127.0.0.1:1", "", 403},
      {"127.0.0.1:" + port, "Origin: https://evil.example\r\n", 403},
      {"127.0.0.1:" + port, "Origin: null\r\n", 403},
      {"127.0.0.1:" + port, "Origin: http://127.0.0.1.evil.example\r\n", 403},
      {"127.0.0.1:" + port, "Origin: not a url\r\n", 403},
  };
  for (const Case& c : cases) {
    const Answer answer = post("/mcp", kPing, c.extra, "POST", c.host);
    EXPECT_EQ(answer.status, c.status) << c.host << " " << c.extra;
    if (c.status == 403) {
      EXPECT_EQ(answer.body, "") << c.host << " " << c.extra;
    }
  }
  // Refused before path and method too.
  EXPECT_EQ(post("/elsewhere", "", {}, "GET", "rebound.example:" + port).status, 403);
}

// A page may POST text/plain (or a form) across origins without asking first; a JSON POST it must ask
// about, and nothing here ever agrees. So only JSON is read.
TEST_F(McpHttpServerTest, APostThatIsNotJsonIsRefusedWith415) {
  struct Case {
    std::optional<std::string> contentType;
    int status;
  };
  const Case cases[] = {
      {"application/json", 200},
      {"application/json; charset=utf-8", 200},
      {"Application/JSON;charset=UTF-8", 200},
      {" application/json ", 200},
      {"text/plain", 415},
      {"text/plain; charset=utf-8", 415},
      {"application/x-www-form-urlencoded", 415},
      {"multipart/form-data; boundary=x", 415},
      {"application/jsonx", 415},
      {"application/json-patch+json", 415},
      {"", 415},
      {std::nullopt, 415},
  };
  for (const Case& c : cases) {
    const Answer answer = post("/mcp", kPing, {}, "POST", std::nullopt, c.contentType);
    EXPECT_EQ(answer.status, c.status) << c.contentType.value_or("(none)");
    if (c.status == 415) {
      EXPECT_EQ(answer.body, "") << c.contentType.value_or("(none)");
    }
  }
  // Two types, one of them JSON: which one a reader takes is not ours to guess.
  EXPECT_EQ(post("/mcp", kPing, "Content-Type: text/plain\r\n").status, 415);
}

// With two Host or Origin headers the gate read the first, and another reader may take the second.
TEST_F(McpHttpServerTest, ADuplicatedHostOrOriginIsRefused) {
  const std::string here = "127.0.0.1:" + std::to_string(server.port());
  struct Case {
    const char* name;
    std::string extra;
  };
  const Case cases[] = {
      {"second Host, foreign", "Host: rebound.example:" + std::to_string(server.port()) + "\r\n"},
      {"second Host, the same", "Host: " + here + "\r\n"},
      {"two Origins, loopback then foreign", "Origin: http://localhost\r\nOrigin: https://evil.example\r\n"},
      {"two Origins, both loopback", "Origin: http://localhost\r\nOrigin: http://localhost\r\n"},
      {"two Origins, letter case", "Origin: http://localhost\r\norigin: https://evil.example\r\n"},
  };
  for (const Case& c : cases) {
    const Answer answer = post("/mcp", kPing, c.extra);
    EXPECT_TRUE(answer.status == 403 || answer.status == 400) << c.name << ": " << answer.status;
    EXPECT_EQ(answer.body.find("result"), std::string::npos) << c.name;
  }
  EXPECT_EQ(post("/mcp", kPing, "Origin: http://localhost\r\n").status, 200);
}

TEST_F(McpHttpServerTest, ABodyOverOneMebibyteIsRefusedAndTheNextRequestIsServed) {
  const std::string big = R"({"jsonrpc":"2.0","id":1,"method":"ping","pad":")" + std::string(1 << 20, 'x') + "\"}";
  EXPECT_EQ(post("/mcp", big).status, 413);
  EXPECT_EQ(post("/mcp", kPing).status, 200);
}

TEST(McpHttpServerStates, TwoStartsShareOneListenerAndStopThenStartBindsAgain) {
  auto handler = std::make_shared<McpTaskServer>([] { return std::shared_ptr<TaskService>(); }, [] {});
  const int port = freePort();
  McpHttpServer server(handler, port);
  EXPECT_EQ(server.state(), McpHttpServer::State::stopped);
  Task<void> first = server.start();
  Task<void> second = server.start();  // a second bind on the same port would fail
  EXPECT_EQ(server.state(), McpHttpServer::State::binding);
  runUntilComplete(std::move(first));
  runUntilComplete(std::move(second));
  EXPECT_EQ(server.state(), McpHttpServer::State::listening);
  EXPECT_EQ(server.port(), port);
  EXPECT_EQ(server.endpointUrl(), "http://127.0.0.1:" + std::to_string(port) + "/mcp");

  runUntilComplete(server.stop());
  EXPECT_EQ(server.state(), McpHttpServer::State::stopped);
  runUntilComplete(server.start());  // the port was given back
  EXPECT_EQ(server.state(), McpHttpServer::State::listening);
}

TEST(McpHttpServerStates, AStopDuringTheBindLeavesThePortFree) {
  auto handler = std::make_shared<McpTaskServer>([] { return std::shared_ptr<TaskService>(); }, [] {});
  const int port = freePort();
  McpHttpServer server(handler, port);
  Task<void> starting = server.start();
  Task<void> dropped = server.stop();  // not awaited: done on return
  runUntilComplete(std::move(starting));
  testing::settle();
  EXPECT_EQ(server.state(), McpHttpServer::State::stopped);
  EXPECT_NO_THROW(LoopbackServer(LoopbackServer::Options{.port = port}));
}

TEST(McpHttpServerStates, AFailedStartStaysFailedUntilStopped) {
  auto handler = std::make_shared<McpTaskServer>([] { return std::shared_ptr<TaskService>(); }, [] {});
  auto taken = std::make_unique<LoopbackServer>();
  McpHttpServer server(handler, taken->port());
  EXPECT_THROW(runUntilComplete(server.start()), std::runtime_error);
  EXPECT_EQ(server.state(), McpHttpServer::State::failed);
  taken.reset();
  EXPECT_THROW(runUntilComplete(server.start()), std::runtime_error);  // the held outcome, no new bind
  runUntilComplete(server.stop());
  runUntilComplete(server.start());
  EXPECT_EQ(server.state(), McpHttpServer::State::listening);
}

}  // namespace
}  // namespace tovra
