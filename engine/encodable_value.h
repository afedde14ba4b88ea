// The values that travel over channels: null, bool, 32- and 64-bit integers, double, string, bytes,
// list and string-keyed map.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovra {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableBytes = std::vector<uint8_t>;

// A string-keyed map that keeps insertion order, so that a reply built in a fixed order is read back in
// that order. Setting an existing key replaces its value in place.
class EncodableMap {
 public:
  using Entry = std::pair<std::string, EncodableValue>;

  EncodableMap() = default;
  EncodableMap(std::initializer_list<Entry> entries);

  void set(std::string key, EncodableValue value);
  const EncodableValue* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return _entries.end(); }

  friend bool operator==(const EncodableMap& a, const EncodableMap& b);

 private:
  std::vector<Entry> _entries;
};

using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      EncodableBytes, EncodableList, EncodableMap>;

class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  using EncodableVariant::operator=;

  EncodableValue() = default;
  // A string literal is a string, never a bool.
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

  bool is_null() const { return std::holds_alternative<std::monostate>(variant()); }
  template <typename T>
  bool holds() const { return std::holds_alternative<T>(variant()); }
  template <typename T>
  const T* get_if() const { return std::get_if<T>(&variant()); }
  template <typename T>
  const T& get() const { return std::get<T>(variant()); }

  const EncodableVariant& variant() const { return *this; }

  friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
    return a.variant() == b.variant();
  }
};

inline EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  for (const auto& entry : entries) set(entry.first, entry.second);
}

inline void EncodableMap::set(std::string key, EncodableValue value) {
  for (auto& entry : _entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  _entries.emplace_back(std::move(key), std::move(value));
}

inline const EncodableValue* EncodableMap::find(std::string_view key) const {
  for (const auto& entry : _entries)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

// Defined once EncodableValue is complete: clang instantiates the entry type for these.
inline size_t EncodableMap::size() const { return _entries.size(); }
inline bool EncodableMap::empty() const { return _entries.empty(); }

inline bool operator==(const EncodableMap& a, const EncodableMap& b) { return a._entries == b._entries; }

}  // namespace tovra
