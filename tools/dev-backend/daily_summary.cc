#include "tools/dev-backend/daily_summary.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "app/core/ids/uuid.h"
#include "app/core/time/date_time.h"
#include "app/models/daily_summary.h"
#include "tools/dev-backend/dev_http.h"

namespace tovra::devbackend {
namespace {

struct Figures {
  std::int64_t totalSeconds = 0;
  std::int64_t focusSeconds = 0;
  std::int64_t meetingSeconds = 0;
  std::int64_t switchCount = 0;
  std::map<std::string, std::int64_t> secondsByCategory;
};

struct CategoryFlags {
  std::string name;
  bool focus = false;
};

// The user's time zone; UTC when none is stored or GLib does not know it.
GTimeZone* zoneOf(DevStore& store, const std::string& userId) {
  for (const auto& row : store.visibleRows("user_preferences", userId)) {
    if (row.userId != userId) continue;
    auto it = row.body.find("timezone");
    if (it != row.body.end() && it->is_string()) {
      if (GTimeZone* zone = g_time_zone_new_identifier(it->get<std::string>().c_str())) return zone;
    }
  }
  return g_time_zone_new_utc();
}

std::string dayKey(GDateTime* t) {
  char text[16];
  g_snprintf(text, sizeof(text), "%04d-%02d-%02d", g_date_time_get_year(t), g_date_time_get_month(t),
             g_date_time_get_day_of_month(t));
  return text;
}

std::optional<std::int64_t> hourMicros(const Json& row) {
  auto it = row.find("hour");
  if (it == row.end() || !it->is_string()) return std::nullopt;
  auto parsed = DateTime::tryParse(it->get<std::string>());
  if (!parsed) return std::nullopt;
  return parsed->microsecondsSinceEpoch();
}

std::int64_t integerOf(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

// The categories the user sees, with their own focus setting laid over the shared one.
std::map<std::int64_t, CategoryFlags> categoriesOf(DevStore& store, const std::string& userId) {
  std::map<std::int64_t, CategoryFlags> out;
  for (const auto& row : store.visibleRows("categories", userId)) {
    if (!row.body.contains("id") || !row.body["id"].is_number_integer()) continue;
    CategoryFlags flags;
    flags.name = row.body.value("display_name", "");
    flags.focus = row.body.value("is_focus_category", false);
    out[row.body["id"].get<std::int64_t>()] = flags;
  }
  for (const auto& row : store.visibleRows("user_category_settings", userId)) {
    if (row.userId != userId) continue;
    auto it = out.find(integerOf(row.body, "category_id"));
    if (it != out.end() && row.body.contains("is_focus_category") && row.body["is_focus_category"].is_boolean())
      it->second.focus = row.body["is_focus_category"].get<bool>();
  }
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Figures figuresOf(DevStore& store, const std::string& userId, const std::string& date) {
  Figures figures;
  int year = 0, month = 0, day = 0;
  std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day);
  GTimeZone* zone = zoneOf(store, userId);
  GDateTime* start = g_date_time_new(zone, year, month, day, 0, 0, 0);
  GDateTime* end = g_date_time_add_days(start, 1);
  const std::int64_t from = g_date_time_to_unix(start) * 1'000'000;
  const std::int64_t to = g_date_time_to_unix(end) * 1'000'000;
  g_date_time_unref(end);
  g_date_time_unref(start);
  g_time_zone_unref(zone);

  const auto categories = categoriesOf(store, userId);
  for (const auto& row : store.visibleRows("hourly_category_aggregates", userId)) {
    if (row.userId != userId) continue;
    const auto at = hourMicros(row.body);
    if (!at || *at < from || *at >= to) continue;
    const std::int64_t seconds = integerOf(row.body, "duration_seconds");
    figures.totalSeconds += seconds;
    figures.switchCount += integerOf(row.body, "switch_count");
    auto category = categories.find(integerOf(row.body, "category_id"));
    if (category == categories.end()) continue;
    if (category->second.focus) figures.focusSeconds += seconds;
    const std::string name = lower(category->second.name);
    if (name == "meetings" || name == "meeting") figures.meetingSeconds += seconds;
    figures.secondsByCategory[category->second.name] += seconds;
  }
  return figures;
}

double efficiencyOf(const Figures& f) {
  if (f.totalSeconds <= 0) return 0.0;
  return std::round(1000.0 * static_cast<double>(f.focusSeconds) / static_cast<double>(f.totalSeconds)) / 10.0;
}

std::string duration(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// Replaces the user's row of `table` for `date`, or removes it when `row` is null.
void replaceDayRow(DevStore& store, const std::string& table, const std::string& userId, const std::string& date, const Json& row) {
  store.db().transaction([&] {
    for (const auto& existing : store.visibleRows(table, userId))
      if (existing.userId == userId && existing.body.value("date", "") == date) store.deleteRow(existing.seq);
    if (!row.is_null()) store.insertRow(table, userId, row);
  });
}

}  // namespace

bool isDateKey(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return g_date_valid_dmy(static_cast<GDateDay>(std::stoi(text.substr(8, 2))), static_cast<GDateMonth>(std::stoi(text.substr(5, 2))),
                          static_cast<GDateYear>(std::stoi(text.substr(0, 4))));
}

std::set<std::string> daysOfAggregates(DevStore& store, const std::string& userId, const std::vector<Json>& rows) {
  std::set<std::string> days;
  GTimeZone* zone = zoneOf(store, userId);
  for (const auto& row : rows) {
    const auto at = hourMicros(row);
    if (!at) continue;
    GDateTime* utc = g_date_time_new_from_unix_utc(*at / 1'000'000);
    GDateTime* local = g_date_time_to_timezone(utc, zone);
    days.insert(dayKey(local));
    g_date_time_unref(local);
    g_date_time_unref(utc);
  }
  g_time_zone_unref(zone);
  return days;
}

Json writeDailySummary(DevStore& store, const std::string& userId, const std::string& date) {
  const Figures figures = figuresOf(store, userId, date);
  Json row = nullptr;
  if (figures.totalSeconds > 0) {
    row = Json{{"id", models::dailySummaryId(userId, date)},
               {"user_id", userId},
               {"date", date},
               {"efficiency_score", efficiencyOf(figures)},
               {"focus_seconds", figures.focusSeconds},
               {"switch_count", figures.switchCount},
               {"meeting_seconds", figures.meetingSeconds}};
  }
  replaceDayRow(store, "daily_summaries", userId, date, row);
  return row;
}

Json writeAiInsights(DevStore& store, const std::string& userId, const std::string& date) {
  writeDailySummary(store, userId, date);
  const Figures f = figuresOf(store, userId, date);
  std::string summary;
  Json insights = Json::array();
  if (f.totalSeconds <= 0) {
    summary = "No time was tracked on " + date + ".";
    insights.push_back("Keep tracking switched on so the day can be summarised.");
  } else {
    const double share = efficiencyOf(f);
    summary = "You tracked " + duration(f.totalSeconds) + ", " + duration(f.focusSeconds) + " of it in focus (" +
              std::to_string(static_cast<int>(std::lround(share))) + "%), with " + std::to_string(f.switchCount) +
              " context switches.";
    if (f.meetingSeconds > 0) summary += " Meetings took " + duration(f.meetingSeconds) + ".";
    auto top = std::max_element(f.secondsByCategory.begin(), f.secondsByCategory.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
    if (top != f.secondsByCategory.end())
      insights.push_back("Most of the day went to " + top->first + " (" + duration(top->second) + ").");
    if (share < 50.0)
      insights.push_back("Less than half of the tracked time was focused; block a 90-minute slot for deep work tomorrow.");
    else
      insights.push_back("Most of the tracked time was focused; keep the same hours free tomorrow.");
    const double hours = static_cast<double>(f.totalSeconds) / 3600.0;
    if (hours > 0 && static_cast<double>(f.switchCount) / hours > 12.0)
      insights.push_back("You switched context often; gather messages and mail into set times.");
    if (f.meetingSeconds > 2 * 3600) insights.push_back("Meetings took more than two hours; keep one half-day free of them.");
  }
  Json row = {{"id", Uuid::v5(Uuid::namespaceUrl, "tovra:ai_insights:" + userId + ":" + date)},
              {"user_id", userId},
              {"date", date},
              {"eod_summary", summary},
              {"productivity_insights", insights},
              {"created_at", isoNow()}};
  replaceDayRow(store, "ai_insights", userId, date, row);
  return row;
}

}  // namespace tovra::devbackend
