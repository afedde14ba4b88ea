// The three calendar sources' items as events, the day window from local midnight to the next and the
// mail and chat cards, under time zones on either side of UTC.
#include "app/services/integrations/apple_calendar_event_parser.h"
#include "app/services/integrations/google_calendar_event_parser.h"
#include "app/services/integrations/outlook_calendar_event_parser.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/services/integrations/calendar_day_window.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/gmail_card_parser.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/services/integrations/teams_card_parser.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::ExternalCalendarEvent;
using nlohmann::json;

class CalendarEventsInZone : public ::testing::TestWithParam<const char*> {
 protected:
  testing::ScopedTimeZone zone{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Zones, CalendarEventsInZone, ::testing::Values("Europe/Berlin", "America/Los_Angeles"));

TEST_P(CalendarEventsInZone, AllDayItemsAreLocalMidnightsWhateverTheZone) {
  const ExternalCalendarEvent google = eventFromGoogleJson(
      json::parse(R"({"id":"g1","summary":"Off","start":{"date":"2024-03-10"},"end":{"date":"2024-03-11"}})"),
      "#ff0000");
  EXPECT_TRUE(google.isAllDay);
  EXPECT_EQ(google.start, DateTime::local(2024, 3, 10));
  EXPECT_EQ(google.end, DateTime::local(2024, 3, 11));
  EXPECT_EQ(google.colorHex, "#ff0000");
  EXPECT_TRUE(overlapsDayWindow(google, calendarDayStart(DateTime::local(2024, 3, 10, 15))));
  EXPECT_FALSE(overlapsDayWindow(google, calendarDayStart(DateTime::local(2024, 3, 11))));

  const ExternalCalendarEvent graph = eventFromOutlookJson(json::parse(
      R"({"id":"o1","isAllDay":true,"start":{"dateTime":"2024-03-10T00:00:00.0000000"},)"
      R"("end":{"dateTime":"2024-03-11T00:00:00.0000000"}})"));
  EXPECT_EQ(graph.start, DateTime::local(2024, 3, 10)) << "no conversion of an all-day date";
  EXPECT_EQ(graph.end, DateTime::local(2024, 3, 11));
  EXPECT_EQ(graph.colorHex, std::nullopt);
}

TEST_P(CalendarEventsInZone, TimedItemsKeepTheirInstantAndGraphTimesReadAsUtc) {
  const ExternalCalendarEvent graph = eventFromOutlookJson(json::parse(
      R"({"id":"o2","subject":"Standup","start":{"dateTime":"2024-03-10T14:00:00.0000000"},)"
      R"("end":{"dateTime":"2024-03-10T14:30:00Z"}})"));
  EXPECT_FALSE(graph.isAllDay);
  EXPECT_EQ(graph.start, DateTime::utc(2024, 3, 10, 14).toLocal());
  EXPECT_FALSE(graph.start.isUtc());
  EXPECT_EQ(graph.end, DateTime::utc(2024, 3, 10, 14, 30).toLocal()) << "a present Z is not doubled";
  EXPECT_EQ(graph.title, "Standup");

  const ExternalCalendarEvent google = eventFromGoogleJson(
      json::parse(R"({"start":{"dateTime":"2024-03-10T23:30:00+01:00"},"end":{"dateTime":"2024-03-11T00:30:00+01:00"}})"),
      std::nullopt);
  EXPECT_EQ(google.id, "");
  EXPECT_EQ(google.title, std::nullopt);
  EXPECT_EQ(google.start, DateTime::utc(2024, 3, 10, 22, 30).toLocal());
  // Seen from UTC+1 this crosses midnight; each zone sees it in the days its instants fall on.
  const DateTime startDay = calendarDayStart(google.start);
  const DateTime endDay = calendarDayStart(google.end);
  EXPECT_TRUE(overlapsDayWindow(google, startDay));
  EXPECT_TRUE(overlapsDayWindow(google, endDay));
}

TEST_P(CalendarEventsInZone, TheWindowEndsAtTheNextMidnightAndItsEdgesDoNotOverlap) {
  const DateTime dayStart = calendarDayStart(DateTime::local(2024, 3, 10, 18, 45));
  EXPECT_EQ(dayStart, DateTime::local(2024, 3, 10));
  const DateTime dayEnd = DateTime::local(2024, 3, 11);  // 23 hours on in Los Angeles, where the clocks go forward
  ExternalCalendarEvent before{"a", std::nullopt, dayStart - std::chrono::hours(1), dayStart, false, std::nullopt};
  ExternalCalendarEvent after{"b", std::nullopt, dayEnd, dayEnd + std::chrono::hours(1), false, std::nullopt};
  ExternalCalendarEvent inside{"c", std::nullopt, dayEnd - std::chrono::seconds(1), dayEnd, false, std::nullopt};
  EXPECT_FALSE(overlapsDayWindow(before, dayStart));
  EXPECT_FALSE(overlapsDayWindow(after, dayStart));
  EXPECT_TRUE(overlapsDayWindow(inside, dayStart));
  EXPECT_EQ(utcQueryTime(DateTime::utc(2024, 3, 9, 23, 0, 0, 5)), "2024-03-09T23:00:00.005Z");
}

// A day the clocks change on is read for its own 23 or 25 hours: the last hour of a long day is not
// lost between two days, and a short day does not take the next day's first hour (or all-day items).
TEST(CalendarDayWindow, OnClockChangeDaysTheWindowRunsToTheNextLocalMidnight) {
  struct Case {
    const char* what;
    const char* zone;
    int month, day;                      // the day asked for, 2026
    int fromMonth, fromDay, fromHour, fromMinute;
    int toMonth, toDay, toHour, toMinute;
    bool allDay;
    bool wantInDay;
  };
  const Case cases[] = {
      {"Berlin 25 Oct, 23:15-23:45 in its 25th hour", "Europe/Berlin", 10, 25, 10, 25, 23, 15, 10, 25, 23, 45, false, true},
      {"... and not in 26 Oct", "Europe/Berlin", 10, 26, 10, 25, 23, 15, 10, 25, 23, 45, false, false},
      {"Berlin 29 Mar does not show 30 Mar's all-day item", "Europe/Berlin", 3, 29, 3, 30, 0, 0, 3, 31, 0, 0, true, false},
      {"... nor 30 Mar 00:30", "Europe/Berlin", 3, 29, 3, 30, 0, 30, 3, 30, 0, 45, false, false},
      {"Berlin 29 Mar 23:30 is its own", "Europe/Berlin", 3, 29, 3, 29, 23, 30, 3, 29, 23, 45, false, true},
      {"Lord Howe 4 Oct (23.5 hours) does not show 5 Oct's all-day item", "Australia/Lord_Howe", 10, 4, 10, 5, 0, 0,
       10, 6, 0, 0, true, false},
      {"... nor 5 Oct 00:15", "Australia/Lord_Howe", 10, 4, 10, 5, 0, 15, 10, 5, 0, 25, false, false},
      {"Lord Howe 5 Apr (24.5 hours) keeps 23:40", "Australia/Lord_Howe", 4, 5, 4, 5, 23, 40, 4, 5, 23, 50, false, true},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    const ExternalCalendarEvent event{"e",
                                      std::nullopt,
                                      DateTime::local(2026, c.fromMonth, c.fromDay, c.fromHour, c.fromMinute),
                                      DateTime::local(2026, c.toMonth, c.toDay, c.toHour, c.toMinute),
                                      c.allDay,
                                      std::nullopt};
    const DateTime dayStart = calendarDayStart(DateTime::local(2026, c.month, c.day, 12));
    EXPECT_EQ(overlapsDayWindow(event, dayStart), c.wantInDay) << c.what;
    EXPECT_EQ(event.overlapsDay(dayStart), c.wantInDay) << c.what << ": the grid's column agrees";
  }
}

TEST(CalendarEventParsers, AppleMapsAndItemsWithoutTheirTimesFail) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  const ExternalCalendarEvent apple = eventFromAppleChannelMap(
      EncodableMap{{"id", "x"}, {"calendarId", "c"}, {"startMs", std::int64_t{1'710'075'600'000}},
                   {"endMs", std::int32_t{0}}, {"colorHex", "#00ff00"}});
  EXPECT_FALSE(apple.isAllDay) << "no isAllDay reads as timed";
  EXPECT_EQ(apple.start, DateTime::fromMillisecondsSinceEpoch(1'710'075'600'000));
  EXPECT_EQ(apple.colorHex, "#00ff00");
  EXPECT_EQ(apple.title, std::nullopt);

  EXPECT_THROW(eventFromAppleChannelMap(EncodableMap{{"startMs", std::int64_t{1}}, {"endMs", "2"}}),
               CalendarEventFormatError);
  EXPECT_THROW(eventFromGoogleJson(json::parse(R"({"start":{},"end":{"date":"2024-03-11"}})"), std::nullopt),
               CalendarEventFormatError);
  EXPECT_THROW(eventFromOutlookJson(json::parse(R"({"start":{"dateTime":"2024-03-10T14:00:00"}})")),
               CalendarEventFormatError);
}

TEST(TaskCardParsers, EmptyTextsBecomeAbsentAndTitlesFallBack) {
  struct Case {
    const char* message;
    std::string title;
    std::optional<std::string> description;
  };
  const Case cases[] = {
      {R"({"id":"m1","snippet":"see you","payload":{"headers":[{"name":"Subject","value":"Lunch"}]}})", "Lunch",
       "see you"},
      {R"({"id":"m2","snippet":"see you","payload":{"headers":[{"name":"Subject","value":""}]}})", "see you",
       "see you"},
      {R"({"id":"m3","snippet":"","payload":{"headers":[{"name":"subject","value":"lower"}]}})", "", std::nullopt},
      {R"({"id":"m4"})", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const models::ExternalTaskCard card = cardFromGmailJson(json::parse(c.message));
    EXPECT_EQ(card.provider, "gmail");
    EXPECT_EQ(card.title, c.title) << c.message;
    EXPECT_EQ(card.description, c.description) << c.message;
    EXPECT_EQ(card.context, std::nullopt);
  }

  const auto chat = [](const char* text) { return cardFromTeamsChatJson(json::parse(text)); };
  EXPECT_EQ(chat(R"({"id":"c1","topic":"Launch","lastMessagePreview":{"body":{"content":"<p>go</p>"}}})"),
            (models::ExternalTaskCard{"c1", "teams", "<p>go</p>", std::nullopt, "Launch"}));
  EXPECT_EQ(chat(R"({"id":"c2","topic":"","lastMessagePreview":{"body":{"content":"hi"},)"
                 R"("from":{"user":{"displayName":"Ada"}}}})"),
            (models::ExternalTaskCard{"c2", "teams", "hi", std::nullopt, "Ada"}));
  EXPECT_EQ(chat(R"({"id":"c3"})"), (models::ExternalTaskCard{"c3", "teams", "", std::nullopt, std::nullopt}));
  EXPECT_THROW(chat(R"({"topic":"no id"})"), std::invalid_argument);
}

TEST(IntegrationExceptions, TextFormsNameTheKind) {
  EXPECT_EQ(CalendarIntegrationException(CalendarIntegrationErrorType::api, "Microsoft Graph error 503").toString(),
            "CalendarIntegrationException(api): Microsoft Graph error 503");
  EXPECT_EQ(TaskImportException(TaskImportErrorType::unauthorized, "Asana is not connected").toString(),
            "TaskImportException(unauthorized): Asana is not connected");
}

}  // namespace
}  // namespace tovra
