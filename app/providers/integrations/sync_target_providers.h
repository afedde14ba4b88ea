// The two-way sync targets: the lists the target dialogs offer and the chosen target of each.
//
// trelloSyncTargetsProvider: the user's open Trello boards (each with its first open list) while Trello is
// connected, else an empty list without a request. githubSyncTargetsProvider: the full names of the
// user's GitHub repositories (the first 100, most recently updated first) while GitHub is connected, else
// an empty list. A failed fetch is the provider's error (TaskImportException, shown by the dialogs). They
// follow the connection, not the refresh counter: a dialog's list stays until the connection changes.
//
// trelloDualSyncTargetProvider / githubDualSyncTargetProvider: the chosen board id and repository full
// name, stored by the sync services (select takes one entry of the lists above).
#pragma once

#include <string>
#include <vector>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/providers/integrations/dual_sync_target_notifiers.h"
#include "app/services/integrations/trello_sync_service.h"

namespace tovra {

extern const FutureProvider<std::vector<TrelloSyncTarget>> trelloSyncTargetsProvider;
extern const FutureProvider<std::vector<std::string>> githubSyncTargetsProvider;

extern const NotifierProvider<TrelloDualSyncTargetNotifier> trelloDualSyncTargetProvider;
extern const NotifierProvider<GithubDualSyncTargetNotifier> githubDualSyncTargetProvider;

}  // namespace tovra
