#include "engine/method_channel.h"

#include <utility>

namespace tovra {

void MethodResponder::success(const EncodableValue& value) const {
  _responder.reply(_codec->encode_success_envelope(value));
}

void MethodResponder::error(const std::string& code, const std::string& message,
                            const EncodableValue& details) const {
  _responder.reply(_codec->encode_error_envelope(code, message, details));
}

void MethodResponder::not_implemented() const { _responder.reply(std::vector<uint8_t>()); }

MethodChannel::MethodChannel(std::shared_ptr<BinaryMessenger> messenger, std::string name,
                             const StandardMethodCodec& codec)
    : _messenger(std::move(messenger)), _name(std::move(name)), _codec(&codec) {}

MethodChannel::~MethodChannel() {
  if (_handlerToken) _messenger->remove_message_handler(_name, _handlerToken);
}

void MethodChannel::set_method_call_handler(MethodCallHandler handler) {
  if (!handler) {
    if (_handlerToken) _messenger->remove_message_handler(_name, _handlerToken);
    _handlerToken = 0;
    return;
  }
  const StandardMethodCodec* codec = _codec;
  _handlerToken = _messenger->set_message_handler(
      _name, [codec, handler = std::move(handler)](const std::vector<uint8_t>& message, BinaryResponder responder) {
        MethodResponder methodResponder(responder, codec);
        MethodCall call;
        try {
          call = codec->decode_method_call(message);
        } catch (const CodecError& e) {
          methodResponder.error("MALFORMED_MESSAGE", e.what());
          return;
        }
        handler(call, methodResponder);
      });
}

void MethodChannel::invoke_method(const std::string& method, EncodableValue arguments,
                                  MethodReplyCallback callback) {
  std::vector<uint8_t> message = _codec->encode_method_call(MethodCall{method, std::move(arguments)});
  BinaryReply reply;
  if (callback) {
    const StandardMethodCodec* codec = _codec;
    reply = [codec, callback = std::move(callback)](std::optional<std::vector<uint8_t>> bytes) {
      if (!bytes) {
        callback(MethodResponse::no_handler());
        return;
      }
      MethodResponse response;
      try {
        response = codec->decode_envelope(*bytes);
      } catch (const CodecError& e) {
        response = MethodResponse::error("MALFORMED_REPLY", e.what());
      }
      callback(std::move(response));
    };
  }
  _messenger->send(_name, std::move(message), std::move(reply));
}

}  // namespace tovra
