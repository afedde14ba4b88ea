// Method calls and reply envelopes on top of StandardMessageCodec.
//
// A call is the method name (a string value) followed by the arguments value. A reply is either empty
// (the method is not implemented), a success envelope (byte 0, then the value) or an error envelope
// (byte 1, then code, message and details values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/method_call.h"
#include "engine/method_response.h"
#include "engine/standard_message_codec.h"

namespace tovra {

class StandardMethodCodec {
 public:
  static const StandardMethodCodec& instance();

  std::vector<uint8_t> encode_method_call(const MethodCall& call) const;
  // Throws CodecError on malformed bytes.
  MethodCall decode_method_call(const std::vector<uint8_t>& bytes) const;

  std::vector<uint8_t> encode_success_envelope(const EncodableValue& value) const;
  std::vector<uint8_t> encode_error_envelope(const std::string& code, const std::string& message,
                                             const EncodableValue& details) const;
  // Encodes any response; not-implemented is the empty reply. A no-handler response cannot be encoded
  // (it is the messenger's own answer) and throws CodecError.
  std::vector<uint8_t> encode_response(const MethodResponse& response) const;
  // Empty bytes decode to not-implemented. Throws CodecError on malformed bytes.
  MethodResponse decode_envelope(const std::vector<uint8_t>& bytes) const;
};

}  // namespace tovra
