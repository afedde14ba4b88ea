// DailySummary: one user's figures for one day, computed by the backend and only read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra::models {

struct DailySummary {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  DateTime date;  // a plain date reads as local midnight
  double efficiencyScore = 0;
  std::int64_t focusSeconds = 0;
  std::int64_t switchCount = 0;
  std::int64_t meetingSeconds = 0;
};

}  // namespace tovra::models
