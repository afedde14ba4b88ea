// The categories a summing read names by their local row key, each looked up once: a key that names no
// row reads as none, as the store's row-by-row read leaves such a row without a category.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "app/models/category.h"
#include "app/store/local_record_store.h"

namespace tovra {

class StoredCategories {
 public:
  explicit StoredCategories(LocalRecordStore& store) : _store(store) {}

  const std::shared_ptr<const models::Category>& of(std::optional<std::int64_t> key);

 private:
  LocalRecordStore& _store;
  std::map<std::int64_t, std::shared_ptr<const models::Category>> _found;  // null: no such row
};

}  // namespace tovra
