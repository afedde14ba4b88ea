// The binary encoding of EncodableValue used on every channel.
//
// Each value is a type tag byte followed by its payload: integers and doubles little-endian, strings
// (UTF-8) and bytes as a size and the raw bytes, lists as a count and the elements, maps as a count and
// key/value pairs whose keys are strings. Sizes and counts are unsigned LEB128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/encodable_value.h"

namespace tovra {

// A message that cannot be decoded (or a value that cannot be encoded). Channels turn it into an error
// reply; it never escapes into GTK.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads values from a byte range, checking every size against what is left.
class CodecReader {
 public:
  CodecReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}

  EncodableValue read_value();
  uint8_t read_byte();
  bool at_end() const { return _position == _size; }
  size_t remaining() const { return _size - _position; }

 private:
  EncodableValue _read_value(int depth);
  uint64_t _read_size();
  const uint8_t* _take(size_t count);

  const uint8_t* _data;
  size_t _size;
  size_t _position = 0;
};

class CodecWriter {
 public:
  void write_value(const EncodableValue& value);
  void write_byte(uint8_t byte) { _bytes.push_back(byte); }
  std::vector<uint8_t> take() { return std::move(_bytes); }

 private:
  void _write_size(uint64_t size);
  void _write_raw(const void* data, size_t size);
  std::vector<uint8_t> _bytes;
};

class StandardMessageCodec {
 public:
  static const StandardMessageCodec& instance();

  std::vector<uint8_t> encode_message(const EncodableValue& value) const;
  // Throws CodecError for anything but exactly one well-formed value.
  EncodableValue decode_message(const uint8_t* data, size_t size) const;
  EncodableValue decode_message(const std::vector<uint8_t>& bytes) const {
    return decode_message(bytes.data(), bytes.size());
  }
};

}  // namespace tovra
