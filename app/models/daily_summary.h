// DailySummary: one user's figures for one day, computed by the backend and only read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The id the backend gives a user's summary of a day ("2026-03-05", or the calendar date of `day` as
// held): name-based (version 5, URL namespace), so a summary stored for that day elsewhere is the same row.
std::string dailySummaryId(std::string_view userId, std::string_view dateKey);
std::string dailySummaryId(std::string_view userId, const DateTime& day);

}  // namespace tovra::models
