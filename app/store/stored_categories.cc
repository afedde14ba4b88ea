#include "app/store/stored_categories.h"

#include <utility>

namespace tovra {

const std::shared_ptr<const models::Category>& StoredCategories::of(std::optional<std::int64_t> key) {
  static const std::shared_ptr<const models::Category> kNone;
  if (!key || *key < 0) return kNone;
  auto found = _found.find(*key);
  if (found == _found.end()) {
    std::shared_ptr<const models::AnyRecord> record = _store.findAssociated(models::RecordType::Category, *key);
    std::shared_ptr<const models::Category> category;
    if (record) category = std::shared_ptr<const models::Category>(record, &std::get<models::Category>(*record));
    found = _found.emplace(*key, std::move(category)).first;
  }
  return found->second;
}

}  // namespace tovra
