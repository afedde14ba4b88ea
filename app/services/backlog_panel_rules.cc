#include "app/services/backlog_panel_rules.h"

#include <map>

#include "app/services/calendar_dates.h"

namespace tovra::backlog_panel {

Parts partsFor(bool showCompleted, const std::string& source, const std::vector<std::string>& connectedSources) {
  Parts parts;
  const bool sourceMode = !showCompleted && source != kOwnSource;
  parts.sourceMenu = !showCompleted && !connectedSources.empty();
  parts.quickAdd = !sourceMode;
  parts.list = showCompleted ? ListKind::completed : sourceMode ? ListKind::source : ListKind::backlog;
  parts.draggableRows = !showCompleted;
  return parts;
}

std::string sourceName(const std::string& providerId) {
  static const std::map<std::string, std::string> names = {
      {"trello", "Trello"}, {"github", "GitHub"},  {"asana", "Asana"},   {"monday", "Monday"},
      {"jira", "Jira"},     {"linear", "Linear"},  {"todoist", "Todoist"}, {"notion", "Notion"},
      {"slack", "Slack"},   {"teams", "Microsoft Teams"}, {"gmail", "Gmail"},
  };
  auto found = names.find(providerId);
  return found == names.end() ? providerId : found->second;
}

const std::vector<std::string>& importSources() {
  static const std::vector<std::string> order = {"github", "asana", "monday", "jira", "linear",
                                                 "todoist", "notion", "slack", "teams", "gmail"};
  return order;
}

DateTime previousMonthStart(const DateTime& day) {
  return calendar_dates::monthStart(calendar_dates::monthStart(day).addDays(-1));
}

DateTime followingMonthStart(const DateTime& day) { return calendar_dates::nextMonthStart(day); }

}  // namespace tovra::backlog_panel
