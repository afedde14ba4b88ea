// The server's own work on uploaded data: a user's daily summary (daily_summaries), written from the
// 15-minute category aggregates of that day whenever they change, and the end-of-day insights
// (ai_insights) that the "generate-ai-insights" function writes on request.
//
// A day is the user's local calendar day, in the time zone of their user_preferences row (UTC without one).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/dev-backend/dev_store.h"

namespace tovra::devbackend {

// True for "YYYY-MM-DD" naming a real date.
bool isDateKey(const std::string& text);

// The local days (as "YYYY-MM-DD") that aggregate rows fall on, by their "hour".
std::set<std::string> daysOfAggregates(DevStore& store, const std::string& userId, const std::vector<Json>& rows);

// Writes the user's daily_summaries row for `date` from that day's hourly_category_aggregates, or
// removes it when the day has none left. Returns the row, or null when there is none.
Json writeDailySummary(DevStore& store, const std::string& userId, const std::string& date);

// Writes the daily summary and then the ai_insights row (eod_summary, productivity_insights) of the day.
// Returns the ai_insights row.
Json writeAiInsights(DevStore& store, const std::string& userId, const std::string& date);

}  // namespace tovra::devbackend
