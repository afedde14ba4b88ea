// The compiled-in texts of one locale and the shape of the key tree they fill.
//
// The generator (app/i18n/gen) turns app/i18n/data/<locale>.json into constant tables: key metadata for
// the whole tree, and for each locale the texts it holds. Templates arrive already split into literal
// pieces and parameter slots, so nothing is parsed at run time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/app_locale.h"

namespace tovra::i18n {

enum class ParamType : std::uint8_t { any, integer };

struct ParamInfo {
  std::string_view name;
  ParamType type;
};

struct SectionInfo {
  std::string_view name;
  int firstKey;
  int keyCount;
};

struct KeyInfo {
  std::string_view section;
  std::string_view key;
  std::string_view path;  // "section.key"
  std::span<const ParamInfo> params;  // empty for a plain text
  bool unread;  // in the tree, but shown by no screen
};

// A piece of a template: literal text, or (param >= 0) the value of that parameter of the key.
struct TemplatePiece {
  std::string_view literal;
  int param;
};

// One text of one locale. For a parameterised key `text` is the template as written and `pieces` its
// parts; for a plain key `text` is the text and `pieces` is empty.
struct TextEntry {
  std::string text;
  std::span<const TemplatePiece> pieces;
};

// Joins a template's pieces with the parameter values (indexed as the key's parameters).
std::string render(const TextEntry& entry, std::span<const std::string* const> values);

class LocaleTable {
 public:
  struct Item {
    int key;
    std::string_view text;
    std::span<const TemplatePiece> pieces = {};
  };

  LocaleTable(AppLocale locale, int keyCount, std::initializer_list<Item> items);
  LocaleTable(const LocaleTable&) = delete;
  LocaleTable& operator=(const LocaleTable&) = delete;

  AppLocale locale() const { return _locale; }
  // The locale's own text for a key, or nullptr when the locale does not hold it.
  const TextEntry* find(int key) const;
  // How many keys the locale holds.
  int size() const { return static_cast<int>(_entries.size()); }

 private:
  AppLocale _locale;
  std::vector<TextEntry> _entries;
  std::vector<int> _slots;  // key index -> index into _entries, or -1
};

}  // namespace tovra::i18n
