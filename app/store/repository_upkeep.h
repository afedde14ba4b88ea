// Start-up upkeep of the two databases, and the test that tells whose a queued upload is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/sqlite/database.h"
#include "app/store/offline/http_jobs.h"

namespace tovra {

// Removes the queued POSTs of tracking rules that carry a null created_at or updated_at (the rules this
// system creates) when the rule no longer exists locally: such an upload of a deleted rule would keep
// failing at the head of the queue. Returns the number of jobs removed.
Task<int> dropUploadsForDeletedRules(std::shared_ptr<sqlite::Database> queueDatabase,
                                     std::shared_ptr<sqlite::Database> recordsDatabase);

// Drops a trailing ".exe" (any letter case) from the application names of sessions, application
// aggregates, tracking rules and categorisation requests; a name that is only ".exe" stays.
Task<void> stripExeFromAppNames(std::shared_ptr<sqlite::Database> recordsDatabase);

// The ids of the jobs that belong to a user other than `userId`: queued for another user, the URL filters
// on another user_id, or the JSON body names another user ("user_id", else "userId"). A body that does
// not parse keeps its job (and logs a warning).
std::vector<std::int64_t> jobsOfOtherUsers(const std::vector<HttpJob>& jobs, const std::string& userId);

}  // namespace tovra
