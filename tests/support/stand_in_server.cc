#include "tests/support/stand_in_server.h"

#include <glib.h>

namespace tovra::testing {
namespace {

Task<LoopbackResponse> waitFor(Completer<LoopbackResponse> answer) { co_return co_await answer.future(); }

}  // namespace

StandInServer::StandInServer(LoopbackServer::Options options) : _server(options) {
  // The handler runs synchronously up to its first suspension; only a hanging request suspends, and
  // that waits on a Completer this object completes, so no frame refers to `this` after it is gone.
  _server.handleAsync("/", [this](LoopbackRequest request) { return _answer(std::move(request)); });
}

StandInServer::~StandInServer() {
  _server.stop();
  for (auto& [key, answer] : _hanging) answer.complete(LoopbackResponse::text(503, "Stand-in server stopped"));
}

void StandInServer::enqueue(const std::string& method, const std::string& path, LoopbackResponse response) {
  _scripts[{method, path}].queue.push_back(std::move(response));
}

void StandInServer::on(const std::string& method, const std::string& path, Handler handler) {
  _scripts[{method, path}].handler = std::move(handler);
}

void StandInServer::hang(const std::string& method, const std::string& path) { _scripts[{method, path}].hangs = true; }

void StandInServer::release(const std::string& method, const std::string& path, LoopbackResponse response) {
  const Key key{method, path};
  _scripts[key].hangs = false;
  std::vector<Completer<LoopbackResponse>> answers;
  std::erase_if(_hanging, [&](auto& entry) {
    if (entry.first != key) return false;
    answers.push_back(entry.second);
    return true;
  });
  for (auto& answer : answers) answer.complete(response);
}

std::vector<LoopbackRequest> StandInServer::requestsTo(const std::string& method, const std::string& path) const {
  std::vector<LoopbackRequest> out;
  for (const auto& r : _requests)
    if (r.method == method && r.path == path) out.push_back(r);
  return out;
}

Task<LoopbackResponse> StandInServer::_answer(LoopbackRequest request) {
  _requests.push_back(request);
  auto it = _scripts.find({request.method, request.path});
  if (it == _scripts.end()) return ready(LoopbackResponse::text(404, "Not scripted"));
  Script& script = it->second;
  if (!script.queue.empty()) {
    LoopbackResponse response = std::move(script.queue.front());
    script.queue.pop_front();
    return ready(std::move(response));
  }
  if (script.handler) return ready(script.handler(request));
  if (script.hangs) {
    Completer<LoopbackResponse> answer;
    _hanging.emplace_back(it->first, answer);
    return waitFor(answer);
  }
  return ready(LoopbackResponse::text(404, "Not scripted"));
}

bool StandInServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) {
  const gint64 deadline = g_get_monotonic_time() + timeout.count() * 1000;
  GMainContext* context = g_main_context_default();
  while (_requests.size() < count) {
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0) return false;
    // Wake up by the deadline even when nothing else happens.
    GSource* wake = g_timeout_source_new(static_cast<guint>(left / 1000 + 1));
    g_source_set_callback(wake, [](gpointer) { return gboolean(G_SOURCE_REMOVE); }, nullptr, nullptr);
    g_source_attach(wake, context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(wake);
    g_source_unref(wake);
  }
  return true;
}

}  // namespace tovra::testing
