#include "app/core/http/http_client.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/loopback_server.h"
#include "app/core/http/url.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using std::chrono::milliseconds;
using testing::StandInServer;
using Kind = HttpTransportError::Kind;

HttpResponse get(HttpClient& client, std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return runUntilComplete(client.send(std::move(request)));
}

// The kind of transport failure `request` ends in, or nullopt when a response came.
std::optional<Kind> failureOf(HttpClient& client, HttpRequest request) {
  try {
    runUntilComplete(client.send(std::move(request)));
    return std::nullopt;
  } catch (const HttpTransportError& e) {
    return e.kind();
  }
}

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
int closedPort() {
  LoopbackServer probe;
  return probe.port();
}

// A TCP server on 127.0.0.1 that answers every connection with plain text and hangs up: what a TLS
// client meets when it reaches something that does not speak TLS.
class PlainTextSocket {
 public:
  PlainTextSocket() : _service(g_socket_service_new()) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(_service), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                  nullptr, &bound, nullptr);
    _port = bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)) : 0;
    g_clear_object(&bound);
    g_object_unref(address);
    g_object_unref(loopback);
    g_signal_connect(_service, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
                       static constexpr char kReply[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
                       GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
                       g_output_stream_write_all(out, kReply, sizeof kReply - 1, nullptr, nullptr, nullptr);
                       g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
                       return gboolean(TRUE);
                     }),
                     nullptr);
    g_socket_service_start(_service);
  }
  ~PlainTextSocket() {
    g_socket_service_stop(_service);
    g_socket_listener_close(G_SOCKET_LISTENER(_service));
    g_object_unref(_service);
  }
  int port() const { return _port; }

 private:
  GSocketService* _service;
  int _port = 0;
};

void pumpUntil(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
}

TEST(HttpClient, SendsTheRequestAsWrittenAndReturnsTheResponse) {
  StandInServer server;
  server.enqueue("POST", "/v1/items", LoopbackResponse{201, {{"Content-Type", "application/json"}, {"X-Request-Id", "r-1"}}, R"({"id":7})"});
  HttpClient client;
  HttpRequest request;
  request.method = "POST";
  request.url = appendQuery(server.baseUrl() + "/v1/items", {{"q", "a b&c"}, {"n", "1"}});
  request.headers = {{"Authorization", "Bearer t"}, {"Content-Type", "application/json"}, {"X-Trace", "1"}, {"X-Trace", "2"}};
  request.body = std::string("{\"name\":\"x\0y\"}", 14);

  const HttpResponse response = runUntilComplete(client.send(request));

  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, R"({"id":7})");
  EXPECT_EQ(response.header("content-type"), "application/json");
  EXPECT_EQ(response.header("X-REQUEST-ID"), "r-1");
  ASSERT_EQ(server.requests().size(), 1u);
  const LoopbackRequest& got = server.requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/v1/items");
  EXPECT_EQ(got.rawQuery, "q=a%20b%26c&n=1");
  EXPECT_EQ(got.query, (QueryParameters{{"q", "a b&c"}, {"n", "1"}}));
  EXPECT_EQ(got.header("Authorization"), "Bearer t");
  EXPECT_EQ(got.header("Content-Type"), "application/json");
  EXPECT_EQ(got.body, request.body);  // bytes, embedded NUL included
  std::vector<std::string> traces;
  for (const auto& [name, value] : got.headers)
    if (name == "X-Trace") traces.push_back(value);
  EXPECT_EQ(traces, (std::vector<std::string>{"1", "2"}));
}

TEST(HttpClient, EveryStatusIsAResponseNotAFailure) {
  StandInServer server;
  const int statuses[] = {200, 204, 400, 401, 404, 409, 429, 500, 503};
  for (int status : statuses)
    server.enqueue("GET", "/s/" + std::to_string(status), LoopbackResponse::text(status, status == 204 ? "" : "body"));
  HttpClient client;
  for (int status : statuses) {
    const HttpResponse response = get(client, server.baseUrl() + "/s/" + std::to_string(status));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, status == 204 ? "" : "body") << status;
    EXPECT_EQ(response.isSuccess(), status < 300) << status;
  }
  // Nothing scripted: the stand-in says 404, which is still a response.
  EXPECT_EQ(get(client, server.baseUrl() + "/unscripted").status, 404);
}

TEST(HttpClient, TransportFailuresAreTypedByKind) {
  StandInServer server;
  server.hang("GET", "/slow");
  HttpClient client;

  HttpRequest slow;
  slow.url = server.baseUrl() + "/slow";
  slow.timeout = milliseconds(200);
  EXPECT_EQ(failureOf(client, slow), Kind::timeout);

  HttpRequest refused;
  refused.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  EXPECT_EQ(failureOf(client, refused), Kind::connection);

  PlainTextSocket plain;
  ASSERT_GT(plain.port(), 0);
  HttpRequest notTls;
  notTls.url = "https://127.0.0.1:" + std::to_string(plain.port()) + "/";
  notTls.timeout = std::chrono::seconds(5);
  EXPECT_EQ(failureOf(client, notTls), Kind::tls);
}

TEST(HttpClient, TheClientTimeOutAppliesWhenTheRequestSetsNone) {
  StandInServer server;
  server.hang("GET", "/slow");
  HttpClient::Options options;
  options.timeout = milliseconds(150);
  HttpClient client(options);
  HttpRequest request;
  request.url = server.baseUrl() + "/slow";
  EXPECT_EQ(failureOf(client, request), Kind::timeout);
  // The session is still usable afterwards (given time enough on a loaded machine).
  server.enqueue("GET", "/fast", LoopbackResponse::text(200, "ok"));
  HttpRequest fast;
  fast.url = server.baseUrl() + "/fast";
  fast.timeout = std::chrono::seconds(30);
  EXPECT_EQ(runUntilComplete(client.send(std::move(fast))).body, "ok");
}

TEST(HttpClient, DestroyingTheClientCancelsWhatIsInFlight) {
  StandInServer server;
  server.hang("GET", "/slow");
  auto client = std::make_unique<HttpClient>();
  std::optional<Kind> kind;
  auto wait = [](HttpClient* c, std::string url, std::optional<Kind>* out) -> Task<void> {
    HttpRequest request;
    request.url = std::move(url);
    try {
      co_await c->send(std::move(request));
    } catch (const HttpTransportError& e) {
      *out = e.kind();
    }
  };
  spawn(wait(client.get(), server.baseUrl() + "/slow", &kind), "test");
  ASSERT_TRUE(server.waitForRequests(1));
  client.reset();
  pumpUntil([&] { return kind.has_value(); });
  EXPECT_EQ(kind, Kind::cancelled);
}

TEST(HttpClient, RejectsWhatIsNotAnHttpUrl) {
  HttpClient client;
  for (const char* url : {"ftp://example.com/x", "not a url", ""}) {
    HttpRequest request;
    request.url = url;
    EXPECT_THROW(runUntilComplete(client.send(request)), std::invalid_argument) << url;
  }
}

// Virtual time must not run ahead while a reply is on its way: the timer due in five seconds fires only
// after the response is in.
TEST(HttpClient, VirtualTimeWaitsForTheReply) {
  StandInServer server;
  server.enqueue("GET", "/x", LoopbackResponse::text(200, "ok"));
  VirtualScheduler virtualTime;
  ScopedScheduler scoped(virtualTime);
  bool timerFired = false;
  virtualTime.schedule(std::chrono::seconds(5), [&] { timerFired = true; });
  const std::int64_t start = virtualTime.nowMicros();

  HttpClient client;
  auto fetch = [](HttpClient* c, std::string url, bool* fired) -> Task<bool> {
    HttpRequest request;
    request.url = std::move(url);
    HttpResponse response = co_await c->send(std::move(request));
    co_return response.body == "ok" && !*fired;
  };
  EXPECT_TRUE(runUntilComplete(fetch(&client, server.baseUrl() + "/x", &timerFired)));
  EXPECT_EQ(virtualTime.nowMicros(), start);
}

}  // namespace
}  // namespace tovra
