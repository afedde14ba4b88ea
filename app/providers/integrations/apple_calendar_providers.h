// The desktop calendar's providers: its read service behind the channel "io.tovra/calendar" of the bound
// engine, its connection (the system asks the user; no credential is handed over) and its two-way sync
// service, which makes its own calls on the channel.
#pragma once

#include <memory>

#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class AppleCalendarSyncService;
class CalendarIntegration;

using CalendarConnectionState = ConnectionState<IntegrationId::appleCalendar>;
using CalendarConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::appleCalendar, NoCredential>;

extern const Provider<std::shared_ptr<CalendarIntegration>> appleCalendarServiceProvider;
extern const NotifierProvider<CalendarConnectionNotifier> appleCalendarConnectionProvider;
extern const Provider<std::shared_ptr<AppleCalendarSyncService>> appleCalendarSyncServiceProvider;

}  // namespace tovra
