// What an upload job of block rows (the hourly_*_aggregates tables) says about the days it touches:
// the backend writes a day's summary from the block rows uploaded for that day.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/store/offline/http_jobs.h"

namespace tovra {

// The REST tables of the block rows.
const std::vector<std::string>& blockRowTables();

// Whether the job writes or deletes rows of a block table.
bool isBlockUpload(const HttpJob& job);

// The ids of the daily summaries (models::dailySummaryId) of the local days whose block rows the job
// writes: by each row's user and the local date of its block. None for a delete (its body names no row),
// nor for a job that is not a block upload.
std::set<std::string> summaryIdsOfBlockUpload(const HttpJob& job);

}  // namespace tovra
