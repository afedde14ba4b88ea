#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/standard_message_codec.h"
#include "engine/standard_method_codec.h"

namespace tovra {

void PrintTo(const EncodableValue& value, std::ostream* os) {
  if (value.is_null()) *os << "null";
  else if (auto b = value.get_if<bool>()) *os << (*b ? "true" : "false");
  else if (auto i = value.get_if<int32_t>()) *os << *i << "i32";
  else if (auto l = value.get_if<int64_t>()) *os << *l << "i64";
  else if (auto d = value.get_if<double>()) *os << *d;
  else if (auto s = value.get_if<std::string>()) *os << '"' << *s << '"';
  else if (auto bytes = value.get_if<EncodableBytes>()) *os << "bytes[" << bytes->size() << "]";
  else if (auto list = value.get_if<EncodableList>()) {
    *os << "[";
    for (const auto& e : *list) { PrintTo(e, os); *os << ","; }
    *os << "]";
  } else if (auto map = value.get_if<EncodableMap>()) {
    *os << "{";
    for (const auto& [k, v] : *map) { *os << k << ":"; PrintTo(v, os); *os << ","; }
    *os << "}";
  }
}

namespace {

const StandardMessageCodec& codec = StandardMessageCodec::instance();
const StandardMethodCodec& methods = StandardMethodCodec::instance();

EncodableValue everyKind() {
  return EncodableMap{
      {"null", EncodableValue()},
      {"true", true},
      {"false", false},
      {"int32", int32_t(-7)},
      {"int64", int64_t(1) << 40},
      {"double", 0.1},
      {"string", "Übersicht ✓"},
      {"bytes", EncodableBytes{0, 255, 10}},
      {"list", EncodableList{int32_t(1), "two", EncodableList{}}},
      {"map", EncodableMap{{"inner", EncodableMap{}}}},
  };
}

TEST(StandardMessageCodec, RoundTripsEveryValueType) {
  const EncodableValue values[] = {
      EncodableValue(),
      true,
      false,
      std::numeric_limits<int32_t>::min(),
      std::numeric_limits<int32_t>::max(),
      std::numeric_limits<int64_t>::min(),
      std::numeric_limits<int64_t>::max(),
      -0.0,
      std::numeric_limits<double>::infinity(),
      1.0 / 3.0,
      "",
      std::string("nul\0inside", 10),
      std::string(300, 'x'),  // a size that needs two bytes
      EncodableBytes{},
      EncodableBytes(70000, 7),  // a size that needs three bytes
      EncodableList{},
      EncodableMap{},
      everyKind(),
      EncodableList{everyKind(), everyKind()},
  };
  for (const auto& value : values) {
    std::vector<uint8_t> bytes = codec.encode_message(value);
    EXPECT_EQ(codec.decode_message(bytes), value) << ::testing::PrintToString(value);
  }
}

TEST(StandardMessageCodec, KeepsIntegerWidthsAndMapOrderApart) {
  EXPECT_TRUE(codec.decode_message(codec.encode_message(int32_t(5))).holds<int32_t>());
  EXPECT_TRUE(codec.decode_message(codec.encode_message(int64_t(5))).holds<int64_t>());

  EncodableMap ordered{{"title", "t"}, {"appName", "a"}, {"bundleId", "b"}};
  EncodableValue decoded = codec.decode_message(codec.encode_message(ordered));
  std::vector<std::string> keys;
  for (const auto& [key, value] : decoded.get<EncodableMap>()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"title", "appName", "bundleId"}));

  double nan = std::nan("");
  EXPECT_TRUE(std::isnan(codec.decode_message(codec.encode_message(nan)).get<double>()));
}

TEST(StandardMessageCodec, RejectsMalformedBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"unknown tag", {42}},
      {"int32 cut short", {3, 1, 2}},
      {"int64 cut short", {4, 1, 2, 3, 4, 5, 6, 7}},
      {"double cut short", {5, 0}},
      {"string longer than the message", {6, 5, 'a', 'b'}},
      {"bytes size missing", {7}},
      {"size that never ends", {6, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
      {"huge size", {6, 0xff, 0xff, 0xff, 0xff, 0x0f}},
      {"list claims more elements than bytes", {8, 100, 0}},
      {"list element missing", {8, 2, 0}},
      {"map key not a string", {9, 1, 3, 1, 0, 0, 0, 0}},
      {"map value missing", {9, 1, 6, 1, 'k'}},
      {"trailing bytes", {0, 0}},
  };
  for (const Case& c : cases) EXPECT_THROW(codec.decode_message(c.bytes), CodecError) << c.name;

  std::vector<uint8_t> deepLists;  // lists inside lists, far beyond any real message
  for (int i = 0; i < 100000; ++i) {
    deepLists.push_back(8);
    deepLists.push_back(1);
  }
  deepLists.push_back(0);
  EXPECT_THROW(codec.decode_message(deepLists), CodecError) << "deep nesting";
}

// Every prefix of a valid message is malformed, and random bytes never crash the decoder.
TEST(StandardMessageCodec, SurvivesTruncationAndNoise) {
  std::vector<uint8_t> whole = codec.encode_message(everyKind());
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + n);
    EXPECT_THROW(codec.decode_message(prefix), CodecError) << "prefix of " << n;
  }
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> noise(random() % 64);
    for (auto& b : noise) b = uint8_t(random() % 12);  // mostly valid tags, to get deep
    try {
      codec.decode_message(noise);
    } catch (const CodecError&) {
    }
  }
}

TEST(StandardMethodCodec, RoundTripsCallsAndTheThreeReplyKinds) {
  MethodCall call{"getActiveWindow", everyKind()};
  MethodCall decoded = methods.decode_method_call(methods.encode_method_call(call));
  EXPECT_EQ(decoded.method_name, "getActiveWindow");
  EXPECT_EQ(decoded.arguments, call.arguments);

  MethodResponse success = methods.decode_envelope(methods.encode_success_envelope(everyKind()));
  EXPECT_EQ(success.kind, MethodResponse::Kind::success);
  EXPECT_EQ(success.value, everyKind());

  MethodResponse error = methods.decode_envelope(
      methods.encode_error_envelope("UNAVAILABLE", "No focused window", EncodableList{int32_t(1)}));
  EXPECT_EQ(error.kind, MethodResponse::Kind::error);
  EXPECT_EQ(error.error_code, "UNAVAILABLE");
  EXPECT_EQ(error.error_message, "No focused window");
  EXPECT_EQ(error.error_details, EncodableValue(EncodableList{int32_t(1)}));

  MethodResponse bare = methods.decode_envelope(methods.encode_error_envelope("E", "", EncodableValue()));
  EXPECT_EQ(bare.error_message, "");
  EXPECT_TRUE(bare.error_details.is_null());

  EXPECT_TRUE(methods.encode_response(MethodResponse::not_implemented()).empty());
  EXPECT_EQ(methods.decode_envelope({}).kind, MethodResponse::Kind::not_implemented);
  EXPECT_THROW(methods.encode_response(MethodResponse::no_handler()), CodecError);
}

TEST(StandardMethodCodec, RejectsMalformedCallsAndEnvelopes) {
  std::vector<uint8_t> nameNotString = codec.encode_message(int32_t(1));
  nameNotString.push_back(0);
  EXPECT_THROW(methods.decode_method_call(nameNotString), CodecError);
  EXPECT_THROW(methods.decode_method_call(codec.encode_message("m")), CodecError) << "arguments missing";

  const std::vector<uint8_t> envelopes[] = {
      {2, 0},                    // unknown envelope kind
      {0},                       // success without a value
      {0, 0, 0},                 // trailing bytes
      {1, 3, 1, 0, 0, 0, 0, 0},  // error code not a string
      {1, 6, 1, 'E', 3, 1, 0, 0, 0, 0},  // message neither string nor null
      {1, 6, 1, 'E'},            // message and details missing
  };
  for (const auto& bytes : envelopes) EXPECT_THROW(methods.decode_envelope(bytes), CodecError);
}

}  // namespace
}  // namespace tovra
