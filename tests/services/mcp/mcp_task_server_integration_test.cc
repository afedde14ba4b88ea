// McpTaskServer over a scratch repository in Berlin time: the JSON-RPC answers, the tools' payloads
// and errors, what each tool leaves in the store, and when the screens are told to refresh.
#include "app/services/mcp/mcp_task_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/models/task_estimate.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/apple_calendar_service.h"
#include "app/services/integrations/apple_calendar_sync_service.h"
#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/tasks/task_service.h"
#include "app/store/app_repository.h"
#include "engine/method_call.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using models::Task;
using std::chrono::minutes;

class McpTaskServerTest : public testing::RepositoryTest {
 protected:
  McpTaskServerTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
    clock.setNowMicros(DateTime::local(2025, 6, 18, 10, 0).microsecondsSinceEpoch());
    service = std::make_shared<TaskService>(AppRepository::sharedInstance(), [] { return std::optional<std::string>(); });
  }

  std::optional<Json> send(Json message) { return runUntilComplete(server.handle(std::move(message))); }
  Json request(const std::string& method, Json params = nullptr, Json id = 1) {
    Json message = {{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    return *send(std::move(message));
  }
  // The tools/call answer's result.
  Json call(const std::string& tool, Json arguments = Json::object()) {
    return request("tools/call", {{"name", tool}, {"arguments", std::move(arguments)}})["result"];
  }
  // The payload of a successful call.
  Json payload(const std::string& tool, Json arguments = Json::object()) {
    Json result = call(tool, std::move(arguments));
    EXPECT_FALSE(result.contains("isError")) << result.dump();
    return Json::parse(result["content"][0]["text"].get<std::string>());
  }
  // The message of a tool error, or "<not an error>".
  std::string toolError(const std::string& tool, Json arguments) {
    Json result = call(tool, std::move(arguments));
    if (result.value("isError", false) != true) return "<not an error> " + result.dump();
    return result["content"][0]["text"].get<std::string>();
  }

  Task store(Task task) { return runUntilComplete(repository().upsert(std::move(task))); }
  Task store(const std::string& id, const char* status, std::optional<DateTime> start = std::nullopt,
             std::optional<DateTime> end = std::nullopt) {
    return store(Task{.id = id, .title = id, .status = status, .scheduledStart = start, .scheduledEnd = end});
  }
  std::map<std::string, Task> stored() {
    std::map<std::string, Task> out;
    for (Task& t : runUntilComplete(repository().get<Task>(ReadPolicy::localOnly))) out[*t.id] = std::move(t);
    return out;
  }
  static std::vector<std::string> ids(const Json& tasks) {
    std::vector<std::string> out;
    for (const Json& task : tasks) out.push_back(task["id"].get<std::string>());
    return out;
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  std::shared_ptr<TaskService> service;
  int refreshes = 0;
  int copies = 0;
  McpTaskServer server{[this] { return service; }, [this] { ++refreshes; },
                       [this] { return "copy-" + std::to_string(++copies); }};
};

TEST_F(McpTaskServerTest, ProtocolFailuresAnswerTheirErrorWithTheIdAsItCame) {
  struct Case {
    const char* name;
    Json message;
    int code;
    std::string text;
  };
  const Json id = {{"nested", {1, "two"}}};
  const Case cases[] = {
      {"no method", {{"id", id}}, -32600, "Invalid request: missing method"},
      {"method not text", {{"id", id}, {"method", 3}}, -32600, "Invalid request: missing method"},
      {"unknown method", {{"id", id}, {"method", "resources/list"}}, -32601, "Method not found: resources/list"},
      {"no tool name", {{"id", id}, {"method", "tools/call"}, {"params", {{"arguments", Json::object()}}}}, -32602,
       "Missing tool name"},
      {"unknown tool", {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "drop_tables"}}}}, -32602,
       "Unknown tool: drop_tables"},
      {"complete without id", {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "complete_task"}}}}, -32602,
       "this tool requires a task_id"},
      {"schedule with empty id",
       {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "schedule_task"}, {"arguments", {{"task_id", ""}}}}}},
       -32602, "schedule_task requires a task_id"},
      {"delete with numeric id",
       {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "delete_task"}, {"arguments", {{"task_id", 5}}}}}},
       -32602, "delete_task requires a task_id"},
      {"reopen without id", {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "reopen_task"}}}}, -32602,
       "this tool requires a task_id"},
      {"blank title",
       {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "create_task"}, {"arguments", {{"title", " \t"}}}}}},
       -32602, "create_task requires a title"},
      {"schedule without start",
       {{"id", id}, {"method", "tools/call"}, {"params", {{"name", "schedule_task"}, {"arguments", {{"task_id", "t"}}}}}},
       -32602, "schedule_task requires a start time"},
  };
  for (const Case& c : cases) {
    std::optional<Json> answer = send(c.message);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->dump(), Json({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", c.code}, {"message", c.text}}}}).dump())
        << c.name;
  }
  EXPECT_EQ(refreshes, 0);
}

TEST_F(McpTaskServerTest, ParamsOrArgumentsThatAreNotObjectsAreInvalidParams) {
  for (const Json& params : {Json::array(), Json(5), Json("x"), Json({{"name", "list_backlog"}, {"arguments", "x"}}),
                             Json({{"name", "create_task"}, {"arguments", Json::array({"t"})}})}) {
    Json answer = request("tools/call", params, "abc");
    EXPECT_EQ(answer["id"], "abc");
    EXPECT_EQ(answer["error"]["code"], -32602) << params.dump();
    EXPECT_TRUE(answer["error"]["message"].get<std::string>().starts_with("Invalid params: ")) << answer.dump();
  }
  EXPECT_TRUE(stored().empty());
}

// Far years wrapped the instant of a stored task (and were a signed overflow); estimates were stored as
// given and multiplied unchecked by the calendar.
TEST_F(McpTaskServerTest, FarYearsAndEstimatesOutOfBoundsAreToolErrorsAndStoreNothing) {
  store("b", "backlog");
  const auto before = stored();
  struct Case {
    const char* tool;
    Json arguments;
    std::string error;  // empty: any tool error
  };
  const Case cases[] = {
      {"list_tasks", {{"date", "+999999-01-01"}}, "Invalid date \"+999999-01-01\" — expected YYYY-MM-DD format."},
      {"list_tasks", {{"date", "-0001-01-01"}}, "Invalid date \"-0001-01-01\" — expected YYYY-MM-DD format."},
      {"list_tasks", {{"date", "10000-01-01"}}, "Invalid date \"10000-01-01\" — expected YYYY-MM-DD format."},
      {"list_tasks", {{"date", "292278-12-31T23:59:59Z"}}, "Invalid date \"292278-12-31T23:59:59Z\" — expected YYYY-MM-DD format."},
      {"schedule_task", {{"task_id", "b"}, {"start", "+999999-01-01T09:00"}},
       "Invalid start \"+999999-01-01T09:00\" — expected an ISO-8601 date-time."},
      {"schedule_task", {{"task_id", "b"}, {"start", "-999999-01-01T09:00:00+05:00"}},
       "Invalid start \"-999999-01-01T09:00:00+05:00\" — expected an ISO-8601 date-time."},
      {"schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00"}, {"end", "+292277-01-01T00:00Z"}},
       "Invalid end \"+292277-01-01T00:00Z\" — expected an ISO-8601 date-time."},
      {"create_task", {{"title", "t"}, {"estimated_duration_minutes", 0}}, ""},
      {"create_task", {{"title", "t"}, {"estimated_duration_minutes", -5}}, ""},
      {"create_task", {{"title", "t"}, {"estimated_duration_minutes", 1'000'000'001}}, ""},
      {"create_task", {{"title", "t"}, {"estimated_duration_minutes", 9223372036854775807LL}}, ""},
      {"create_task", {{"title", "t"}, {"estimated_duration_minutes", 18446744073709551615ULL}}, ""},
  };
  for (const Case& c : cases) {
    const std::string error = toolError(c.tool, c.arguments);
    if (c.error.empty())
      EXPECT_FALSE(error.starts_with("<not an error>")) << c.tool << " " << c.arguments.dump() << ": " << error;
    else
      EXPECT_EQ(error, c.error) << c.tool << " " << c.arguments.dump();
  }
  EXPECT_EQ(stored().size(), before.size());
  EXPECT_EQ(refreshes, 0);

  // The ends of the range are taken.
  EXPECT_EQ(payload("list_tasks", {{"date", "9999-12-31"}})["date"], "9999-12-31");
  EXPECT_EQ(payload("list_tasks", {{"date", "0000-01-01"}})["date"], "0000-01-01");
  for (std::int64_t minutes : {1LL, 1'000'000'000LL})
    EXPECT_EQ(payload("create_task", {{"title", "t"}, {"estimated_duration_minutes", minutes}})["task"]["estimated_duration_minutes"],
              minutes);
}

// Another device or an outside service may have stored any estimate: it is read within bounds.
TEST_F(McpTaskServerTest, AnEstimateOutOfBoundsInTheStoreIsReadWithinThem) {
  store(Task{.id = "huge", .title = "huge", .status = "backlog", .estimatedDurationMinutes = INT64_MAX});
  store(Task{.id = "negative", .title = "negative", .status = "backlog", .estimatedDurationMinutes = -5});
  std::map<std::string, std::int64_t> estimates;
  const Json backlog = payload("list_backlog");
  for (const Json& task : backlog["tasks"]) estimates[task["id"]] = task["estimated_duration_minutes"];
  EXPECT_EQ(estimates, (std::map<std::string, std::int64_t>{{"huge", 1'000'000'000}, {"negative", 1}}));

  const Json copy = payload("schedule_task", {{"task_id", "huge"}, {"start", "2025-06-18T09:00"}})["task"];
  EXPECT_EQ(copy["scheduled_end"], (DateTime::local(2025, 6, 18, 9) + std::chrono::minutes(1'000'000'000)).toIso8601String());
}

TEST_F(McpTaskServerTest, NotificationsAreNeverAnsweredEvenWithAnId) {
  EXPECT_FALSE(send({{"jsonrpc", "2.0"}, {"id", 4}, {"method", "notifications/initialized"}}));
  EXPECT_FALSE(send({{"method", "notifications/cancelled"}}));
}

TEST_F(McpTaskServerTest, InitializePingAndToolListAnswerTheSameToEveryClient) {
  EXPECT_EQ(request("initialize", {{"protocolVersion", "1999-01-01"}}, 0).dump(),
            R"({"jsonrpc":"2.0","id":0,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":)"
            R"({"listChanged":false}},"serverInfo":{"name":"tovra-tasks","title":"Tovra Daily Tasks","version":"1.0.0"}}})");
  EXPECT_EQ(request("ping", nullptr, 7).dump(), R"({"jsonrpc":"2.0","id":7,"result":{}})");
  EXPECT_EQ(request("ping", nullptr, nullptr).dump(), R"({"jsonrpc":"2.0","id":null,"result":{}})");

  const Json tools = request("tools/list", {{"cursor", "x"}})["result"]["tools"];
  std::vector<std::string> names;
  for (const Json& tool : tools) names.push_back(tool["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"list_tasks", "list_backlog", "create_task", "schedule_task",
                                             "complete_task", "reopen_task", "unschedule_task", "delete_task"}));
  for (const Json& tool : tools) {
    EXPECT_EQ(tool.begin().key(), "name");
    EXPECT_EQ(tool["inputSchema"]["type"], "object");
  }
  EXPECT_EQ(tools[1]["inputSchema"].dump(), R"({"type":"object","properties":{}})");
  EXPECT_EQ(tools[3]["inputSchema"]["required"], Json({"task_id", "start"}));
  for (int i : {5, 6, 7}) {
    EXPECT_EQ(tools[i]["inputSchema"]["required"], Json({"task_id"})) << tools[i]["name"];
    EXPECT_EQ(tools[i]["inputSchema"]["properties"]["task_id"]["type"], "string");
  }
}

TEST_F(McpTaskServerTest, ToolFailuresAreToolErrorsAndChangeNothing) {
  store(Task{.id = "done", .title = "done", .status = "completed", .scheduledStart = DateTime::local(2025, 6, 18, 9),
             .scheduledEnd = DateTime::local(2025, 6, 18, 10), .completedAt = DateTime::local(2025, 6, 18, 10)});
  store("b", "backlog");
  const auto before = stored();
  struct Case {
    const char* tool;
    Json arguments;
    std::string error;
  };
  const Case cases[] = {
      {"list_tasks", {{"date", "tomorrow"}}, "Invalid date \"tomorrow\" — expected YYYY-MM-DD format."},
      {"schedule_task", {{"task_id", "nope"}, {"start", "2025-06-18T09:00"}}, "No task found with id \"nope\"."},
      {"schedule_task", {{"task_id", "done"}, {"start", "2025-06-18T11:00"}},
       "Task \"done\" is completed — reopen it before rescheduling."},
      {"schedule_task", {{"task_id", "b"}, {"start", ""}}, "Invalid start \"\" — expected an ISO-8601 date-time."},
      {"schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00"}, {"end", "later"}},
       "Invalid end \"later\" — expected an ISO-8601 date-time."},
      {"schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00"}, {"duration_minutes", 0}},
       "End time must be after the start time."},
      {"schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00"}, {"end", "2025-06-18T08:00"}},
       "End time must be after the start time."},
      {"complete_task", {{"task_id", "nope"}}, "No task found with id \"nope\"."},
      {"delete_task", {{"task_id", "nope"}}, "No task found with id \"nope\"."},
  };
  for (const Case& c : cases) EXPECT_EQ(toolError(c.tool, c.arguments), c.error) << c.tool << " " << c.arguments.dump();

  // Wrong JSON types inside a tool: an error result, whatever its wording.
  for (const auto& [tool, arguments] : std::vector<std::pair<std::string, Json>>{
           {"create_task", {{"title", "t"}, {"notes", 5}}},
           {"create_task", {{"title", "t"}, {"estimated_duration_minutes", 1.5}}},
           {"schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00"}, {"duration_minutes", "60"}}},
           {"schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00"}, {"duration_minutes", 9223372036854775807LL}}},
           {"list_tasks", {{"date", 20250618}}}})
    EXPECT_FALSE(toolError(tool, arguments).starts_with("<not an error>")) << tool << " " << arguments.dump();

  const auto after = stored();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.at("done").status, "completed");
  EXPECT_EQ(after.at("done").completedAt, before.at("done").completedAt);
  EXPECT_EQ(refreshes, 0);
}

// A length was bounded only when it came as duration_minutes: an end given outright could make a block
// of thousands of years.
TEST_F(McpTaskServerTest, AnEndGivenOutrightIsHeldToTheLengthBound) {
  store("s", "scheduled", DateTime::local(2025, 6, 18, 9), DateTime::local(2025, 6, 18, 10));
  const DateTime start = DateTime::utc(2025, 6, 18, 7);
  const std::string longest = (start + minutes(models::kLongestTaskMinutes)).toIso8601String();
  const std::string tooLong = (start + minutes(models::kLongestTaskMinutes + 1)).toIso8601String();
  struct Case {
    std::string start;
    std::string end;
    std::string error;  // "" when scheduled
  };
  const Case cases[] = {
      {"2025-06-18T09:00", "9999-12-31T23:59", "The block length is out of range."},
      {"0001-01-01T00:00", "2025-06-18T10:00", "The block length is out of range."},
      {start.toIso8601String(), tooLong, "The block length is out of range."},
      {start.toIso8601String(), longest, ""},
  };
  for (const Case& c : cases) {
    const Json arguments = {{"task_id", "s"}, {"start", c.start}, {"end", c.end}};
    if (!c.error.empty()) {
      EXPECT_EQ(toolError("schedule_task", arguments), c.error) << c.start << " " << c.end;
      EXPECT_EQ(stored().at("s").scheduledEnd, DateTime::local(2025, 6, 18, 10)) << c.start << " " << c.end;
      continue;
    }
    const Json task = payload("schedule_task", arguments)["task"];
    EXPECT_EQ(task["scheduled_start"], "2025-06-18T09:00:00.000");
    EXPECT_TRUE(stored().at("s").scheduledEnd->isAtSameMomentAs(start + minutes(models::kLongestTaskMinutes)));
  }
}

TEST_F(McpTaskServerTest, ListTasksReadsTheCalendarDayOfTheValueAsWritten) {
  store("evening", "scheduled", DateTime::local(2025, 6, 17, 20), DateTime::local(2025, 6, 17, 21));
  store("late", "scheduled", DateTime::local(2025, 6, 18, 21), DateTime::local(2025, 6, 18, 22));
  store("early", "scheduled", DateTime::local(2025, 6, 18, 8), DateTime::local(2025, 6, 18, 9));
  store("night", "scheduled", DateTime::local(2025, 6, 18, 23), DateTime::local(2025, 6, 19, 1));
  store("next", "completed", DateTime::local(2025, 6, 19, 9), DateTime::local(2025, 6, 19, 10));
  struct Case {
    Json date;
    std::string day;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {nullptr, "2025-06-18", {"early", "late", "night"}},  // today, earliest first
      {"2025-06-18", "2025-06-18", {"early", "late", "night"}},
      {"2025-06-18T23:30:00", "2025-06-18", {"early", "late", "night"}},
      {"2025-06-18T23:30:00Z", "2025-06-18", {"early", "late", "night"}},        // 01:30 on the 19th in Berlin
      {"2025-06-19T00:30:00+02:00", "2025-06-18", {"early", "late", "night"}},  // the UTC date of the instant
      {"2025-06-19", "2025-06-19", {"night", "next"}},                          // crossing midnight: on both days
  };
  for (const Case& c : cases) {
    Json arguments = c.date.is_null() ? Json::object() : Json({{"date", c.date}});
    Json listed = payload("list_tasks", arguments);
    EXPECT_EQ(listed["date"], c.day) << c.date.dump();
    EXPECT_EQ(ids(listed["tasks"]), c.ids) << c.date.dump();
  }
  EXPECT_EQ(refreshes, 0);
}

TEST_F(McpTaskServerTest, ListTasksCoversShortAndLongDaysExactly) {
  // 2025-03-30 has 23 hours in Berlin, 2025-10-26 has 25.
  store("spring-last", "scheduled", DateTime::local(2025, 3, 30, 23, 30), DateTime::local(2025, 3, 30, 23, 45));
  store("spring-next", "scheduled", DateTime::local(2025, 3, 31, 0, 0), DateTime::local(2025, 3, 31, 0, 15));
  store("autumn-last", "scheduled", DateTime::local(2025, 10, 26, 23, 30), DateTime::local(2025, 10, 26, 23, 45));
  store("autumn-prev", "scheduled", DateTime::local(2025, 10, 25, 23, 30), DateTime::local(2025, 10, 26, 0, 0));
  EXPECT_EQ(ids(payload("list_tasks", {{"date", "2025-03-30"}})["tasks"]), std::vector<std::string>{"spring-last"});
  EXPECT_EQ(ids(payload("list_tasks", {{"date", "2025-03-31"}})["tasks"]), std::vector<std::string>{"spring-next"});
  EXPECT_EQ(ids(payload("list_tasks", {{"date", "2025-10-26"}})["tasks"]), std::vector<std::string>{"autumn-last"});
}

// Each list follows one that read the same day, so a view of it kept in memory is put to the test:
// a write that finished, by whichever path, shows in the next answer.
TEST_F(McpTaskServerTest, ListTasksShowsEveryWriteThatFinishedSinceTheDayWasLastRead) {
  auto category = std::make_shared<const models::Category>(models::Category{.id = 3, .displayName = "Deep work"});
  const DateTime nine = DateTime::local(2025, 6, 18, 9);
  store(Task{.id = "s", .title = "s", .status = "scheduled", .scheduledStart = nine,
             .scheduledEnd = nine + std::chrono::hours(1), .category = category});
  store("b", "backlog");
  store("pulled", "scheduled", DateTime::local(2025, 6, 18, 15), DateTime::local(2025, 6, 18, 16));
  // id, status, title, start and category of each listed task.
  auto listed = [&] {
    std::vector<std::string> out;
    const Json tasks = payload("list_tasks")["tasks"];
    for (const Json& task : tasks)
      out.push_back(task["id"].get<std::string>() + " " + task["status"].get<std::string>() + " " +
                    task["title"].get<std::string>() + " " + task["scheduled_start"].get<std::string>().substr(11, 5) +
                    " " + task.value("category", "-"));
    return out;
  };
  auto otherScreen = std::make_shared<TaskService>(AppRepository::sharedInstance(), [] { return std::optional<std::string>(); });
  struct Case {
    const char* write;
    std::function<void()> run;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"none yet", [] {}, {"s scheduled s 09:00 Deep work", "pulled scheduled pulled 15:00 -"}},
      {"schedule a backlog copy", [&] { payload("schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T11:00"}}); },
       {"s scheduled s 09:00 Deep work", "copy-1 scheduled b 11:00 -", "pulled scheduled pulled 15:00 -"}},
      {"complete", [&] { payload("complete_task", {{"task_id", "s"}}); },
       {"s completed s 09:00 Deep work", "copy-1 scheduled b 11:00 -", "pulled scheduled pulled 15:00 -"}},
      {"reopen", [&] { payload("reopen_task", {{"task_id", "s"}}); },
       {"s scheduled s 09:00 Deep work", "copy-1 scheduled b 11:00 -", "pulled scheduled pulled 15:00 -"}},
      {"rename on another screen",
       [&] { runUntilComplete(otherScreen->renameTask(*runUntilComplete(otherScreen->getTaskById("s")), "Write")); },
       {"s scheduled Write 09:00 Deep work", "copy-1 scheduled b 11:00 -", "pulled scheduled pulled 15:00 -"}},
      {"a sync pull moves a task",
       [&] {
         Task moved = stored().at("pulled");
         moved.scheduledStart = DateTime::local(2025, 6, 18, 7);
         moved.scheduledEnd = DateTime::local(2025, 6, 18, 8);
         store(std::move(moved));
       },
       {"pulled scheduled pulled 07:00 -", "s scheduled Write 09:00 Deep work", "copy-1 scheduled b 11:00 -"}},
      {"the category is renamed",
       [&] { runUntilComplete(repository().upsert(models::Category{.id = 3, .displayName = "Focus"})); },
       {"pulled scheduled pulled 07:00 -", "s scheduled Write 09:00 Focus", "copy-1 scheduled b 11:00 -"}},
      {"unschedule", [&] { payload("unschedule_task", {{"task_id", "copy-1"}}); },
       {"pulled scheduled pulled 07:00 -", "s scheduled Write 09:00 Focus"}},
      {"a sync pull deletes a task", [&] { runUntilComplete(repository().remove(stored().at("pulled"))); },
       {"s scheduled Write 09:00 Focus"}},
      {"delete", [&] { payload("delete_task", {{"task_id", "s"}}); }, {}},
  };
  for (const Case& c : cases) {
    listed();  // the day is read before the write
    c.run();
    EXPECT_EQ(listed(), c.listed) << c.write;
  }
}

TEST_F(McpTaskServerTest, ListTasksWithoutADateFollowsTheClockAcrossShortAndLongDays) {
  store("spring-first", "scheduled", DateTime::local(2025, 3, 30, 0, 0), DateTime::local(2025, 3, 30, 0, 15));
  store("spring-last", "scheduled", DateTime::local(2025, 3, 30, 23, 30), DateTime::local(2025, 3, 30, 23, 45));
  store("spring-next", "scheduled", DateTime::local(2025, 3, 31, 0, 0), DateTime::local(2025, 3, 31, 0, 15));
  store("autumn-prev", "scheduled", DateTime::local(2025, 10, 25, 23, 30), DateTime::local(2025, 10, 26, 0, 0));
  store("autumn-last", "scheduled", DateTime::local(2025, 10, 26, 23, 30), DateTime::local(2025, 10, 26, 23, 45));
  store("autumn-night", "scheduled", DateTime::local(2025, 10, 26, 23, 45), DateTime::local(2025, 10, 27, 0, 15));
  struct Case {
    DateTime now;
    const char* day;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {DateTime::local(2025, 3, 30, 23, 59, 59), "2025-03-30", {"spring-first", "spring-last"}},  // 23 hours
      {DateTime::local(2025, 3, 31, 0, 0), "2025-03-31", {"spring-next"}},
      {DateTime::local(2025, 10, 26, 0, 0), "2025-10-26", {"autumn-last", "autumn-night"}},  // 25 hours
      {DateTime::local(2025, 10, 26, 23, 59, 59), "2025-10-26", {"autumn-last", "autumn-night"}},
      {DateTime::local(2025, 10, 27, 0, 0), "2025-10-27", {"autumn-night"}},
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second pass finds every day read before
    for (const Case& c : cases) {
      clock.setNowMicros(c.now.microsecondsSinceEpoch());
      const Json listed = payload("list_tasks");
      EXPECT_EQ(listed["date"], c.day) << c.now;
      EXPECT_EQ(ids(listed["tasks"]), c.ids) << c.now << " pass " << pass;
    }
  }
}

TEST_F(McpTaskServerTest, ListTasksFailsOnceTheStoreIsClosedEvenForADayReadBefore) {
  store("s", "scheduled", DateTime::local(2025, 6, 18, 9), DateTime::local(2025, 6, 18, 10));
  EXPECT_EQ(ids(payload("list_tasks")["tasks"]), std::vector<std::string>{"s"});
  runUntilComplete(AppRepository::resetForTesting());
  EXPECT_FALSE(toolError("list_tasks", Json::object()).starts_with("<not an error>"));
}

TEST_F(McpTaskServerTest, TaskObjectsKeepTheirKeyOrderAndWriteLocalTimesWithoutOffset) {
  auto category = std::make_shared<const models::Category>(models::Category{.id = 3, .displayName = "Deep work"});
  store(Task{.id = "full", .title = "Write", .notes = "n", .status = "scheduled",
             .scheduledStart = DateTime::local(2025, 6, 18, 9), .scheduledEnd = DateTime::local(2025, 6, 18, 10),
             .estimatedDurationMinutes = 60, .category = category, .sourceTaskId = "origin",
             .completedAt = DateTime::local(2025, 6, 18, 9, 30, 0, 123, 456), .externalProvider = "github",
             .externalEventId = "o/r#1"});
  store("bare", "backlog");
  EXPECT_EQ(payload("list_tasks")["tasks"][0].dump(),
            R"({"id":"full","title":"Write","notes":"n","status":"scheduled","scheduled_start":"2025-06-18T09:00:00.000",)"
            R"("scheduled_end":"2025-06-18T10:00:00.000","estimated_duration_minutes":60,)"
            R"("completed_at":"2025-06-18T09:30:00.123456","category":"Deep work","source_task_id":"origin",)"
            R"("external_provider":"github"})");
  EXPECT_EQ(payload("list_backlog")["tasks"].dump(), R"([{"id":"bare","title":"bare","status":"backlog"}])");
}

TEST_F(McpTaskServerTest, SchedulingABacklogTaskMakesACopyAndKeepsTheOriginal) {
  store("b", "backlog");
  const Json scheduled = payload("schedule_task", {{"task_id", "b"}, {"start", "2025-06-18T09:00:00"}})["task"];
  EXPECT_EQ(scheduled["id"], "copy-1");
  EXPECT_EQ(scheduled["source_task_id"], "b");
  EXPECT_EQ(scheduled["status"], "scheduled");
  EXPECT_EQ(scheduled["scheduled_end"], "2025-06-18T09:30:00.000");  // 30 minutes without estimate
  EXPECT_EQ(ids(payload("list_backlog")["tasks"]), std::vector<std::string>{"b"});
  EXPECT_EQ(stored().at("b").status, "backlog");
  EXPECT_EQ(refreshes, 1);
}

TEST_F(McpTaskServerTest, AScheduledTaskMovesInPlaceWithTheLengthItIsGiven) {
  store(Task{.id = "s", .title = "s", .status = "scheduled", .scheduledStart = DateTime::local(2025, 6, 18, 9),
             .scheduledEnd = DateTime::local(2025, 6, 18, 10), .estimatedDurationMinutes = 45});
  struct Case {
    Json arguments;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {{{"start", "2025-06-18T11:00"}}, "2025-06-18T11:00:00.000", "2025-06-18T11:45:00.000"},  // the estimate
      {{{"start", "2025-06-18T11:00"}, {"duration_minutes", 90}}, "2025-06-18T11:00:00.000", "2025-06-18T12:30:00.000"},
      {{{"start", "2025-06-18T11:00"}, {"end", "2025-06-18T11:10"}, {"duration_minutes", 90}}, "2025-06-18T11:00:00.000",
       "2025-06-18T11:10:00.000"},  // an end wins
      {{{"start", "2025-06-18T07:00:00Z"}}, "2025-06-18T09:00:00.000", "2025-06-18T09:45:00.000"},  // the instant, held locally
  };
  for (const Case& c : cases) {
    Json arguments = c.arguments;
    arguments["task_id"] = "s";
    const Json task = payload("schedule_task", arguments)["task"];
    EXPECT_EQ(task["id"], "s");
    EXPECT_EQ(task["scheduled_start"], c.start) << arguments.dump();
    EXPECT_EQ(task["scheduled_end"], c.end) << arguments.dump();
  }
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(refreshes, 4);
}

TEST_F(McpTaskServerTest, CompleteReopenUnscheduleAndDeleteChangeTheStoreAndRefresh) {
  store("s", "scheduled", DateTime::local(2025, 6, 18, 9), DateTime::local(2025, 6, 18, 10));
  store(Task{.id = "loose", .title = "loose", .status = "completed", .completedAt = DateTime::local(2025, 6, 17, 9)});

  const Json completed = payload("complete_task", {{"task_id", "s"}})["task"];
  EXPECT_EQ(completed["status"], "completed");
  EXPECT_EQ(completed["completed_at"], "2025-06-18T10:00:00.000");
  EXPECT_EQ(payload("reopen_task", {{"task_id", "s"}})["task"]["status"], "scheduled");
  // A completed task without a window goes back to the backlog, where the agent can find it.
  EXPECT_EQ(payload("reopen_task", {{"task_id", "loose"}})["task"]["status"], "backlog");
  EXPECT_EQ(ids(payload("list_backlog")["tasks"]), std::vector<std::string>{"loose"});
  const Json unscheduled = payload("unschedule_task", {{"task_id", "s"}})["task"];
  EXPECT_EQ(unscheduled["status"], "backlog");
  EXPECT_FALSE(unscheduled.contains("scheduled_start"));
  EXPECT_EQ(payload("delete_task", {{"task_id", "s"}}).dump(), R"({"deleted":true,"task_id":"s"})");
  EXPECT_FALSE(stored().contains("s"));
  EXPECT_EQ(refreshes, 5);
}

TEST_F(McpTaskServerTest, CreateStoresTheTitleAsGivenInTheBacklog) {
  const Json created = payload("create_task", {{"title", "  Plan  "}, {"notes", nullptr}, {"estimated_duration_minutes", 20}})["task"];
  EXPECT_EQ(created["title"], "  Plan  ");
  EXPECT_EQ(created["status"], "backlog");
  EXPECT_EQ(created["estimated_duration_minutes"], 20);
  EXPECT_FALSE(created.contains("notes"));
  EXPECT_TRUE(stored().contains(created["id"].get<std::string>()));
  EXPECT_EQ(refreshes, 1);
}

TEST_F(McpTaskServerTest, AFailingStoreIsAToolErrorWithoutRefresh) {
  store("s", "scheduled", DateTime::local(2025, 6, 18, 9), DateTime::local(2025, 6, 18, 10));
  runUntilComplete(AppRepository::resetForTesting());
  EXPECT_FALSE(toolError("list_backlog", Json::object()).starts_with("<not an error>"));
  EXPECT_EQ(refreshes, 0);
}

// Every timed event of a linked calendar becomes a task, so an agent unscheduling one of them must not
// delete the user's own meeting; the task leaves the calendar here only.
TEST_F(McpTaskServerTest, UnschedulingAnEventThisAppDidNotCreateDeletesNothingRemote) {
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  auto messenger = std::make_shared<BinaryMessenger>();
  std::vector<std::string> nativeCalls;
  MethodChannel native(messenger, AppleCalendarService::kChannelName);
  native.set_method_call_handler([&](const MethodCall& call, MethodResponder responder) {
    nativeCalls.push_back(call.method_name);
    responder.success(EncodableValue(true));
  });
  auto apple = std::make_shared<AppleCalendarSyncService>(
      TaskSyncServiceBase::Dependencies{.repository = AppRepository::sharedInstance(),
                                        .preferences = preferences.get(),
                                        .currentUserId = [] { return std::optional<std::string>(); }},
      std::make_shared<AppleCalendarEventCalls>(messenger));
  service = std::make_shared<TaskService>(AppRepository::sharedInstance(), TaskService::Integrations{apple},
                                          [] { return std::optional<std::string>(); });
  store(Task{.id = "meeting", .title = "Standup", .status = "scheduled",
             .scheduledStart = DateTime::local(2025, 6, 18, 9, 0), .scheduledEnd = DateTime::local(2025, 6, 18, 9, 30),
             .externalProvider = "apple_calendar", .externalEventId = "ev-1"});

  const Json unscheduled = payload("unschedule_task", {{"task_id", "meeting"}})["task"];

  EXPECT_TRUE(nativeCalls.empty());
  EXPECT_EQ(unscheduled["status"], "backlog");
  EXPECT_EQ(stored()["meeting"].externalEventId, std::nullopt);
  EXPECT_TRUE(DeletedRemoteEvents(preferences.get(), "apple_calendar", "").contains("ev-1"));
  // Kept with the end of the window the task had, so it is forgotten once that is long past.
  EXPECT_EQ(preferences->getStringList("apple_calendar_kept_events"),
            std::vector<std::string>{DateTime::local(2025, 6, 18, 9, 30).toUtc().toIso8601String() + " ev-1"});
}

}  // namespace
}  // namespace tovra
