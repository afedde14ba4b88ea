#include "app/services/mcp/mcp_request_handler.h"

#include <glib.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "app/core/async/capture_failure.h"
#include "app/core/log/log_failure.h"
#include "app/services/mcp/mcp_message_reader.h"
#include "app/services/mcp/mcp_request_guard.h"
#include "app/services/mcp/mcp_task_server.h"

namespace tovra {
namespace {

constexpr const char* kTag = "McpHttpServer";

LoopbackResponse emptyResponse(int status) { return LoopbackResponse{status, {}, {}}; }

// How often `name` was sent; a second Host or Origin could tell the gate one thing and a proxy another.
std::size_t headerCount(const LoopbackRequest& request, std::string_view name) {
  return static_cast<std::size_t>(std::count_if(request.headers.begin(), request.headers.end(), [&](const auto& header) {
    return header.first.size() == name.size() && g_ascii_strncasecmp(header.first.c_str(), name.data(), name.size()) == 0;
  }));
}

LoopbackResponse jsonResponse(int status, const nlohmann::ordered_json& body) {
  return LoopbackResponse{status,
                          {{"Content-Type", "application/json; charset=utf-8"}},
                          body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

LoopbackResponse protocolError(const McpBodyError& error) {
  nlohmann::ordered_json detail = nlohmann::ordered_json::object();
  detail["code"] = error.code;
  detail["message"] = error.message;
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["jsonrpc"] = "2.0";
  body["id"] = nullptr;
  body["error"] = std::move(detail);
  return jsonResponse(400, body);
}

Task<LoopbackResponse> answerMessage(std::shared_ptr<McpTaskServer> handler, nlohmann::ordered_json message) {
  std::optional<nlohmann::ordered_json> answer = co_await handler->handle(std::move(message));
  if (!answer) co_return emptyResponse(202);
  co_return jsonResponse(200, *answer);
}

}  // namespace

Task<LoopbackResponse> answerMcpRequest(std::shared_ptr<McpTaskServer> handler, int port, LoopbackRequest request) {
  if (headerCount(request, "Host") > 1 || headerCount(request, "Origin") > 1) co_return emptyResponse(403);
  const std::optional<std::string> host = request.header("Host");
  const std::optional<std::string> origin = request.header("Origin");
  if (!isAllowedMcpRequest(host ? std::optional<std::string_view>(*host) : std::nullopt,
                           origin ? std::optional<std::string_view>(*origin) : std::nullopt, port))
    co_return emptyResponse(403);
  if (request.path != "/mcp") co_return emptyResponse(404);
  if (request.method != "POST") co_return LoopbackResponse{405, {{"allow", "POST"}}, {}};
  const std::optional<std::string> contentType = request.header("Content-Type");
  if (headerCount(request, "Content-Type") != 1 || !isJsonContentType(*contentType)) co_return emptyResponse(415);

  std::variant<nlohmann::ordered_json, McpBodyError> message = readMcpMessage(request.body);
  if (auto* error = std::get_if<McpBodyError>(&message)) co_return protocolError(*error);
  Captured<LoopbackResponse> outcome =
      co_await captureFailure(answerMessage(std::move(handler), std::move(std::get<nlohmann::ordered_json>(message))));
  if (!outcome.failure) co_return std::move(*outcome.value);
  logFailure(kTag, "Failed to handle MCP request", outcome.failure);
  co_return emptyResponse(500);
}

}  // namespace tovra
