#include "app/providers/page_load_state.h"

namespace tovra {

PageLoadState pageLoadState(const std::vector<PageList>& lists) {
  for (const auto& list : lists)
    if (!list.hasValue) return {PageLoadState::Kind::loading, ""};
  for (const auto& list : lists)
    if (list.hasError && list.errorPrefix) return {PageLoadState::Kind::error, *list.errorPrefix + list.errorText};
  return {};
}

}  // namespace tovra
