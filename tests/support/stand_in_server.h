// StandInServer: an outside service played by the test, on a loopback port in the test process.
//
// It records every request and answers from a script: per method and path, a queue of responses
// (used in order), then a handler function, else 404. Clients under test take base URLs in their
// constructors, so a test points them at baseUrl().
//
//   StandInServer server;
//   server.enqueue("POST", "/api/42/envelope/", LoopbackResponse::json(200, "{}"));
//   ... run the client against server.baseUrl() ...
//   ASSERT_TRUE(server.waitForRequests(1));
//   EXPECT_EQ(server.requests()[0].header("X-Thing"), "yes");
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/http/loopback_server.h"

namespace tovra::testing {

class StandInServer {
 public:
  using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

  explicit StandInServer(LoopbackServer::Options options = {});
  // Stops listening and closes every connection; requests left hanging are dropped with them.
  ~StandInServer();

  std::string baseUrl() const { return _server.baseUrl(); }
  int port() const { return _server.port(); }

  // Answers the next request to `method` + `path` with `response`; several calls queue up in order.
  void enqueue(const std::string& method, const std::string& path, LoopbackResponse response);
  // Answers requests to `method` + `path` once the queue for them is empty.
  void on(const std::string& method, const std::string& path, Handler handler);
  // Requests to `method` + `path` never get an answer (for time-outs), until the server goes away.
  void hang(const std::string& method, const std::string& path);
  // Answers the requests left hanging with `response`; later ones are answered by the script again.
  void release(const std::string& method, const std::string& path, LoopbackResponse response);

  // Every request received, in order of arrival.
  const std::vector<LoopbackRequest>& requests() const { return _requests; }
  std::vector<LoopbackRequest> requestsTo(const std::string& method, const std::string& path) const;
  void clearRequests() { _requests.clear(); }

  // Runs the main loop until at least `count` requests have arrived or `timeout` (real time) passed.
  // For clients that send without being awaited.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  LoopbackServer& server() { return _server; }

 private:
  using Key = std::pair<std::string, std::string>;
  struct Script {
    std::deque<LoopbackResponse> queue;
    Handler handler;
    bool hangs = false;
  };
  Task<LoopbackResponse> _answer(LoopbackRequest request);

  LoopbackServer _server;
  std::map<Key, Script> _scripts;
  std::vector<LoopbackRequest> _requests;
  std::vector<std::pair<Key, Completer<LoopbackResponse>>> _hanging;
};

}  // namespace tovra::testing
