#include "app/store/offline/http_jobs.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/async/spawn.h"
#include "app/core/http/url.h"
#include "app/core/log/app_logger.h"
#include "app/core/http/url_path.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = "HttpJobs";
// What a send that got no answer reports. Never a retry status, so a real 501 from the backend removes
// its job: a stored 501 always means "no answer".
constexpr int kNoAnswerStatus = 501;
constexpr const char* kColumns =
    "id, attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at, next_attempt_at, "
    "failures, last_status, refusals, owner, refused_since";

// Columns added to the table as first created, in the order they came.
struct AddedColumn {
  const char* name;
  const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"created_at", "INTEGER DEFAULT 0"},
    {"next_attempt_at", "INTEGER DEFAULT 0"},
    {"failures", "INTEGER DEFAULT 0"},
    {"last_status", "INTEGER DEFAULT 0"},
    {"refusals", "INTEGER DEFAULT 0"},
    {"warned_statuses", "TEXT DEFAULT ''"},  // the 4xx statuses already logged for the job, comma-separated
    {"record_key", "TEXT"},                   // the row the job writes ('' none); NULL: not worked out yet
    {"owner", "TEXT DEFAULT ''"},             // the user it was queued for ('' unknown or nobody)
    {"refused_since", "INTEGER DEFAULT 0"},   // the first refusal for good of the current run (0 none)
    {"refused_for", "INTEGER DEFAULT 0"},     // ms of that run in which the job was tried
    {"refused_at", "INTEGER DEFAULT 0"},      // the run's last refusal (0 unknown: an older build's run)
};
// What a held job's caller is answered: the job waits in the queue and goes out later.
constexpr const char* kHeldBody = "held in the upload queue";
// Where a job the backend refuses for good is kept once it leaves the queue. Older builds never read it.
constexpr const char* kSetAsideTable = "HttpJobsSetAside";

std::int64_t millis(Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Headers whose values are credentials: their names are kept, their values never stored.
bool isCredentialHeader(std::string_view name) {
  const std::string lower = lowered(name);
  return lower == "authorization" || lower == "apikey";
}

// The body's encoding, from the charset of its Content-Type.
std::string encodingOf(const HttpHeaders& headers) {
  const std::string type = lowered(findHeader(headers, "Content-Type").value_or(""));
  const auto at = type.find("charset=");
  if (at == std::string::npos) return "utf-8";
  std::string charset = type.substr(at + 8);
  if (auto end = charset.find_first_of("; "); end != std::string::npos) charset.resize(end);
  if (!charset.empty() && charset.front() == '"') charset = charset.substr(1, charset.size() > 1 ? charset.size() - 2 : 0);
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1") return "iso-8859-1";
  if (charset == "us-ascii" || charset == "ascii") return "us-ascii";
  return "utf-8";
}

std::string storedHeaders(const HttpHeaders& headers) {
  Json object = Json::object();
  for (const auto& [name, value] : headers) object[name] = isCredentialHeader(name) ? std::string() : value;
  return object.dump();
}

HttpHeaders readHeaders(const std::optional<std::string>& text) {
  HttpHeaders headers;
  if (!text) return headers;
  const Json object = Json::parse(*text, nullptr, false);
  if (!object.is_object()) return headers;
  for (const auto& [name, value] : object.items())
    headers.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
  return headers;
}

// Deletes the rows of one of the queue's own tables by id; answers how many went.
std::function<int(sqlite::Connection&)> deleteByIds(const char* table, std::vector<std::int64_t> ids) {
  return [table, ids = std::move(ids)](sqlite::Connection& c) {
    std::string sql = std::string("DELETE FROM ") + table + " WHERE id IN (";
    std::vector<sqlite::Value> params;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      sql += i ? ",?" : "?";
      params.emplace_back(ids[i]);
    }
    sql += ")";
    return c.execute(sql, params);
  };
}

HttpJob jobFromRow(const sqlite::Row& row) {
  HttpJob job;
  job.id = row.getInt("id").value_or(0);
  job.attempts = row.getInt("attempts").value_or(1);
  job.body = row.getText("body").value_or("");
  job.encoding = row.getText("encoding").value_or("utf-8");
  job.headers = readHeaders(row.getText("headers"));
  job.locked = row.getInt("locked").value_or(0) != 0;
  job.requestMethod = row.getText("request_method").value_or("");
  job.updatedAt = row.getInt("updated_at").value_or(0);
  job.url = row.getText("url").value_or("");
  job.createdAt = row.getInt("created_at").value_or(0);
  job.nextAttemptAt = row.getInt("next_attempt_at").value_or(0);
  job.failures = row.getInt("failures").value_or(0);
  job.lastStatus = static_cast<int>(row.getInt("last_status").value_or(0));
  job.refusals = row.getInt("refusals").value_or(0);
  job.owner = row.getText("owner").value_or("");
  job.refusedSince = row.getInt("refused_since").value_or(0);
  return job;
}

bool isQueuedMethod(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "DELETE" || method == "PATCH";
}

std::string describe(const HttpRequest& request) { return request.method + " " + redactUrlForLog(request.url); }

// What a refusal log line may name: the REST table, else the bare path (never the query).
std::string uploadTargetOf(std::string_view url) {
  constexpr std::string_view kRest = "/rest/v1/";
  const std::string path = urlPathOf(url);
  if (path.rfind(kRest, 0) != 0) return "path " + path;
  std::string table = path.substr(kRest.size());
  if (auto slash = table.find('/'); slash != std::string::npos) table.resize(slash);
  return "table " + table;
}

// The key of one REST table row, named by its key column's value; every key of a table starts with
// rowKeyPrefix(table).
std::string rowKeyPrefix(const std::string& table) { return table + "|"; }
std::string rowKey(const std::string& table, const std::string& column, const std::string& value) {
  return rowKeyPrefix(table) + column + "=" + value;
}

// The REST table row a write goes to, as "table|column=value", or "" when it names no single row: the
// value of an equality filter on the row's key column (the upsert's conflict column, else "id"), or for
// an upsert of one object the body's value of that column. Upserts and deletes of one record meet here.
std::string rowKeyOf(const std::string& method, const std::string& url, const std::string& body) {
  const std::string table = restTableOf(url);
  if (table.empty()) return "";
  QueryParameters parameters;
  if (auto mark = url.find('?'); mark != std::string::npos) {
    const auto end = url.find('#', mark);
    parameters = parseQuery(std::string_view(url).substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1));
  }
  std::string column = "id";
  if (method == "POST")
    for (const auto& [name, value] : parameters)
      if (name == "on_conflict" && !value.empty() && value.find(',') == std::string::npos) column = value;
  std::optional<std::string> value;
  for (const auto& [name, filter] : parameters)
    if (name == column && filter.rfind("eq.", 0) == 0) value = filter.substr(3);
  if (!value && method == "POST" && body.find(column) != std::string::npos) {
    const Json object = Json::parse(body, nullptr, false);
    if (object.is_object())
      if (auto it = object.find(column); it != object.end()) {
        if (it->is_string()) value = it->get<std::string>();
        else if (it->is_number()) value = it->dump();
      }
  }
  if (!value || value->empty()) return "";
  return rowKey(table, column, *value);
}

// An upsert POST merges into the row it names, setting only the columns it carries.
bool mergesIntoRow(const std::string& method, const HttpHeaders& headers) {
  return method == "POST" && lowered(findHeader(headers, "Prefer").value_or("")).find("resolution=merge-duplicates") != std::string::npos;
}

// The columns a write sets in its row. A DELETE sets them all; for a body that is no single object
// they are not known.
struct RowColumns {
  bool all = false;
  bool known = false;
  std::set<std::string> names;
};

RowColumns columnsOf(const std::string& method, const std::string& body) {
  RowColumns out;
  if (method == "DELETE") {
    out.all = out.known = true;
    return out;
  }
  const Json object = Json::parse(body, nullptr, false);
  if (!object.is_object()) return out;
  out.known = true;
  for (const auto& [name, value] : object.items()) out.names.insert(name);
  return out;
}

// Whether a newer write of a row makes an older one redundant: a DELETE always; an upsert only when
// it sets every column the older write sets. The preferences row, say, is written a few columns at a
// time, and each part must reach the backend.
bool supersedes(const std::string& newerMethod, bool newerMerges, const std::string& newerBody, const std::string& olderMethod,
                const std::string& olderBody) {
  if (newerMethod == "DELETE") return true;
  if (!newerMerges) return false;
  const RowColumns older = columnsOf(olderMethod, olderBody);
  if (older.all || !older.known) return false;
  const RowColumns newer = columnsOf(newerMethod, newerBody);
  return newer.known && std::includes(newer.names.begin(), newer.names.end(), older.names.begin(), older.names.end());
}

// Doubles the first back-off for each failure in a row after the first, up to the maximum.
std::int64_t backOffMillis(std::int64_t failures, std::int64_t first, std::int64_t maximum) {
  std::int64_t delay = first;
  for (std::int64_t i = 1; i < failures && delay < maximum; ++i) delay *= 2;
  return std::min(delay, maximum);
}

bool listsStatus(const std::string& statuses, int status) {
  return ("," + statuses + ",").find("," + std::to_string(status) + ",") != std::string::npos;
}

// How a failed send left the job.
struct Failure {
  std::int64_t refusals = 0;
  bool warn = false;     // the job has just reached the warning for this status
  bool setAside = false;  // the job has left the queue for the set-aside table
};

struct FailureRules {
  std::int64_t now = 0;
  std::int64_t firstBackOff = 0;
  std::int64_t maximumBackOff = 0;
  int refusalsBeforeWarning = 0;
  bool refusedForGood = false;  // the status refuses the job itself, whatever the session or the load
  int refusalsBeforeSettingAside = 0;
  std::int64_t refusedForAtLeast = 0;
  // A longer time between two refusals counts as this much: the job was not tried in the rest of it.
  std::int64_t longestTriedGap = 0;
};

// Moves a job out of the queue into the set-aside table, whole.
void setJobAside(sqlite::Connection& c, std::int64_t id, int status, std::int64_t refusals, std::int64_t now) {
  c.execute(std::string("INSERT OR REPLACE INTO ") + kSetAsideTable +
                " (id, attempts, body, encoding, headers, request_method, url, created_at, owner, record_key, status, "
                "refusals, set_aside_at) SELECT id, attempts, body, encoding, headers, request_method, url, created_at, "
                "owner, record_key, ?, ?, ? FROM HttpJobs WHERE id = ?",
            {std::int64_t{status}, refusals, now, id});
  c.execute("DELETE FROM HttpJobs WHERE id = ?", {id});
}

// Removes a job that is being unlocked when a newer write of its row that supersedes it was stored while
// it was being sent: that one would otherwise wait behind it. A job of an unknown user (queued by an
// older build) is superseded by anyone's write, as it goes out under anyone's session.
bool dropIfSuperseded(sqlite::Connection& c, std::int64_t id) {
  auto job = c.queryOne("SELECT request_method, body, owner, record_key FROM HttpJobs WHERE id = ?", {id});
  if (!job) return false;
  const std::string key = job->getText("record_key").value_or("");
  if (key.empty()) return false;
  const std::string method = job->getText("request_method").value_or("");
  const std::string body = job->getText("body").value_or("");
  const std::string owner = job->getText("owner").value_or("");
  for (const auto& newer : c.query("SELECT request_method, headers, body FROM HttpJobs WHERE record_key = ? AND id > ? AND "
                                   "(? = '' OR owner = ?) ORDER BY id",
                                   {key, id, owner, owner})) {
    const std::string newerMethod = newer.getText("request_method").value_or("");
    if (!supersedes(newerMethod, mergesIntoRow(newerMethod, readHeaders(newer.getText("headers"))),
                    newer.getText("body").value_or(""), method, body))
      continue;
    c.execute("DELETE FROM HttpJobs WHERE id = ?", {id});
    return true;
  }
  return false;
}

// Unlocks a job whose send failed with `status` and puts it into back-off. None when the job is gone.
std::optional<Failure> recordFailure(sqlite::Connection& c, std::int64_t id, int status, const FailureRules& rules) {
  std::optional<Failure> out;
  c.transaction([&] {
    auto row = c.queryOne(
        "SELECT failures, last_status, refusals, warned_statuses, refused_since, refused_for, refused_at FROM HttpJobs "
        "WHERE id = ?",
        {id});
    if (!row) return;
    if (dropIfSuperseded(c, id)) return;
    const std::int64_t failures = row->getInt("failures").value_or(0) + 1;
    Failure failure;
    const bool sameRun = row->getInt("last_status").value_or(0) == status;
    failure.refusals = sameRun ? row->getInt("refusals").value_or(0) + 1 : 1;
    // Such a refusal heals when what the row waits for lands, so it is set aside only after a long run,
    // counted in the time the job was tried: the gaps between its refusals, a gap too long to be back-off
    // (closed, signed out, held, the clock stepped, waiting behind older jobs) counting as the longest
    // that is, not as nothing, so tries that are seldom close still add up; a negative gap (the clock set
    // back) counts nothing. The run's start stays as older builds read it; a tried time whose last refusal
    // is unknown or older than that start (an older build's run) starts at this refusal.
    std::int64_t refusedSince = 0;
    std::int64_t triedFor = 0;
    if (rules.refusedForGood) {
      refusedSince = sameRun ? row->getInt("refused_since").value_or(0) : 0;
      const std::int64_t lastAt = sameRun ? row->getInt("refused_at").value_or(0) : 0;
      if (refusedSince > 0 && lastAt >= refusedSince) {
        triedFor = row->getInt("refused_for").value_or(0);
        const std::int64_t gap = rules.now - lastAt;
        if (gap > 0) triedFor += std::min(gap, rules.longestTriedGap);
      }
      if (refusedSince <= 0 || refusedSince > rules.now) refusedSince = rules.now;
    }
    if (rules.refusedForGood && failure.refusals >= rules.refusalsBeforeSettingAside && triedFor >= rules.refusedForAtLeast) {
      setJobAside(c, id, status, failure.refusals, rules.now);
      failure.setAside = true;
      out = failure;
      return;
    }
    std::string warned = row->getText("warned_statuses").value_or("");
    failure.warn = status >= 400 && status < 500 && failure.refusals >= rules.refusalsBeforeWarning && !listsStatus(warned, status);
    if (failure.warn) warned += (warned.empty() ? "" : ",") + std::to_string(status);
    const std::int64_t next = rules.now + backOffMillis(failures, rules.firstBackOff, rules.maximumBackOff);
    c.execute(
        "UPDATE HttpJobs SET locked = 0, failures = ?, last_status = ?, refusals = ?, warned_statuses = ?, "
        "next_attempt_at = ?, refused_since = ?, refused_for = ?, refused_at = ? WHERE id = ?",
        {failures, std::int64_t{status}, failure.refusals, warned, next, refusedSince, triedFor,
         rules.refusedForGood ? rules.now : 0, id});
    out = failure;
  });
  return out;
}

void dueAgainAfterOutage(sqlite::Connection& c) {
  c.execute("UPDATE HttpJobs SET next_attempt_at = 0, failures = 0 WHERE last_status = ? AND next_attempt_at > 0",
            {std::int64_t{kNoAnswerStatus}});
}

}  // namespace

HttpRequest HttpJob::toRequest() const {
  HttpRequest request;
  request.method = requestMethod;
  request.url = url;
  request.headers = headers;
  request.body = body;
  return request;
}

HttpJobs::HttpJobs(std::shared_ptr<sqlite::Database> database, std::shared_ptr<HttpSender> sender, Options options)
    : _database(std::move(database)), _sender(std::move(sender)), _options(std::move(options)) {}

HttpJobs::~HttpJobs() = default;

std::shared_ptr<HttpJobs> HttpJobs::create(std::shared_ptr<sqlite::Database> database, std::shared_ptr<HttpSender> sender,
                                           Options options) {
  return std::shared_ptr<HttpJobs>(new HttpJobs(std::move(database), std::move(sender), std::move(options)));
}

Task<void> HttpJobs::initialize() {
  auto self = shared_from_this();
  co_await _database->run([](sqlite::Connection& c) {
    c.exec(
        "CREATE TABLE IF NOT EXISTS HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, "
        "body TEXT, encoding TEXT, headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, "
        "updated_at INTEGER DEFAULT 0, url TEXT)");
    std::set<std::string> present;
    for (const auto& column : c.query("PRAGMA table_info(HttpJobs)")) present.insert(column.getText("name").value_or(""));
    for (const auto& column : kAddedColumns)
      if (!present.count(column.name))
        c.exec(std::string("ALTER TABLE HttpJobs ADD COLUMN ") + column.name + " " + column.definition);
    c.exec("CREATE INDEX IF NOT EXISTS HttpJobs_record_key ON HttpJobs (record_key, id)");
    c.exec(std::string("CREATE TABLE IF NOT EXISTS ") + kSetAsideTable +
           " (id INTEGER PRIMARY KEY, attempts INTEGER, body TEXT, encoding TEXT, headers TEXT, request_method TEXT, "
           "url TEXT, created_at INTEGER, owner TEXT, record_key TEXT, status INTEGER, refusals INTEGER, set_aside_at INTEGER)");
    // Jobs an older build queued: their rows are worked out once.
    c.transaction([&] {
      for (const auto& row : c.query("SELECT id, request_method, url, body FROM HttpJobs WHERE record_key IS NULL"))
        c.execute("UPDATE HttpJobs SET record_key = ? WHERE id = ?",
                  {rowKeyOf(row.getText("request_method").value_or(""), row.getText("url").value_or(""),
                            row.getText("body").value_or("")),
                   row.getInt("id").value_or(0)});
    });
  });
}

void HttpJobs::start() {
  _running = true;
  _resumeTicks();
}

void HttpJobs::stop() {
  _running = false;
  _timer.stop();
}

void HttpJobs::_resumeTicks() {
  if (!_running || _timer.active()) return;
  std::weak_ptr<HttpJobs> weak = weak_from_this();
  _timer = PeriodicTimer(_options.interval, [weak] {
    if (auto self = weak.lock()) spawn(_tickOn(self), kTag);
  });
}

std::int64_t HttpJobs::_nowMillis() const { return Scheduler::current().nowMicros() / 1000; }

std::optional<std::string> HttpJobs::_currentUser() {
  if (!_options.currentUser) return std::nullopt;
  std::optional<std::string> user = _options.currentUser();
  if (user && !user->empty()) _lastUser = *user;
  return user;
}

bool HttpJobs::passesThrough(const HttpRequest& request) const {
  if (!isQueuedMethod(request.method)) return true;
  const std::string path = urlPathOf(request.url);
  for (const auto& prefix : _options.passThroughPathPrefixes)
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

Task<HttpResponse> HttpJobs::send(HttpRequest request) { return _sendOn(shared_from_this(), std::move(request)); }

Task<HttpJobs::Stored> HttpJobs::_store(HttpRequest request) {
  // Before the write is queued: a tick whose read of an empty table is still on the way must not pause.
  ++_storedCount;
  _resumeTicks();
  const std::optional<std::string> user = _currentUser();
  // Signed out, a job waits for its user to come back: the one last signed in, whose session may have
  // ended without a sign-out (an expiry), so it must not go out under whoever signs in next.
  const bool mayGo = (!_options.currentUser || user.has_value()) && !_held();
  const std::string owner = user.value_or(_lastUser);
  auto write = [body = request.body, encoding = encodingOf(request.headers), headers = storedHeaders(request.headers),
                method = request.method, url = request.url, owner, mayGo,
                merges = mergesIntoRow(request.method, request.headers),
                now = _nowMillis()](sqlite::Connection& c) {
    const std::string key = rowKeyOf(method, url, body);
    Stored out;
    auto bump = [&](std::int64_t id, bool sendNow) {
      out = {id, sendNow};
      c.execute("UPDATE HttpJobs SET attempts = attempts + 1, updated_at = ?, locked = MAX(locked, ?) WHERE id = ?",
                {now, std::int64_t{sendNow}, id});
    };
    c.transaction([&] {
      bool olderOfTheRow = false;
      if (!key.empty()) {
        // Only the row's newest job may take the request: bumping an older one would send it before the
        // writes that followed it.
        auto newest = c.queryOne(
            "SELECT id, body, encoding, request_method, url, owner FROM HttpJobs WHERE record_key = ? ORDER BY id DESC LIMIT 1",
            {key});
        const bool same = newest && newest->getText("body") == body && newest->getText("encoding") == encoding &&
                          newest->getText("request_method") == method && newest->getText("url") == url &&
                          newest->getText("owner").value_or("") == owner;
        const std::int64_t keep = same ? newest->getInt("id").value_or(0) : 0;
        // A write supersedes the row's older writes whose columns it all sets, so one the backend always
        // refuses cannot hold it up for good; one being sent stays, and this waits behind it.
        for (const auto& older : c.query("SELECT id, request_method, body FROM HttpJobs WHERE record_key = ? AND "
                                         "(owner = ? OR owner = '' OR owner IS NULL) AND locked = 0 AND id != ?",
                                         {key, owner, keep}))
          if (supersedes(method, merges, body, older.getText("request_method").value_or(""), older.getText("body").value_or("")))
            c.execute("DELETE FROM HttpJobs WHERE id = ?", {older.getInt("id").value_or(0)});
        if (same) {
          const bool behind = c.queryOne("SELECT id FROM HttpJobs WHERE record_key = ? AND id < ? LIMIT 1", {key, keep}).has_value();
          bump(keep, mayGo && !behind);
          return;
        }
        olderOfTheRow = c.queryOne("SELECT id FROM HttpJobs WHERE record_key = ? LIMIT 1", {key}).has_value();
      } else if (auto existing = c.queryOne(
                     "SELECT id FROM HttpJobs WHERE body IS ? AND encoding IS ? AND request_method IS ? AND url IS ? "
                     "AND owner IS ? LIMIT 1",
                     {body, encoding, method, url, owner})) {
        bump(existing->getInt("id").value_or(0), mayGo);
        return;
      }
      const bool sendNow = mayGo && !olderOfTheRow;
      c.execute(
          "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at, "
          "record_key, owner) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {body, encoding, headers, std::int64_t{sendNow}, method, now, url, now, key, owner});
      out = {c.lastInsertRowid(), sendNow};
    });
    return out;
  };
  co_return co_await _database->run(std::move(write));
}

Task<HttpResponse> HttpJobs::_sendOn(std::shared_ptr<HttpJobs> self, HttpRequest request) {
  if (self->passesThrough(request)) co_return co_await self->_sender->send(std::move(request));
  const Stored stored = co_await self->_store(request);
  if (!stored.sendNow) {
    // Queued behind an older write of its row, or waiting for its user: a tick sends it in turn.
    HttpResponse held;
    held.status = kNoAnswerStatus;
    held.body = kHeldBody;
    held.headers.emplace_back(std::string(kHeldForLaterHeader), "1");
    co_return held;
  }
  HttpJob job;
  job.id = stored.id;
  job.requestMethod = request.method;
  job.url = request.url;
  job.body = request.body;
  Transmission sent = co_await _transmitOn(self, job, std::move(request));
  self->_report(std::move(job), sent);
  co_return std::move(sent.response);
}

Task<HttpJobs::Transmission> HttpJobs::_transmitOn(std::shared_ptr<HttpJobs> self, HttpJob job, HttpRequest request) {
  const std::string what = describe(request);
  const std::string target = uploadTargetOf(request.url);
  Transmission out;
  bool answered = false;
  try {
    out.response = co_await self->_sender->send(std::move(request));
    answered = true;
  } catch (const std::exception& e) {
    AppLogger::debug(kTag, what + " got no response (" + e.what() + "); kept for a later attempt");
  }
  if (!answered) {
    out.response = HttpResponse();
    out.response.status = kNoAnswerStatus;
    out.response.body = "unknown internal error";
  }
  out.removed = answered && !self->isRetryStatus(out.response.status);
  const int status = out.response.status;
  FailureRules rules{self->_nowMillis(),
                     millis(self->_options.firstBackOff),
                     millis(self->_options.maximumBackOff),
                     self->_options.refusalsBeforeWarning,
                     answered && self->_options.refusedForGood.count(status) > 0,
                     self->_options.refusalsBeforeSettingAside,
                     millis(self->_options.refusedForAtLeast),
                     2 * millis(self->_options.maximumBackOff)};
  std::optional<Failure> failure;
  try {
    // An answer means the backend is reachable again: jobs that backed off only for lack of one are due
    // at once, rather than up to half an hour after the network came back. Done in the same database call
    // that settles this job.
    if (out.removed) {
      auto remove = [id = job.id](sqlite::Connection& c) {
        dueAgainAfterOutage(c);
        c.execute("DELETE FROM HttpJobs WHERE id = ?", {id});
      };
      co_await self->_database->run(std::move(remove));
    } else {
      auto keep = [id = job.id, status, answered, rules](sqlite::Connection& c) {
        if (answered) dueAgainAfterOutage(c);
        return recordFailure(c, id, status, rules);
      };
      failure = co_await self->_database->run(std::move(keep));
      if (failure && failure->setAside) out.removed = true;
    }
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not update job after " + what, e.what());
  }
  if (failure && failure->setAside)
    AppLogger::warning(kTag, "An upload to " + target + " was refused " + std::to_string(failure->refusals) +
                                 " times in a row with status " + std::to_string(status) + "; it is set aside in " +
                                 kSetAsideTable + " and no longer sent");
  else if (failure && failure->warn)
    AppLogger::warning(kTag, "An upload to " + target + " was refused " + std::to_string(failure->refusals) +
                                 " times in a row with status " + std::to_string(status) +
                                 "; it stays queued and is retried with back-off");
  co_return out;
}

Task<std::optional<HttpJob>> HttpJobs::prepareNext() {
  auto self = shared_from_this();
  co_return (co_await _prepareNext()).job;
}

Task<HttpJobs::Next> HttpJobs::_prepareNext() {
  auto self = shared_from_this();
  const std::int64_t now = _nowMillis();
  const std::int64_t oldEnough = now - millis(_options.minimumAge);
  const std::int64_t stuckBefore = now - millis(_options.stuckLockAge);
  const bool byUser = static_cast<bool>(_options.currentUser);
  const std::optional<std::string> user = _currentUser();
  const bool held = _held();
  auto prepare = [now, oldEnough, stuckBefore, byUser, user, held](sqlite::Connection& c) -> Next {
    std::optional<HttpJob> next;
    c.transaction([&] {
      auto locked = c.query("SELECT id, updated_at FROM HttpJobs WHERE locked = 1 AND created_at <= ?", {oldEnough});
      if (!locked.empty()) {
        for (const auto& row : locked)
          if (row.getInt("updated_at").value_or(0) < stuckBefore && !dropIfSuperseded(c, row.getInt("id").value_or(0)))
            c.execute("UPDATE HttpJobs SET locked = 0 WHERE id = ?", {row.getInt("id").value_or(0)});
        return;
      }
      if (byUser && !user) return;  // signed out: every job waits for its user
      if (held) return;
      // Not past an older write of its row, and not under another user's session.
      auto row = c.queryOne(std::string("SELECT ") + kColumns +
                                " FROM HttpJobs AS j WHERE locked = 0 AND created_at <= ? AND next_attempt_at <= ? "
                                "AND (? = 0 OR owner IS NULL OR owner = '' OR owner = ?) "
                                "AND (record_key IS NULL OR record_key = '' OR NOT EXISTS "
                                "(SELECT 1 FROM HttpJobs AS o WHERE o.record_key = j.record_key AND o.id < j.id)) "
                                "ORDER BY created_at, id LIMIT 1",
                            {oldEnough, now, std::int64_t{byUser}, user.value_or("")});
      if (!row) return;
      next = jobFromRow(*row);
      c.execute("UPDATE HttpJobs SET locked = 1, attempts = attempts + 1, updated_at = ? WHERE id = ?", {now, next->id});
      next->locked = true;
      next->attempts += 1;
      next->updatedAt = now;
    });
    const bool empty = !next && !c.queryOne("SELECT 1 FROM HttpJobs LIMIT 1").has_value();
    return Next{std::move(next), empty};
  };
  co_return co_await _database->run(std::move(prepare));
}

Task<HttpJobs::Transmission> HttpJobs::transmit(HttpJob job) { return _transmitQueued(shared_from_this(), std::move(job)); }

Task<HttpJobs::Transmission> HttpJobs::_transmitQueued(std::shared_ptr<HttpJobs> self, HttpJob job) {
  Transmission sent = co_await _transmitOn(self, job, job.toRequest());
  self->_report(std::move(job), sent);
  co_return sent;
}

void HttpJobs::_report(HttpJob job, const Transmission& sent) {
  const int status = sent.response.status;
  _sends.add(Send{std::move(job), sent.removed && status >= 200 && status < 300});
}

Task<bool> HttpJobs::waitsToWrite(std::vector<std::string> tables) {
  auto self = shared_from_this();
  auto find = [tables = std::move(tables)](sqlite::Connection& c) {
    for (const auto& table : tables) {
      const std::string prefix = rowKeyPrefix(table);
      if (c.queryOne("SELECT 1 FROM HttpJobs WHERE locked = 0 AND substr(record_key, 1, ?) = ? LIMIT 1",
                     {static_cast<std::int64_t>(prefix.size()), prefix}))
        return true;
    }
    return false;
  };
  co_return co_await _database->run(std::move(find));
}

Task<void> HttpJobs::tick() { return _tickOn(shared_from_this()); }

Task<void> HttpJobs::_tickOn(std::shared_ptr<HttpJobs> self) {
  if (self->_preparing) co_return;
  self->_preparing = true;
  const std::uint64_t storedBefore = self->_storedCount;
  Next next;
  try {
    next = co_await self->_prepareNext();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not read the upload queue", e.what());
  }
  self->_preparing = false;
  // Nothing queued and nothing stored since the read began: the next store ticks again.
  if (next.empty && self->_storedCount == storedBefore) self->_timer.stop();
  if (!next.job) co_return;
  co_await self->transmit(std::move(*next.job));
}

Task<std::vector<HttpJob>> HttpJobs::jobs() {
  auto self = shared_from_this();
  co_return co_await _database->run([](sqlite::Connection& c) {
    std::vector<HttpJob> out;
    for (const auto& row : c.query(std::string("SELECT ") + kColumns + " FROM HttpJobs ORDER BY id")) out.push_back(jobFromRow(row));
    return out;
  });
}

Task<std::vector<HttpJob>> HttpJobs::jobsOfRow(std::string table, std::string keyColumn, std::string keyValue) {
  auto self = shared_from_this();
  const std::string key = rowKey(table, keyColumn, keyValue);
  // Named: a lambda holding a string, made inside the co_await expression, is destroyed twice by g++ 12.
  auto read = [key](sqlite::Connection& c) {
    std::vector<HttpJob> out;
    for (const auto& row : c.query(std::string("SELECT ") + kColumns + " FROM HttpJobs WHERE record_key = ? ORDER BY id", {key}))
      out.push_back(jobFromRow(row));
    return out;
  };
  co_return co_await _database->run(std::move(read));
}

Task<int> HttpJobs::deleteJobs(std::vector<std::int64_t> ids) {
  auto self = shared_from_this();
  if (ids.empty()) co_return 0;
  co_return co_await _database->run(deleteByIds("HttpJobs", std::move(ids)));
}

Task<int> HttpJobs::deleteAllJobs() {
  auto self = shared_from_this();
  co_return co_await _database->run([](sqlite::Connection& c) {
    int deleted = 0;
    c.transaction([&] {
      deleted = c.execute("DELETE FROM HttpJobs");
      deleted += c.execute(std::string("DELETE FROM ") + kSetAsideTable);
    });
    return deleted;
  });
}

Task<std::vector<HttpJob>> HttpJobs::setAsideJobs() {
  auto self = shared_from_this();
  co_return co_await _database->run([](sqlite::Connection& c) {
    std::vector<HttpJob> out;
    // Read as queue rows: the refusal that set a job aside stands for its last failure.
    for (const auto& row : c.query(std::string("SELECT id, attempts, body, encoding, headers, 0 AS locked, request_method, "
                                               "0 AS updated_at, url, created_at, 0 AS next_attempt_at, 0 AS failures, "
                                               "status AS last_status, refusals, owner, 0 AS refused_since FROM ") +
                                   kSetAsideTable + " ORDER BY id"))
      out.push_back(jobFromRow(row));
    return out;
  });
}

Task<int> HttpJobs::deleteSetAsideJobs(std::vector<std::int64_t> ids) {
  auto self = shared_from_this();
  if (ids.empty()) co_return 0;
  co_return co_await _database->run(deleteByIds(kSetAsideTable, std::move(ids)));
}

Task<void> HttpJobs::close() {
  auto self = shared_from_this();
  stop();
  if (!_database->isClosed()) co_await _database->close();
}

}  // namespace tovra
