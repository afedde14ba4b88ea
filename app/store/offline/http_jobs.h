// HttpJobs: the persistent upload queue. Every request of the hosted-backend client passes through it
// (it is the client's HttpSender):
//
//   - a request to a pass-through path (/auth/v1, /storage/v1) or with a method other than POST, PUT,
//     DELETE and PATCH is sent at once and never stored;
//   - any other is stored in the table `HttpJobs` (locked while it is sent) and then sent. A response
//     whose status is not a retry status removes the job; a retry status keeps it for later. A send that
//     gets no response (no network) answers the caller with 501 "unknown internal error" and keeps the
//     job. Either way the job is unlocked afterwards. Storing a request identical in url, method,
//     encoding and body to a stored one bumps that job's attempts instead of adding a row.
//   - a failed send (retry status or no answer) puts the job into back-off: its next attempt waits 5 s
//     after its first failure in a row, doubling with each further one up to 30 min. Nothing is dropped
//     for failing; a job refused with the same 4xx status 5 times in a row is logged once per status
//     (table and status only), and that is remembered in the file so a restart does not log it again.
//   - a job the backend refuses for good (400, 403, 404, 409, 422: the request itself, not the session or
//     the load) is moved, whole, into the table `HttpJobsSetAside` of the same file once it has been
//     refused with one such status in a row at least 5 times and for 24 hours of being tried, and logged
//     once with table and status; so the later writes of its record go on. The hours (kept in the file)
//     count only the time between consecutive refusals, each gap at most twice the longest back-off: a
//     longer one (closed, signed out, held, a clock stepped forward) counts nothing, nor does a negative
//     one. Until then it is retried with back-off and those writes wait behind it: the backend answers
//     these too while a parent row has not landed yet (409) or its schema cache is stale
//     (400, 404), which heals. Any other answer ends the run. Nothing set aside is sent; another user's
//     sign-in (or a new sign-up) deletes it with that user's queued jobs.
//   - a periodic timer (every 5 s, first tick 5 s after start) sends one job per tick: when some job is
//     locked and at least 5 s old it sends nothing (and releases the lock when the job's last send is
//     more than 120 s old, as after a crash mid-send); otherwise it sends the oldest unlocked job that is
//     at least 5 s old, out of back-off and free to go (below). So a job the backend keeps refusing falls
//     behind the others instead of holding up the queue. A tick that finds the table empty stops the
//     timer until a request is stored (the only way a job comes in), so an idle queue neither wakes the
//     loop nor reads its table; start() always ticks again, to drain what an earlier run left.
//   - writes of one record land in the order they were made: a job that writes a REST table row (an
//     "id" filter, or the upsert's conflict column in the body) is not sent, at once or at a tick, while
//     an older job of the same row is queued, however long that one backs off. A DELETE replaces the
//     row's older jobs of its user as it is stored, and so does an upsert POST that merges duplicates of
//     the older jobs whose every column it sets (a row written a few columns at a time keeps each part);
//     a job of an unknown user (queued by an older build) is replaced by anyone's write. A write waits
//     only behind a job being sent, which it replaces if that send fails. Storing a request identical to a
//     stored one bumps it only when no newer write of its row follows it.
//   - a caller whose write is held (behind an older write of its row, or waiting for its user) is
//     answered 501 with the header kHeldForLaterHeader.
//   - with a current-user source (Options::currentUser) each job keeps the user it was queued for (while
//     signed out, the user last seen signed in by this queue): nothing is sent while nobody is signed in, and a job of another user never goes out under the
//     current session (the sign-in drops such jobs). Without a source every job may go.
//   - while Options::holdUploads answers true, nothing is sent either: requests are stored and wait.
//   - every send of a job, at once as it was stored or after it waited (a tick's, or a flush's through
//     transmit), is reported on sends() once the table is updated: whoever follows what went up
//     hears of both.
//
// Secrets never reach the file: the values of "Authorization" and "apikey" are stored empty, keeping only
// that the header was there; the sender (AuthenticatedHttpClient) puts the current ones in when the job
// goes out.
//
// UI thread only; the table lives on the database's worker. The object is held in a shared_ptr, and a
// send or tick in progress keeps it alive.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/scheduler.h"
#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/core/sqlite/database.h"
#include "app/platform/backend/http_sender.h"

namespace tovra {

// The upload-queue database file, next to the records database.
inline constexpr std::string_view kUploadQueueDatabaseFileName = "tovra_upload_queue.sqlite";

// One row of `HttpJobs`.
struct HttpJob {
  std::int64_t id = 0;
  std::int64_t attempts = 1;
  std::string body;
  std::string encoding = "utf-8";
  HttpHeaders headers;
  bool locked = false;
  std::string requestMethod;
  std::int64_t updatedAt = 0;  // ms since the epoch: the last send
  std::string url;
  std::int64_t createdAt = 0;  // ms since the epoch: when it was queued
  // Back-off state, in columns added after the original ones.
  std::int64_t nextAttemptAt = 0;  // ms since the epoch: no tick sends it before then
  std::int64_t failures = 0;       // failed sends in a row
  int lastStatus = 0;              // the status of the last failed send (501: no answer)
  std::int64_t refusals = 0;       // failed sends in a row answered with lastStatus
  std::int64_t refusedSince = 0;   // ms since the epoch: the first of those refusals, when refused for good; 0 none
  std::string owner;               // the user signed in when it was queued (signed out: the last one); empty: unknown

  // The request the job stands for: method, URL, headers and body as stored.
  HttpRequest toRequest() const;
};

class HttpJobs final : public HttpSender, public std::enable_shared_from_this<HttpJobs> {
 public:
  struct Options {
    Duration interval = std::chrono::seconds(5);
    // A job younger than this is left to the send that stored it.
    Duration minimumAge = std::chrono::seconds(5);
    // A lock older than this (by the job's last send) is taken for a crashed send and released.
    Duration stuckLockAge = std::chrono::seconds(120);
    // A failed job waits this long after its first failure in a row, twice as long after each further
    // one, never more than the maximum.
    Duration firstBackOff = std::chrono::seconds(5);
    Duration maximumBackOff = std::chrono::minutes(30);
    // After this many refusals in a row with the same 4xx status the job is logged, once per status.
    int refusalsBeforeWarning = 5;
    // Refusals of the request itself (each also a retry status): a job refused with one of them in a row
    // at least this many times and tried for at least this long is set aside (a gap between refusals
    // longer than twice maximumBackOff counts as tried for only that long).
    std::set<int> refusedForGood = {400, 403, 404, 409, 422};
    int refusalsBeforeSettingAside = 5;
    Duration refusedForAtLeast = std::chrono::hours(24);
    std::set<int> retryStatuses = {400, 401, 403, 404, 405, 408, 409, 422, 429, 500, 502, 503, 504};
    std::vector<std::string> passThroughPathPrefixes = {"/auth/v1", "/storage/v1"};
    // The id of the user signed in now, none while signed out. Empty: jobs are not told apart by user.
    std::function<std::optional<std::string>()> currentUser;
    // While it answers true nothing is sent: requests are stored and every job waits, as while signed
    // out. Empty: never held.
    std::function<bool()> holdUploads;
  };

  // What sending a prepared job came to.
  struct Transmission {
    HttpResponse response;
    bool removed = false;  // the job left the queue
  };

  // A job of the queue, as it was sent (one sent at once carries its id, method, URL and body).
  struct Send {
    HttpJob job;
    bool delivered = false;  // answered with a 2xx status and gone from the queue
  };

  // `database` holds the table; `sender` sends every request (the authenticated client).
  static std::shared_ptr<HttpJobs> create(std::shared_ptr<sqlite::Database> database, std::shared_ptr<HttpSender> sender,
                                          Options options);
  static std::shared_ptr<HttpJobs> create(std::shared_ptr<sqlite::Database> database, std::shared_ptr<HttpSender> sender) {
    return create(std::move(database), std::move(sender), Options());
  }
  ~HttpJobs() override;

  // Creates the table when missing; adds the columns an older table lacks (created_at, back-off state,
  // row order, owner, the run of refusals) and fills in the row of jobs an older build queued. Creates
  // the set-aside table.
  Task<void> initialize();

  void start();
  void stop();
  // Started and not stopped, whether or not an empty queue has paused its ticks.
  bool isRunning() const { return _running; }

  // HttpSender
  Task<HttpResponse> send(HttpRequest request) override;

  // One timer tick: prepare the next job and send it.
  Task<void> tick();
  // What a tick does before sending: none when a job older than the minimum age is locked (releasing a
  // stuck lock) or no unlocked job is old enough, out of back-off and free to go; else the oldest such
  // job, now locked for its send.
  Task<std::optional<HttpJob>> prepareNext();
  // Sends a prepared job; removes it unless the answer has a retry status or no answer came (501), in
  // which case the job goes into back-off (or, refused for good often enough, is set aside).
  Task<Transmission> transmit(HttpJob job);

  // The sends of jobs, at once or after waiting, each once its outcome is in the table.
  Stream<Send>& sends() { return _sends; }
  // Whether a job not being sent right now writes a row of one of these REST tables.
  Task<bool> waitsToWrite(std::vector<std::string> tables);

  bool isRetryStatus(int status) const { return _options.retryStatuses.count(status) > 0; }
  bool passesThrough(const HttpRequest& request) const;

  // Every row, oldest first (by id).
  Task<std::vector<HttpJob>> jobs();
  // The queued writes of one REST table row (named by its key column's value), oldest first.
  Task<std::vector<HttpJob>> jobsOfRow(std::string table, std::string keyColumn, std::string keyValue);
  Task<int> deleteJobs(std::vector<std::int64_t> ids);
  // Empties both tables: the queue and the jobs set aside.
  Task<int> deleteAllJobs();
  // The jobs set aside, oldest first (by id): what was sent and who it was for; lastStatus and refusals
  // tell the refusal that set it aside.
  Task<std::vector<HttpJob>> setAsideJobs();
  Task<int> deleteSetAsideJobs(std::vector<std::int64_t> ids);

  const std::shared_ptr<sqlite::Database>& database() const { return _database; }
  // Stops the timer and closes the database after the work queued so far.
  Task<void> close();

 private:
  HttpJobs(std::shared_ptr<sqlite::Database> database, std::shared_ptr<HttpSender> sender, Options options);
  static Task<void> _tickOn(std::shared_ptr<HttpJobs> self);
  // Ticks again if running: a job may have come in.
  void _resumeTicks();
  struct Next {
    std::optional<HttpJob> job;
    bool empty = false;  // no job at all in the table
  };
  Task<Next> _prepareNext();
  static Task<HttpResponse> _sendOn(std::shared_ptr<HttpJobs> self, HttpRequest request);
  static Task<Transmission> _transmitOn(std::shared_ptr<HttpJobs> self, HttpJob job, HttpRequest request);
  static Task<Transmission> _transmitQueued(std::shared_ptr<HttpJobs> self, HttpJob job);
  void _report(HttpJob job, const Transmission& sent);
  struct Stored {
    std::int64_t id = 0;
    bool sendNow = false;  // locked for the send that stored it
  };
  Task<Stored> _store(HttpRequest request);
  std::int64_t _nowMillis() const;
  // Also notes the user as the last one signed in.
  std::optional<std::string> _currentUser();
  bool _held() const { return _options.holdUploads && _options.holdUploads(); }

  std::shared_ptr<sqlite::Database> _database;
  std::shared_ptr<HttpSender> _sender;
  std::string _lastUser;  // the user last seen signed in ('' none yet): the owner of jobs queued signed out
  Options _options;
  PeriodicTimer _timer;
  bool _running = false;
  // Counts the requests stored, so a tick that read an empty table does not pause over a job stored
  // while its read was on the way.
  std::uint64_t _storedCount = 0;
  bool _preparing = false;
  Stream<Send> _sends;
};

}  // namespace tovra
