#include "app/core/http/loopback_server.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/worker.h"
#include "app/core/http/http_client.h"
#include "tests/support/raw_client.h"

namespace tovra {
namespace {

using testing::RawClient;

HttpResponse send(std::string method, std::string url, std::string body = {}) {
  HttpClient client;
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(body);
  return runUntilComplete(client.send(std::move(request)));
}

// Writes `raw` to 127.0.0.1:port from a worker thread and reads the answer until the server closes
// (or 5 s pass), so a test can send what our client never would: a chunked body, or headers that
// announce a body that never comes.
std::string exchangeRaw(int port, std::string raw) {
  auto job = [port, raw] {
    RawClient client(port, std::chrono::seconds(5));
    if (!client.connected) return std::string();
    client.send(raw);
    return client.receiveAll().bytes;
  };
  auto run = [](decltype(job) j) -> Task<std::string> { co_return co_await onWorker(std::move(j)); };
  return runUntilComplete(run(std::move(job)));
}

// Addresses of the listening TCP sockets on `port`, from the kernel's table ("0100007F" is 127.0.0.1).
std::vector<std::string> listeningAddresses(int port) {
  std::vector<std::string> out;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const auto colon = local.rfind(':');
      if (state == "0A" && std::stoi(local.substr(colon + 1), nullptr, 16) == port) out.push_back(local.substr(0, colon));
    }
  }
  return out;
}

TEST(LoopbackServer, ListensOnLoopbackOnlyOnAFreePort) {
  LoopbackServer server;
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(listeningAddresses(server.port()), std::vector<std::string>{"0100007F"});
  server.handle("/", [](const LoopbackRequest&) { return LoopbackResponse::text(200, "hi"); });
  EXPECT_EQ(send("GET", server.baseUrl() + "/").body, "hi");
}

TEST(LoopbackServer, TakesTheGivenPortAndFailsWhenItIsTaken) {
  int port;
  {
    LoopbackServer probe;
    port = probe.port();
  }
  LoopbackServer server(LoopbackServer::Options{.port = port});
  EXPECT_EQ(server.port(), port);
  EXPECT_THROW(LoopbackServer(LoopbackServer::Options{.port = port}), std::runtime_error);
}

TEST(LoopbackServer, RoutesToTheLongestRegisteredPath) {
  LoopbackServer server;
  auto answer = [](const char* who) {
    return [who](const LoopbackRequest& r) { return LoopbackResponse::text(200, std::string(who) + " " + r.path); };
  };
  server.handle("/auth", answer("auth"));
  server.handle("/auth/callback", answer("callback"));
  server.handle("/rest/v1/", answer("rest"));
  struct Case { const char* path; int status; const char* body; };
  const Case cases[] = {
      {"/auth", 200, "auth /auth"},
      {"/auth/other", 200, "auth /auth/other"},
      {"/auth/callback", 200, "callback /auth/callback"},
      {"/auth/callback/x", 200, "callback /auth/callback/x"},
      {"/authz", 404, nullptr},  // a prefix counts only at a segment boundary
      {"/rest/v1/tasks", 200, "rest /rest/v1/tasks"},
      {"/some%20thing", 404, nullptr},
      {"/", 404, nullptr},
  };
  for (const auto& c : cases) {
    const HttpResponse r = send("GET", server.baseUrl() + c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.path;
    }
  }
  server.handle("/", answer("root"));
  EXPECT_EQ(send("GET", server.baseUrl() + "/some%20thing").body, "root /some thing");
}

TEST(LoopbackServer, RefusesRequestsOverTheSizeBound) {
  LoopbackServer server(LoopbackServer::Options{.maxRequestBytes = 1000});
  int calls = 0;
  server.handle("/in", [&](const LoopbackRequest& r) {
    ++calls;
    return LoopbackResponse::text(200, std::to_string(r.body.size()));
  });

  EXPECT_EQ(send("POST", server.baseUrl() + "/in", std::string(1000, 'a')).body, "1000");
  // The connection is closed at once, so a client that goes on sending may meet a reset before it
  // reads the answer: these clients read it whatever became of their sending.
  for (std::size_t size : {1001, 300000}) {
    const std::string answer = exchangeRaw(server.port(), "POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                                              std::to_string(size) + "\r\n\r\n" + std::string(size, 'a'));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << size << ": " << answer;
  }
  EXPECT_EQ(calls, 1);

  // Announced as too large by a client that waits for "100 Continue": refused from the headers alone,
  // before any of the body is sent.
  const std::string early = exchangeRaw(
      server.port(), "POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500000000\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_TRUE(early.starts_with("HTTP/1.1 413")) << early;

  // Chunked, with no length announced: dropped as it grows past the bound, then refused.
  std::string chunked = "POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (int i = 0; i < 3; ++i) chunked += "258\r\n" + std::string(600, 'b') + "\r\n";
  chunked += "0\r\n\r\n";
  const std::string refused = exchangeRaw(server.port(), chunked);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 413")) << refused;

  std::string small = "POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  small += "258\r\n" + std::string(600, 'b') + "\r\n0\r\n\r\n";
  const std::string accepted = exchangeRaw(server.port(), small);
  EXPECT_TRUE(accepted.starts_with("HTTP/1.1 200")) << accepted;
  EXPECT_TRUE(accepted.ends_with("600")) << accepted;
  EXPECT_EQ(calls, 2);
}

Task<LoopbackResponse> answerWhenDone(Completer<LoopbackResponse> answer) { co_return co_await answer.future(); }

Task<void> fetchInto(HttpClient* client, std::string url, std::optional<HttpResponse>* out) {
  HttpRequest request;
  request.url = std::move(url);
  *out = co_await client->send(std::move(request));
}

void pumpUntil(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
}

TEST(LoopbackServer, AnAsyncHandlerDoesNotHoldUpOthers) {
  LoopbackServer server;
  Completer<LoopbackResponse> later;
  bool entered = false;
  server.handleAsync("/later", [later, &entered](LoopbackRequest) {
    entered = true;
    return answerWhenDone(later);
  });
  server.handle("/now", [](const LoopbackRequest&) { return LoopbackResponse::text(200, "now"); });

  HttpClient client;
  std::optional<HttpResponse> slow;
  spawn(fetchInto(&client, server.baseUrl() + "/later", &slow), "test");
  pumpUntil([&] { return entered; });
  ASSERT_TRUE(entered);

  EXPECT_EQ(send("GET", server.baseUrl() + "/now").body, "now");
  EXPECT_FALSE(slow.has_value());

  later.complete(LoopbackResponse::text(202, "later"));
  pumpUntil([&] { return slow.has_value(); });
  ASSERT_TRUE(slow.has_value());
  EXPECT_EQ(slow->status, 202);
  EXPECT_EQ(slow->body, "later");
}

// An async answer given before the handler returns is sent without a pause; one given later unpauses
// the message. Either way the answer closes the connection: a second request sent on it is not read.
TEST(LoopbackServer, AsyncAnswersGivenAtOnceOrLaterAreSentAndCloseTheConnection) {
  LoopbackServer server;
  int calls = 0;
  server.handleAsync("/at-once", [&calls](LoopbackRequest request) -> Task<LoopbackResponse> {
    ++calls;
    co_return LoopbackResponse::text(200, "at once " + request.queryValue("n").value_or("?"));
  });
  server.handleAsync("/later", [&calls](LoopbackRequest) -> Task<LoopbackResponse> {
    ++calls;
    const int waited = co_await onWorker([] { return 7; });
    co_return LoopbackResponse::text(200, "later " + std::to_string(waited));
  });
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  const std::string atOnce = exchangeRaw(server.port(), "GET /at-once?n=1 HTTP/1.1\r\n" + host + "\r\n" +
                                                            "GET /at-once?n=2 HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_TRUE(atOnce.ends_with("at once 1")) << atOnce;
  EXPECT_NE(atOnce.find("\r\nConnection: close\r\n"), std::string::npos) << atOnce;
  const std::string later = exchangeRaw(server.port(), "GET /later HTTP/1.1\r\n" + host + "\r\n" +
                                                           "GET /at-once?n=3 HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_TRUE(later.ends_with("later 7")) << later;
  EXPECT_NE(later.find("\r\nConnection: close\r\n"), std::string::npos) << later;
  EXPECT_EQ(calls, 2);
}

// Entries of /proc/self/fd: every descriptor the process holds.
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Connects, sends `raw`, reads one answer of `Content-Length` bytes and hangs up at once, as a one-shot
// client such as curl does; gives the answer's head.
std::string oneShot(int port, const std::string& raw) {
  RawClient client(port);
  std::string answer;
  if (client.connected && client.send(raw)) {
    for (std::string chunk; !(chunk = client.receiveSome()).empty();) {
      answer += chunk;
      const std::size_t end = answer.find("\r\n\r\n");
      const std::size_t length = answer.find("Content-Length: ");
      if (end != std::string::npos && length != std::string::npos &&
          answer.size() >= end + 4 + std::stoul(answer.substr(length + 16)))
        break;
    }
  }
  client.close();
  return answer.substr(0, answer.find("\r\n\r\n"));
}

// Clients that hang up after a keep-alive answer were never closed by the HTTP library: one descriptor
// lost per client, until the whole process ran out.
TEST(LoopbackServer, AThousandOneShotClientsLeaveTheDescriptorCountFlat) {
  LoopbackServer server;
  server.handle("/mcp", [](const LoopbackRequest&) { return LoopbackResponse::json(200, R"({"ok":true})"); });
  const std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                              "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  // The clients run on a worker while the main loop serves them; the count of those answered 200.
  auto clients = [port = server.port(), request](int count) {
    auto job = [port, request, count] {
      int answered = 0;
      for (int i = 0; i < count; ++i)
        if (oneShot(port, request).starts_with("HTTP/1.1 200")) ++answered;
      return answered;
    };
    auto run = [](decltype(job) j) -> Task<int> { co_return co_await onWorker(std::move(j)); };
    return run(std::move(job));
  };
  EXPECT_EQ(runUntilComplete(clients(10)), 10);  // the worker pool and the main loop's own descriptors are up
  pumpUntil([&] { return server.openConnections() == 0; });
  const std::size_t before = openDescriptors();

  EXPECT_EQ(runUntilComplete(clients(1000)), 1000);
  pumpUntil([&] { return server.openConnections() == 0; });

  EXPECT_EQ(server.openConnections(), 0u);
  EXPECT_LE(openDescriptors(), before + 2);  // room for a descriptor the main loop or a worker opens meanwhile
}

// The next bytes the server sends to `client`, read on a worker while the main loop serves.
std::string receiveSomeOnWorker(RawClient& client) {
  auto job = [&client] { return client.receiveSome(); };
  auto run = [](decltype(job) j) -> Task<std::string> { co_return co_await onWorker(std::move(j)); };
  return runUntilComplete(run(std::move(job)));
}

// A connection that never sent its request head was held for the whole idle time, so a process could
// keep the server full by opening new ones as the old were closed; one that sent a whole head and then
// trickled its body, or sent none of it, had the idle time on top. The whole request has one deadline.
TEST(LoopbackServer, ConnectionsWithoutAWholeRequestAreClosedAfterTheRequestTimeAndALateBodyIsNotHandled) {
  VirtualScheduler clock;
  ScopedScheduler scoped(clock);
  LoopbackServer server;
  int calls = 0;
  server.handle("/in", [&](const LoopbackRequest&) {
    ++calls;
    return LoopbackResponse::text(200, "in");
  });
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  RawClient silent(server.port());
  RawClient halfHead(server.port());
  halfHead.send("POST /in HTTP/1.1\r\n" + host);
  RawClient halfBody(server.port());
  halfBody.send("POST /in HTTP/1.1\r\n" + host + "Content-Length: 100\r\nExpect: 100-continue\r\n\r\n");
  RawClient wholeInTime(server.port());
  wholeInTime.send("POST /in HTTP/1.1\r\n" + host + "Content-Length: 40\r\nExpect: 100-continue\r\n\r\n");
  ASSERT_TRUE(silent.connected && halfHead.connected && halfBody.connected && wholeInTime.connected);
  // "100 Continue" comes once the head is read, before the clock moves.
  ASSERT_TRUE(receiveSomeOnWorker(halfBody).starts_with("HTTP/1.1 100")) << "the head was not read";
  ASSERT_TRUE(receiveSomeOnWorker(wholeInTime).starts_with("HTTP/1.1 100")) << "the head was not read";
  halfBody.send("0123456789");
  pumpUntil([&] { return server.openConnections() == 4; });
  ASSERT_EQ(server.openConnections(), 4u);

  clock.advance(std::chrono::seconds(9));
  drainMainContext();
  EXPECT_EQ(server.openConnections(), 4u);  // virtual time: nothing but the clock closes them
  // A body that ends within the time is handled, however late after its head.
  wholeInTime.send(std::string(40, 'w'));
  const std::optional<std::string> inTime = wholeInTime.readToClose();
  ASSERT_TRUE(inTime);
  EXPECT_TRUE(inTime->starts_with("HTTP/1.1 200")) << *inTime;
  EXPECT_EQ(calls, 1);

  clock.advance(std::chrono::seconds(1));
  pumpUntil([&] { return server.openConnections() == 0; });
  EXPECT_EQ(server.openConnections(), 0u);
  for (RawClient* client : {&silent, &halfHead, &halfBody}) EXPECT_EQ(client->readToClose(), "");

  // The rest of the body, after the time: nothing is read or answered.
  halfBody.send(std::string(90, 'l'));
  EXPECT_EQ(halfBody.readToClose(), "");
  drainMainContext();
  EXPECT_EQ(calls, 1);

  // A client that sends its request in time is answered as before.
  RawClient prompt(server.port());
  prompt.send("POST /in HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\nok");
  const std::optional<std::string> answer = prompt.readToClose();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << *answer;
  EXPECT_EQ(calls, 2);
}

// Requests were matched to their connection by the client's port alone. Two clients from different
// loopback addresses may share one: the second request then stopped the first one's idle clock again,
// and the other connection, still waiting for its answer, was shut down when its clock ran out.
TEST(LoopbackServer, ClientsOnTheSamePortFromTwoLoopbackAddressesKeepTheirOwnIdleClocks) {
  VirtualScheduler clock;
  ScopedScheduler scoped(clock);
  LoopbackServer server;
  std::vector<Completer<LoopbackResponse>> waiting;
  server.handleAsync("/wait", [&waiting](LoopbackRequest) {
    waiting.emplace_back();
    return answerWhenDone(waiting.back());
  });
  std::unique_ptr<RawClient> first, second;
  for (int attempt = 0; attempt < 20 && !(second && second->connected); ++attempt) {  // the port may be taken on .1
    first = std::make_unique<RawClient>(server.port(), "127.0.0.2");
    second = std::make_unique<RawClient>(server.port(), "127.0.0.1", first->localPort());
  }
  ASSERT_TRUE(first->connected && second->connected);
  ASSERT_EQ(first->localPort(), second->localPort());
  pumpUntil([&] { return server.openConnections() == 2; });  // both taken before either asks
  ASSERT_EQ(server.openConnections(), 2u);

  const std::string request = "GET /wait HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n";
  first->send(request);
  pumpUntil([&] { return waiting.size() == 1; });
  second->send(request);
  pumpUntil([&] { return waiting.size() == 2; });
  ASSERT_EQ(waiting.size(), 2u);

  clock.advance(std::chrono::seconds(31));  // both wait for us, not for their clients
  drainMainContext();
  for (auto& answer : waiting) answer.complete(LoopbackResponse::text(200, "done"));
  for (RawClient* client : {first.get(), second.get()}) {
    const std::optional<std::string> answer = client->readToClose();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << *answer;
  }
  pumpUntil([&] { return server.openConnections() == 0; });
  EXPECT_EQ(server.openConnections(), 0u);
}

// Sixty-four idle connections, reopened as they were closed, locked every agent and sign-in out with
// 503, and so did sixty-four that sent a whole head promising a body and then nothing, or a byte now and
// then: a new connection now closes the oldest one that has not sent a whole request, and none of them
// is held past the request time.
TEST(LoopbackServer, SeventySlowSendersDoNotLockOutARealRequest) {
  struct Case {
    const char* name;
    std::string start;    // sent at once
    std::string trickle;  // sent every two seconds after
    std::string rest;     // what would complete the request
  };
  const std::string head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const Case cases[] = {
      {"idle", "", "", head + "\r\n"},
      {"silent head", head + "X-Slow: ", "", "a\r\n\r\n"},
      {"trickling head", head + "X-Slow: ", "a", "\r\n\r\n"},
      {"silent body", head + "Content-Length: 40\r\n\r\n", "", std::string(40, 'b')},
      {"trickling body", head + "Content-Length: 40\r\n\r\n", "b", std::string(40, 'b')},
  };
  // A failed row does not stop the others: each one's asserts leave only its own lambda.
  auto serveBesideSlowSenders = [](const Case& c) {
    VirtualScheduler clock;  // the request time runs out only when the test moves the clock
    ScopedScheduler scoped(clock);
    LoopbackServer server;
    int calls = 0;
    server.handle("/", [&](const LoopbackRequest&) {
      ++calls;
      return LoopbackResponse::text(200, "hi");
    });
    std::vector<std::unique_ptr<RawClient>> slow;
    for (std::size_t i = 0; i < 70; ++i) {  // one at a time, so that they are taken in this order
      slow.push_back(std::make_unique<RawClient>(server.port()));
      ASSERT_TRUE(slow.back()->connected);
      if (!c.start.empty()) slow.back()->send(c.start);
      if (i < 64) {
        pumpUntil([&] { return server.openConnections() == i + 1; });
        ASSERT_EQ(server.openConnections(), i + 1);
        drainMainContext();  // what it sent is read before the next one comes
      } else {
        // The oldest slow one gives way, unanswered.
        ASSERT_EQ(slow[i - 64]->readToClose(), std::optional<std::string>("")) << i;
      }
    }
    for (int round = 0; round < 3; ++round) {  // well within the request time
      if (!c.trickle.empty())
        for (std::size_t i = 6; i < slow.size(); ++i) slow[i]->send(c.trickle);
      clock.advance(std::chrono::seconds(2));
    }

    const std::string answer = exchangeRaw(server.port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with("hi")) << answer;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(slow[6]->readToClose(), std::optional<std::string>(""));  // the oldest left gave way to it

    // Past the request time every slow one is closed, and what it sends then is never handled.
    clock.advance(std::chrono::seconds(4));
    pumpUntil([&] { return server.openConnections() == 0; });
    EXPECT_EQ(server.openConnections(), 0u);
    for (std::size_t i = 7; i < slow.size(); ++i) {
      slow[i]->send(c.rest);
      EXPECT_EQ(slow[i]->readToClose(), std::optional<std::string>("")) << i;
    }
    drainMainContext();
    EXPECT_EQ(calls, 1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveBesideSlowSenders(c);
  }
}

TEST(LoopbackServer, WhenEveryOneOfSixtyFourConnectionsHasAskedANewOneIsRefusedAtOnce) {
  LoopbackServer server;
  std::vector<Completer<LoopbackResponse>> waiting;
  server.handleAsync("/wait", [&waiting](LoopbackRequest) {
    waiting.emplace_back();
    return answerWhenDone(waiting.back());
  });
  server.handle("/", [](const LoopbackRequest&) { return LoopbackResponse::text(200, "hi"); });
  const std::string request = "GET /wait HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n";
  std::vector<std::unique_ptr<RawClient>> held;
  for (std::size_t i = 0; i < 64; ++i) {  // one at a time: the connects are made on the serving thread
    held.push_back(std::make_unique<RawClient>(server.port()));
    held.back()->send(request);
    pumpUntil([&] { return waiting.size() == i + 1; });
  }
  ASSERT_EQ(waiting.size(), 64u);
  ASSERT_EQ(server.openConnections(), 64u);

  RawClient refused(server.port());
  const std::optional<std::string> answer = refused.readToClose();  // no request sent: refused unasked
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 503")) << *answer;
  EXPECT_EQ(server.openConnections(), 64u);

  waiting.back().complete(LoopbackResponse::text(200, "done"));
  const std::optional<std::string> done = held.back()->readToClose();
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->starts_with("HTTP/1.1 200")) << *done;
  pumpUntil([&] { return server.openConnections() == 63; });
  EXPECT_EQ(send("GET", server.baseUrl() + "/").body, "hi");
  for (std::size_t i = 0; i + 1 < waiting.size(); ++i) waiting[i].complete(LoopbackResponse::text(200, "done"));
}

// A body over the bound was read to its end on the main loop before it was answered: a client sending
// as fast as the machine allows held the loop for up to a second.
TEST(LoopbackServer, ABodyOverTheBoundIsAnsweredAndClosedBeforeTheClientHasSentIt) {
  LoopbackServer server(LoopbackServer::Options{.maxRequestBytes = 1000});
  int calls = 0;
  server.handle("/in", [&](const LoopbackRequest&) {
    ++calls;
    return LoopbackResponse::text(200, "in");
  });
  constexpr std::size_t kPiece = 64 * 1024;
  constexpr std::size_t kPieces = 1024;  // 64 MiB, far more than the socket buffers on both ends hold
  struct Case {
    const char* name;
    std::string head;
    std::string piece;
    std::string end;
  };
  const Case cases[] = {
      {"announced",
       "POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(kPiece * kPieces) + "\r\n\r\n",
       std::string(kPiece, 'a'), ""},
      {"chunked", "POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
       "10000\r\n" + std::string(kPiece, 'b') + "\r\n", "0\r\n\r\n"},
  };
  struct Outcome {
    std::size_t sent = 0;  // whole pieces that went out
    RawClient::Received answer;
  };
  for (const Case& c : cases) {
    auto job = [port = server.port(), &c, kPiece, kPieces] {
      Outcome out;
      RawClient client(port);
      if (!client.connected || !client.send(c.head)) return out;
      while (out.sent < kPieces && client.send(c.piece)) ++out.sent;
      if (out.sent == kPieces) client.send(c.end);
      out.answer = client.receiveAll();
      return out;
    };
    auto run = [](decltype(job) j) -> Task<Outcome> { co_return co_await onWorker(std::move(j)); };
    const Outcome outcome = runUntilComplete(run(std::move(job)));
    EXPECT_LT(outcome.sent, kPieces) << c.name << ": the whole body was read";
    EXPECT_TRUE(outcome.answer.bytes.starts_with("HTTP/1.1 413")) << c.name << ": " << outcome.answer.bytes;
    EXPECT_TRUE(outcome.answer.closed) << c.name;
  }
  EXPECT_EQ(calls, 0);
  pumpUntil([&] { return server.openConnections() == 0; });
  EXPECT_EQ(send("POST", server.baseUrl() + "/in", "ok").body, "in");
}

// A length that cannot be read left the socket waiting for a body that never came.
TEST(LoopbackServer, ABadContentLengthIsRefusedFromTheHeadersAlone) {
  LoopbackServer server(LoopbackServer::Options{.maxRequestBytes = 1000});
  int calls = 0;
  server.handle("/in", [&](const LoopbackRequest&) {
    ++calls;
    return LoopbackResponse::text(200, "in");
  });
  struct Case {
    const char* length;
    const char* status;
  };
  const Case cases[] = {
      {"-5", "HTTP/1.1 400"},
      {"99999999999999999999", "HTTP/1.1 400"},  // 20 digits
      {"18446744073709551617", "HTTP/1.1 400"},
      {"0x10", "HTTP/1.1 400"},
      {"1e3", "HTTP/1.1 400"},
      {"5, 6", "HTTP/1.1 400"},
  };
  for (const Case& c : cases) {
    RawClient client(server.port());
    client.send("POST /in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::string(c.length) + "\r\n\r\n");
    const std::optional<std::string> answer = client.readToClose();  // the idle time is 30 s of real time
    ASSERT_TRUE(answer) << c.length << ": still waiting";
    EXPECT_TRUE(answer->starts_with(c.status)) << c.length << ": " << *answer;
  }
  EXPECT_EQ(calls, 0);
}

TEST(LoopbackServer, AThrowingHandlerAnswers500AndStopClosesThePort) {
  auto server = std::make_unique<LoopbackServer>();
  server->handle("/boom", [](const LoopbackRequest&) -> LoopbackResponse { throw std::runtime_error("broken"); });
  server->handleAsync("/boom-later", [](LoopbackRequest) -> Task<LoopbackResponse> {
    throw std::runtime_error("broken later");
    co_return LoopbackResponse{};
  });
  EXPECT_EQ(send("GET", server->baseUrl() + "/boom").status, 500);
  EXPECT_EQ(send("GET", server->baseUrl() + "/boom-later").status, 500);

  const std::string url = server->baseUrl() + "/boom";
  server->stop();
  HttpClient client;
  HttpRequest request;
  request.url = url;
  EXPECT_THROW(runUntilComplete(client.send(request)), HttpTransportError);
}

}  // namespace
}  // namespace tovra
