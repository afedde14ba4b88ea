// The factory table: each integration's providers by id, the one place where an integration's row in
// the catalogue meets the providers that make and read its services. Every list of integrations in the
// provider graph and the screens is a walk over the catalogue that looks its providers up here.
#pragma once

#include <memory>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_state.h"
#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

class ProviderContainer;
class Ref;
class TaskSyncIntegration;
struct ConnectionBinding;

using DayEventFetches = std::vector<Task<std::vector<models::ExternalCalendarEvent>>>;

struct IntegrationProviders {
  IntegrationId id;
  // Watches the connection: a single connection's status, or connected while an account is listed.
  ConnectionStatus (*status)(Ref& ref);
  // The two-way sync service (the sync kinds), else nullptr.
  std::shared_ptr<TaskSyncIntegration> (*syncService)(Ref& ref);
  const FutureProvider<ImportableCards>* importableCards;  // the task sources, else nullptr
  // The calendars: adds the fetches of a day's events, one per connected account (none while
  // disconnected), watching what they read; else nullptr.
  void (*dayEvents)(Ref& ref, DateTime day, DayEventFetches& fetches);
};

const IntegrationProviders& integrationProviders(IntegrationId id);

// By id: the integration's connection status (as IntegrationProviders::status gives it).
extern const ProviderFamily<ConnectionStatus, IntegrationId> integrationStatusProvider;

// The connection of a token, code or site-token tile's integration (TileKind); empty for any other.
ConnectionBinding integrationConnectionBinding(ProviderContainer& container, IntegrationId id);

// The sync services of the rows of `kind`, in the order TaskService hands a task to them.
std::vector<std::shared_ptr<TaskSyncIntegration>> syncServicesOf(Ref& ref, IntegrationKind kind);

}  // namespace tovra
