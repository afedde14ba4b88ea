#include "app/services/sessions/category_map.h"

namespace tovra {

using models::Category;

void CategoryMap::put(std::int64_t id, Category category) {
  auto [it, inserted] = _indexById.try_emplace(id, _entries.size());
  if (inserted) {
    _entries.emplace_back(id, std::move(category));
  } else {
    _entries[it->second].second = std::move(category);
  }
}

const Category* CategoryMap::find(std::int64_t id) const {
  auto it = _indexById.find(id);
  return it == _indexById.end() ? nullptr : &_entries[it->second].second;
}

}  // namespace tovra
