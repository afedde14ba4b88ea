#include "app/platform/channels/method_call.h"

#include <memory>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"

namespace tovra {
namespace {

std::string describe(MethodCallFailure::Kind kind, const std::string& code, const std::string& message) {
  switch (kind) {
    case MethodCallFailure::Kind::notImplemented: return "method not implemented";
    case MethodCallFailure::Kind::noHandler: return "no handler on the channel";
    case MethodCallFailure::Kind::error: break;
  }
  return message.empty() ? code : code + ": " + message;
}

}  // namespace

MethodCallFailure::MethodCallFailure(Kind kind, std::string code, const std::string& message)
    : std::runtime_error(describe(kind, code, message)), _kind(kind), _code(std::move(code)), _message(message) {}

Task<EncodableValue> invokeMethod(MethodChannel& channel, std::string method, EncodableValue arguments) {
  Completer<MethodResponse> reply;
  // The other side may answer later, from the main loop (the window channel waits for a helper process
  // to read a browser's address bar): the call counts as work in flight until it does.
  auto inFlight = std::make_shared<PendingWork>();
  // The engine may answer before invoke_method returns; the completer keeps that reply for the await.
  channel.invoke_method(method, std::move(arguments), [reply, inFlight](MethodResponse response) mutable {
    reply.complete(std::move(response));
    inFlight->release();
  });
  MethodResponse response = co_await reply.future();
  switch (response.kind) {
    case MethodResponse::Kind::success: co_return std::move(response.value);
    case MethodResponse::Kind::error:
      throw MethodCallFailure(MethodCallFailure::Kind::error, response.error_code, response.error_message);
    case MethodResponse::Kind::not_implemented:
      throw MethodCallFailure(MethodCallFailure::Kind::notImplemented, "", "");
    case MethodResponse::Kind::no_handler: break;
  }
  throw MethodCallFailure(MethodCallFailure::Kind::noHandler, "", "");
}

}  // namespace tovra
