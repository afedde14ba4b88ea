// Outlook Calendar's providers: its Microsoft-signed-in read service, its connection and its two-way
// sync service, which writes through the read service's Graph connection and keeps it alive.
#pragma once

#include <memory>

#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class OutlookCalendarService;
class OutlookCalendarSyncService;

using OutlookConnectionState = ConnectionState<IntegrationId::outlookCalendar>;
using OutlookConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::outlookCalendar>;

extern const Provider<std::shared_ptr<OutlookCalendarService>> outlookCalendarServiceProvider;
// connect takes the pasted authorization code, for the address outlookCalendarServiceProvider built.
extern const NotifierProvider<OutlookConnectionNotifier> outlookConnectionProvider;
extern const Provider<std::shared_ptr<OutlookCalendarSyncService>> outlookCalendarSyncServiceProvider;

}  // namespace tovra
