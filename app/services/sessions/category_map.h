// CategoryMap: categories by id, in the order they were first put.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/models/category.h"

namespace tovra {

class CategoryMap {
 public:
  // Puts `category` under `id`. An id already present keeps its position and takes the new value.
  void put(std::int64_t id, models::Category category);

  // The category under `id`, or null. The pointer is valid until the next put.
  const models::Category* find(std::int64_t id) const;
  bool contains(std::int64_t id) const { return _indexById.count(id) != 0; }

  std::size_t size() const noexcept { return _entries.size(); }
  bool empty() const noexcept { return _entries.empty(); }
  // (id, category) in the order the ids were first put.
  const std::vector<std::pair<std::int64_t, models::Category>>& entries() const noexcept { return _entries; }

 private:
  std::vector<std::pair<std::int64_t, models::Category>> _entries;
  std::unordered_map<std::int64_t, std::size_t> _indexById;
};

}  // namespace tovra
