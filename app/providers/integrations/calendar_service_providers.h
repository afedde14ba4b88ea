// The calendar and mail services and the Google account stores, each made once per graph from the
// preferences, the credential store and the hosts in integrationEndpointsProvider. The multi-account
// services keep their store alive for as long as they live.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"

namespace tovra {

class CalendarIntegration;
class GmailAccountStore;
class GmailMultiAccountService;
class GoogleAccountStore;
class GoogleCalendarMultiAccountService;
class OutlookCalendarService;

extern const Provider<std::shared_ptr<OutlookCalendarService>> outlookCalendarServiceProvider;
// The desktop calendar behind the channel "io.tovra/calendar" of the bound engine.
extern const Provider<std::shared_ptr<CalendarIntegration>> appleCalendarServiceProvider;
extern const Provider<std::shared_ptr<GoogleAccountStore>> googleAccountStoreProvider;
extern const Provider<std::shared_ptr<GoogleCalendarMultiAccountService>> googleCalendarMultiAccountServiceProvider;
extern const Provider<std::shared_ptr<GmailAccountStore>> gmailAccountStoreProvider;
extern const Provider<std::shared_ptr<GmailMultiAccountService>> gmailMultiAccountServiceProvider;

}  // namespace tovra
