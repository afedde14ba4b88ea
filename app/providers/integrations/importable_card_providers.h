// The cards each connected source offers for import. Each re-reads at every app-wide refresh and when
// its connection changes; while the source is not connected the list is empty and nothing is asked.
// A failed fetch (TaskImportException) stays the value until one of those changes: no retry.
#pragma once

#include <vector>

#include "app/models/external_task_card.h"
#include "app/platform/state/future_provider.h"

namespace tovra {

using ImportableCards = std::vector<models::ExternalTaskCard>;

extern const FutureProvider<ImportableCards> asanaImportableCardsProvider;
extern const FutureProvider<ImportableCards> githubImportableCardsProvider;
extern const FutureProvider<ImportableCards> jiraImportableCardsProvider;
extern const FutureProvider<ImportableCards> linearImportableCardsProvider;
extern const FutureProvider<ImportableCards> mondayImportableCardsProvider;
extern const FutureProvider<ImportableCards> notionImportableCardsProvider;
extern const FutureProvider<ImportableCards> slackImportableCardsProvider;
extern const FutureProvider<ImportableCards> teamsImportableCardsProvider;
extern const FutureProvider<ImportableCards> todoistImportableCardsProvider;
extern const FutureProvider<ImportableCards> trelloImportableCardsProvider;
// Every connected Gmail account's starred messages, fetched side by side and joined in account order.
// An account whose fetch fails is logged and left out; only when all fail is the value the first failure.
extern const FutureProvider<ImportableCards> gmailImportableCardsProvider;

}  // namespace tovra
