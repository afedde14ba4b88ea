#include "app/services/calendar/backlog_panel_rules.h"

#include "app/services/calendar/calendar_dates.h"
#include "app/services/integrations/integration_catalogue.h"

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
  const IntegrationRow* row = integrationRow(providerId);
  return row && isTaskSource(*row) ? std::string(row->name) : providerId;
}

const std::vector<std::string>& importSources() {
  static const std::vector<std::string> order = [] {
    std::vector<std::string> ids;
    for (const IntegrationRow& row : kIntegrations)
      if (row.importDialog) ids.emplace_back(row.providerId);
    return ids;
  }();
  return order;
}

DateTime previousMonthStart(const DateTime& day) {
  return calendar_dates::monthStart(calendar_dates::monthStart(day).addDays(-1));
}

DateTime followingMonthStart(const DateTime& day) { return calendar_dates::nextMonthStart(day); }

}  // namespace tovra::backlog_panel
