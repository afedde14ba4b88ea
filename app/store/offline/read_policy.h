// How a read meets the backend. The repository picks one per read; a type kept on the device is always
// read local only.
#pragma once

namespace tovra {

enum class ReadPolicy {
  // The local database only.
  localOnly,
  // The local rows at once; the matching backend rows are fetched and stored locally in the background,
  // so later reads see them. A failed fetch is logged and changes nothing.
  alwaysHydrate,
  // Fetch from the backend, store locally, then answer from the local database. A failed fetch reaches
  // the caller.
  awaitRemote,
  // The local rows; only when none match, fetch and wait as awaitRemote does. A failed fetch then gives
  // an empty list.
  awaitRemoteWhenNoneExist,
};

}  // namespace tovra
