// BlockTexts: the UTC texts of block starts (2026-03-05T14:15:00.000Z), each formatted once. Row ids
// and row keys name blocks this way, and a day has at most a few hundred of them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/core/time/date_time.h"

namespace tovra {

class BlockTexts {
 public:
  const std::string& of(const DateTime& block) {
    auto [found, inserted] = _texts.try_emplace(block.microsecondsSinceEpoch());
    if (inserted) found->second = block.toUtc().toIso8601String();
    return found->second;
  }

 private:
  std::unordered_map<std::int64_t, std::string> _texts;
};

}  // namespace tovra
