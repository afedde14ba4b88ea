#include "engine/standard_method_codec.h"

namespace tovra {
namespace {
constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;
}  // namespace

const char* method_response_kind_name(MethodResponse::Kind kind) {
  switch (kind) {
    case MethodResponse::Kind::success:
      return "success";
    case MethodResponse::Kind::error:
      return "error";
    case MethodResponse::Kind::not_implemented:
      return "not_implemented";
    case MethodResponse::Kind::no_handler:
      return "no_handler";
  }
  return "unknown";
}

const StandardMethodCodec& StandardMethodCodec::instance() {
  static const StandardMethodCodec codec;
  return codec;
}

std::vector<uint8_t> StandardMethodCodec::encode_method_call(const MethodCall& call) const {
  CodecWriter writer;
  writer.write_value(EncodableValue(call.method_name));
  writer.write_value(call.arguments);
  return writer.take();
}

MethodCall StandardMethodCodec::decode_method_call(const std::vector<uint8_t>& bytes) const {
  CodecReader reader(bytes.data(), bytes.size());
  EncodableValue name = reader.read_value();
  const std::string* method = name.get_if<std::string>();
  if (!method) throw CodecError("method name is not a string");
  MethodCall call{*method, reader.read_value()};
  if (!reader.at_end()) throw CodecError("trailing bytes after method call");
  return call;
}

std::vector<uint8_t> StandardMethodCodec::encode_success_envelope(const EncodableValue& value) const {
  CodecWriter writer;
  writer.write_byte(kSuccessEnvelope);
  writer.write_value(value);
  return writer.take();
}

std::vector<uint8_t> StandardMethodCodec::encode_error_envelope(const std::string& code,
                                                                const std::string& message,
                                                                const EncodableValue& details) const {
  CodecWriter writer;
  writer.write_byte(kErrorEnvelope);
  writer.write_value(EncodableValue(code));
  writer.write_value(message.empty() ? EncodableValue() : EncodableValue(message));
  writer.write_value(details);
  return writer.take();
}

std::vector<uint8_t> StandardMethodCodec::encode_response(const MethodResponse& response) const {
  switch (response.kind) {
    case MethodResponse::Kind::success:
      return encode_success_envelope(response.value);
    case MethodResponse::Kind::error:
      return encode_error_envelope(response.error_code, response.error_message, response.error_details);
    case MethodResponse::Kind::not_implemented:
      return {};
    case MethodResponse::Kind::no_handler:
      break;
  }
  throw CodecError("a no-handler response has no encoding");
}

MethodResponse StandardMethodCodec::decode_envelope(const std::vector<uint8_t>& bytes) const {
  if (bytes.empty()) return MethodResponse::not_implemented();
  CodecReader reader(bytes.data(), bytes.size());
  uint8_t kind = reader.read_byte();
  MethodResponse response;
  if (kind == kSuccessEnvelope) {
    response = MethodResponse::success(reader.read_value());
  } else if (kind == kErrorEnvelope) {
    EncodableValue code = reader.read_value();
    EncodableValue message = reader.read_value();
    EncodableValue details = reader.read_value();
    const std::string* codeText = code.get_if<std::string>();
    if (!codeText) throw CodecError("error code is not a string");
    const std::string* messageText = message.get_if<std::string>();
    if (!messageText && !message.is_null()) throw CodecError("error message is not a string");
    response = MethodResponse::error(*codeText, messageText ? *messageText : std::string(), std::move(details));
  } else {
    throw CodecError("unknown envelope " + std::to_string(kind));
  }
  if (!reader.at_end()) throw CodecError("trailing bytes after envelope");
  return response;
}

}  // namespace tovra
