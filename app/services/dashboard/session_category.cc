#include "app/services/dashboard/session_category.h"

namespace tovra {

std::optional<SessionCategory> sessionCategory(const models::AppSession& session, const CategoryMap* categories) {
  if (!session.category) return std::nullopt;
  const std::optional<std::int64_t> id = session.category->id ? session.category->id : session.categoryId;
  if (!id) return std::nullopt;
  const models::Category* effective = categories ? categories->find(*id) : nullptr;
  return SessionCategory{*id, effective ? effective : session.category.get()};
}

std::int64_t countedSeconds(const models::AppSession& session) {
  const std::int64_t seconds = session.durationSeconds.value_or(0);
  return seconds >= 1 ? seconds : 0;
}

}  // namespace tovra
