#include "app/providers/local_data_reset.h"

#include "app/providers/repository_reopen.h"
#include "app/store/app_repository.h"

namespace tovra {

Task<void> LocalDataReset::clear() {
  Ref ref = _ref;
  return _flight.run([ref] { return _clear(ref); });
}

Task<void> LocalDataReset::_clear(Ref ref) {
  co_await reopenRepository(std::move(ref), [](std::shared_ptr<AppRepository> repository) {
    return repository->clearAllLocalData();
  });
}

const Provider<std::shared_ptr<LocalDataReset>> localDataResetProvider(
    [](Ref& ref) { return std::make_shared<LocalDataReset>(ref); }, {.name = "localDataResetProvider"});

}  // namespace tovra
