// The link of a task to an outside item, and the records a sync service writes when it sets or clears
// it. Every other field is carried over, updatedAt, project and source task included: a sync write is
// not an edit, and a scheduled copy stays counted as a copy.
#pragma once

#include <string>
#include <string_view>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra::task_links {

// Linked to the service `providerId`: its provider id and an item id.
bool isLinkedTo(const models::Task& task, std::string_view providerId);
// Linked to `providerId`'s item `itemId`, in agreement as of `syncedAt`.
models::Task relinked(models::Task task, std::string providerId, std::string itemId, DateTime syncedAt);
// What a pull writes when the item is gone: the link (provider, item, sync time) cleared, the account
// id and completedAt kept. An open task goes back to the backlog without a window; a completed one stays
// completed where it was done: a meeting cancelled after it took place is no word that it was not.
models::Task unlinkedItemGone(models::Task task);
// What a calendar's unschedule writes after deleting the event: provider, item and sync time cleared,
// and the account id too when the service keeps one.
models::Task withoutLink(models::Task task, bool clearAccount);
// The status a pull gives a task whose item brings a window: scheduled, unless the task was completed.
// An item moving (a comment, a new time) is no word that the work is undone.
void markScheduledUnlessCompleted(models::Task& task);

}  // namespace tovra::task_links
