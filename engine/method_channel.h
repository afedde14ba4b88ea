// A named channel that speaks method calls through the standard method codec.
//
// Handler side: set_method_call_handler() answers calls through a MethodResponder. Caller side:
// invoke_method() hands the decoded reply to a callback; the app library wraps it in an awaitable. As
// with the messenger, the callback may run before invoke_method() returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/method_call.h"
#include "engine/method_response.h"
#include "engine/standard_method_codec.h"

namespace tovra {

// Answers one call, once. A handler may keep a copy and answer later, on the UI thread (the window
// channel does while a browser's address bar is read). An unanswered call replies not-implemented when
// the last copy is dropped.
class MethodResponder {
 public:
  MethodResponder(BinaryResponder responder, const StandardMethodCodec* codec)
      : _responder(std::move(responder)), _codec(codec) {}

  void success(const EncodableValue& value = EncodableValue()) const;
  void error(const std::string& code, const std::string& message = std::string(),
             const EncodableValue& details = EncodableValue()) const;
  void not_implemented() const;

 private:
  BinaryResponder _responder;
  const StandardMethodCodec* _codec;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResponder responder)>;
using MethodReplyCallback = std::function<void(MethodResponse response)>;

class MethodChannel {
 public:
  MethodChannel(std::shared_ptr<BinaryMessenger> messenger, std::string name,
                const StandardMethodCodec& codec = StandardMethodCodec::instance());
  // Removes this channel's handler, unless another channel has replaced it since.
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return _name; }

  // An empty handler removes it. A call that cannot be decoded gets the error "MALFORMED_MESSAGE".
  void set_method_call_handler(MethodCallHandler handler);

  // A reply that cannot be decoded reaches the callback as the error "MALFORMED_REPLY".
  void invoke_method(const std::string& method, EncodableValue arguments = EncodableValue(),
                     MethodReplyCallback callback = nullptr);

 private:
  std::shared_ptr<BinaryMessenger> _messenger;
  std::string _name;
  const StandardMethodCodec* _codec;
  uint64_t _handlerToken = 0;
};

}  // namespace tovra
