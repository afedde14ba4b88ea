#include "app/i18n/locale_table.h"

#include <stdexcept>

namespace tovra::i18n {

std::string render(const TextEntry& entry, std::span<const std::string* const> values) {
  size_t size = 0;
  for (const TemplatePiece& piece : entry.pieces) {
    size += piece.param >= 0 ? values[static_cast<size_t>(piece.param)]->size() : piece.literal.size();
  }
  std::string out;
  out.reserve(size);
  for (const TemplatePiece& piece : entry.pieces) {
    if (piece.param >= 0) {
      out += *values[static_cast<size_t>(piece.param)];
    } else {
      out += piece.literal;
    }
  }
  return out;
}

LocaleTable::LocaleTable(AppLocale locale, int keyCount, std::initializer_list<Item> items)
    : _locale(locale), _slots(static_cast<size_t>(keyCount), -1) {
  _entries.reserve(items.size());
  for (const Item& item : items) {
    if (item.key < 0 || item.key >= keyCount || _slots[static_cast<size_t>(item.key)] >= 0) {
      throw std::logic_error("locale table holds a key twice or outside the tree");
    }
    _slots[static_cast<size_t>(item.key)] = static_cast<int>(_entries.size());
    _entries.push_back(TextEntry{std::string(item.text), item.pieces});
  }
}

const TextEntry* LocaleTable::find(int key) const {
  if (key < 0 || static_cast<size_t>(key) >= _slots.size()) return nullptr;
  int slot = _slots[static_cast<size_t>(key)];
  return slot < 0 ? nullptr : &_entries[static_cast<size_t>(slot)];
}

}  // namespace tovra::i18n
