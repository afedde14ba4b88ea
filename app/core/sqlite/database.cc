#include "app/core/sqlite/database.h"

namespace tovra::sqlite {

Database::Database(std::filesystem::path path, std::unique_ptr<SerialExecutor> executor, std::shared_ptr<State> state)
    : _path(std::move(path)), _executor(std::move(executor)), _state(std::move(state)) {}

Task<std::shared_ptr<Database>> Database::open(std::filesystem::path path) {
  auto executor = std::make_unique<SerialExecutor>("db-" + path.stem().string());
  auto state = std::make_shared<State>();
  auto openJob = [state, path] { state->connection.emplace(Connection::open(path)); };
  co_await runOn(*executor, std::move(openJob));
  co_return std::shared_ptr<Database>(new Database(std::move(path), std::move(executor), std::move(state)));
}

Database::~Database() {
  // Close on the worker after queued jobs; the executor's destructor then joins it.
  auto state = _state;
  _executor->post([state] { state->connection.reset(); });
  _executor.reset();
}

Task<void> Database::close() {
  _closed = true;
  auto state = _state;
  auto closeJob = [state] { state->connection.reset(); };
  co_await runOn(*_executor, std::move(closeJob));
}

}  // namespace tovra::sqlite
