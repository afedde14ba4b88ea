// The channel codecs on arbitrary bytes: the first byte picks a message, a method call or a reply
// envelope; the rest is decoded. Decoding may refuse but never crash, and whatever decodes re-encodes
// to bytes that decode and re-encode to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/standard_message_codec.h"
#include "engine/standard_method_codec.h"

namespace {

using namespace tovra;

void require(bool condition) {
  if (!condition) std::abort();
}

void message(const std::vector<uint8_t>& bytes) {
  const StandardMessageCodec& codec = StandardMessageCodec::instance();
  EncodableValue value;
  try {
    value = codec.decode_message(bytes);
  } catch (const CodecError&) {
    return;
  }
  // Bytes, not values, are compared: a NaN decodes to a value unequal to itself.
  const std::vector<uint8_t> once = codec.encode_message(value);
  require(codec.encode_message(codec.decode_message(once)) == once);
}

void methodCall(const std::vector<uint8_t>& bytes) {
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  MethodCall call;
  try {
    call = codec.decode_method_call(bytes);
  } catch (const CodecError&) {
    return;
  }
  const std::vector<uint8_t> once = codec.encode_method_call(call);
  const MethodCall again = codec.decode_method_call(once);
  require(again.method_name == call.method_name);
  require(codec.encode_method_call(again) == once);
}

void envelope(const std::vector<uint8_t>& bytes) {
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  MethodResponse response;
  try {
    response = codec.decode_envelope(bytes);
  } catch (const CodecError&) {
    return;
  }
  const std::vector<uint8_t> once = codec.encode_response(response);
  require(codec.encode_response(codec.decode_envelope(once)) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 3) {
    case 0: message(bytes); break;
    case 1: methodCall(bytes); break;
    default: envelope(bytes); break;
  }
  return 0;
}
