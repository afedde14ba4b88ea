// The cards a connected source offers for import, as each source's importable-cards provider holds them
// (integrationProviders(id).importableCards). Each re-reads at every app-wide refresh and when its
// connection changes; while the source is not connected the list is empty and nothing is asked.
// A failed fetch (TaskImportException) stays the value until one of those changes: no retry.
#pragma once

#include <vector>

#include "app/models/external_task_card.h"

namespace tovra {

using ImportableCards = std::vector<models::ExternalTaskCard>;

}  // namespace tovra
