// The ids of a source's items that are backlog tasks already (TaskService::getImportedExternalIds), so
// an import dialog marks them. Each re-reads at every app-wide refresh. Trello has none: it has no dialog.
#pragma once

#include <set>
#include <string>

#include "app/platform/state/future_provider.h"

namespace tovra {

using ImportedCardIds = std::set<std::string>;

extern const FutureProvider<ImportedCardIds> asanaImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> githubImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> jiraImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> linearImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> mondayImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> notionImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> slackImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> teamsImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> todoistImportedCardIdsProvider;
extern const FutureProvider<ImportedCardIds> gmailImportedCardIdsProvider;

}  // namespace tovra
