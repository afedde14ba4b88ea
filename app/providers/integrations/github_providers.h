// GitHub's providers: its import service on its host, its connection (the token the device-code sign-in
// yields), the device-code sign-in, its two-way sync service, the cards it offers for import, and the
// sync target.
//
// githubSyncTargetsProvider: the full names of the user's repositories (the first 100, most recently
// updated first) while GitHub is connected, else an empty list without a request. A failed fetch is the
// provider's error (TaskImportException, shown by the dialog). It follows the connection, not the refresh
// counter: the dialog's list stays until the connection changes. githubDualSyncTargetProvider: the chosen
// repository's full name, stored by the sync service (select takes one entry of the list above).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/github_dual_sync_target_notifier.h"
#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class GithubDeviceAuth;
class GithubService;
class GithubSyncService;

using GithubConnectionState = ConnectionState<IntegrationId::github>;
using GithubConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::github>;

extern const TokenTrackerProviders<IntegrationId::github, GithubService, GithubSyncService> githubProviders;
inline constexpr const auto& githubConnectionProvider = githubProviders.connection;
inline constexpr const auto& githubSyncServiceProvider = githubProviders.sync;
inline constexpr const auto& githubImportableCardsProvider = githubProviders.importableCards;
extern const Provider<std::shared_ptr<GithubDeviceAuth>> githubDeviceAuthProvider;
extern const FutureProvider<std::vector<std::string>> githubSyncTargetsProvider;
extern const NotifierProvider<GithubDualSyncTargetNotifier> githubDualSyncTargetProvider;

}  // namespace tovra
