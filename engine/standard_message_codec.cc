#include "engine/standard_message_codec.h"

#include <cstring>

namespace tovra {
namespace {

enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kDouble = 5,
  kString = 6,
  kBytes = 7,
  kList = 8,
  kMap = 9,
};

// Deep enough for any real message, shallow enough that a hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 64;

template <typename T>
T readLittleEndian(const uint8_t* p) {
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(p[i]) << (8 * i);
  T value;
  if constexpr (sizeof(T) == 4) {
    uint32_t narrow = uint32_t(bits);
    std::memcpy(&value, &narrow, sizeof value);
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }
  return value;
}

template <typename T>
void appendLittleEndian(std::vector<uint8_t>& out, T value) {
  uint64_t bits = 0;
  if constexpr (sizeof(T) == 4) {
    uint32_t narrow;
    std::memcpy(&narrow, &value, sizeof narrow);
    bits = narrow;
  } else {
    std::memcpy(&bits, &value, sizeof bits);
  }
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

}  // namespace

uint8_t CodecReader::read_byte() { return *_take(1); }

const uint8_t* CodecReader::_take(size_t count) {
  if (count > remaining()) throw CodecError("message ends early");
  const uint8_t* p = _data + _position;
  _position += count;
  return p;
}

uint64_t CodecReader::_read_size() {
  uint64_t size = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    uint8_t byte = read_byte();
    size |= uint64_t(byte & 0x7f) << shift;
    if (!(byte & 0x80)) {
      // Every element or byte takes at least one byte, so a size beyond what is left is a lie.
      if (size > remaining()) throw CodecError("size exceeds message");
      return size;
    }
  }
  throw CodecError("size too long");
}

EncodableValue CodecReader::read_value() { return _read_value(0); }

EncodableValue CodecReader::_read_value(int depth) {
  if (depth > kMaxDepth) throw CodecError("nesting too deep");
  uint8_t tag = read_byte();
  switch (tag) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32:
      return EncodableValue(readLittleEndian<int32_t>(_take(4)));
    case kInt64:
      return EncodableValue(readLittleEndian<int64_t>(_take(8)));
    case kDouble:
      return EncodableValue(readLittleEndian<double>(_take(8)));
    case kString: {
      size_t size = _read_size();
      const uint8_t* p = _take(size);
      return EncodableValue(std::string(reinterpret_cast<const char*>(p), size));
    }
    case kBytes: {
      size_t size = _read_size();
      const uint8_t* p = _take(size);
      return EncodableValue(EncodableBytes(p, p + size));
    }
    case kList: {
      size_t count = _read_size();
      EncodableList list;
      list.reserve(count);
      for (size_t i = 0; i < count; ++i) list.push_back(_read_value(depth + 1));
      return EncodableValue(std::move(list));
    }
    case kMap: {
      size_t count = _read_size();
      EncodableMap map;
      for (size_t i = 0; i < count; ++i) {
        EncodableValue key = _read_value(depth + 1);
        const std::string* name = key.get_if<std::string>();
        if (!name) throw CodecError("map key is not a string");
        map.set(*name, _read_value(depth + 1));
      }
      return EncodableValue(std::move(map));
    }
    default:
      throw CodecError("unknown type tag " + std::to_string(tag));
  }
}

void CodecWriter::_write_size(uint64_t size) {
  if (size > 0xffffffffu) throw CodecError("value too large to encode");
  do {
    uint8_t byte = size & 0x7f;
    size >>= 7;
    if (size) byte |= 0x80;
    _bytes.push_back(byte);
  } while (size);
}

void CodecWriter::_write_raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  _bytes.insert(_bytes.end(), p, p + size);
}

void CodecWriter::write_value(const EncodableValue& value) {
  if (value.is_null()) {
    write_byte(kNull);
  } else if (const bool* b = value.get_if<bool>()) {
    write_byte(*b ? kTrue : kFalse);
  } else if (const int32_t* i = value.get_if<int32_t>()) {
    write_byte(kInt32);
    appendLittleEndian(_bytes, *i);
  } else if (const int64_t* l = value.get_if<int64_t>()) {
    write_byte(kInt64);
    appendLittleEndian(_bytes, *l);
  } else if (const double* d = value.get_if<double>()) {
    write_byte(kDouble);
    appendLittleEndian(_bytes, *d);
  } else if (const std::string* s = value.get_if<std::string>()) {
    write_byte(kString);
    _write_size(s->size());
    _write_raw(s->data(), s->size());
  } else if (const EncodableBytes* bytes = value.get_if<EncodableBytes>()) {
    write_byte(kBytes);
    _write_size(bytes->size());
    _write_raw(bytes->data(), bytes->size());
  } else if (const EncodableList* list = value.get_if<EncodableList>()) {
    write_byte(kList);
    _write_size(list->size());
    for (const auto& element : *list) write_value(element);
  } else if (const EncodableMap* map = value.get_if<EncodableMap>()) {
    write_byte(kMap);
    _write_size(map->size());
    for (const auto& [key, element] : *map) {
      write_value(EncodableValue(key));
      write_value(element);
    }
  }
}

const StandardMessageCodec& StandardMessageCodec::instance() {
  static const StandardMessageCodec codec;
  return codec;
}

std::vector<uint8_t> StandardMessageCodec::encode_message(const EncodableValue& value) const {
  CodecWriter writer;
  writer.write_value(value);
  return writer.take();
}

EncodableValue StandardMessageCodec::decode_message(const uint8_t* data, size_t size) const {
  CodecReader reader(data, size);
  EncodableValue value = reader.read_value();
  if (!reader.at_end()) throw CodecError("trailing bytes after message");
  return value;
}

}  // namespace tovra
