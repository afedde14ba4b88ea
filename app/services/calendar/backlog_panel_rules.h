// What the calendar's side panel shows for the chosen segment and source: whether the source menu and
// the quick-add field are there, which list is listed and whether its rows can be dragged; the source
// menu's names; the mini month's steps.
#pragma once

#include <string>
#include <vector>

#include "app/core/time/date_time.h"

namespace tovra::backlog_panel {

inline constexpr const char* kOwnSource = "tovra";

enum class ListKind { backlog, completed, source };

struct Parts {
  bool sourceMenu = false;
  bool quickAdd = false;
  ListKind list = ListKind::backlog;
  bool draggableRows = false;  // the done list's rows stay put and show no copy badge
};
Parts partsFor(bool showCompleted, const std::string& source, const std::vector<std::string>& connectedSources);

// The source menu's fixed name of a provider id; an unknown id as it is.
std::string sourceName(const std::string& providerId);

// The sources with an import button, in the panel's order (the catalogue rows with importDialog).
const std::vector<std::string>& importSources();

// The mini month's chevrons: the first day of the month before or after `day`'s.
DateTime previousMonthStart(const DateTime& day);
DateTime followingMonthStart(const DateTime& day);

}  // namespace tovra::backlog_panel
