// What a page of the categories and projects screens shows while its lists load: a page checks its
// lists in order, first for one that has no value yet (a progress indicator), then for one whose reload
// failed after an earlier value (a fixed English prefix and the error), and otherwise shows its content.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/platform/state/async_value.h"

namespace tovra {

struct PageList {
  bool hasValue = false;
  bool hasError = false;
  std::string errorText;
  std::optional<std::string> errorPrefix;  // none: the list's failure is not shown
};

template <class T>
PageList pageList(const AsyncValue<T>& value, std::optional<std::string> errorPrefix) {
  return {value.hasValue(), value.hasError(), value.errorMessage(), std::move(errorPrefix)};
}

struct PageLoadState {
  enum class Kind { loading, error, content };
  Kind kind = Kind::content;
  std::string message;  // the error's line
};

PageLoadState pageLoadState(const std::vector<PageList>& lists);

}  // namespace tovra
