#include "app/core/async/worker.h"

#include <pthread.h>

#include <algorithm>

namespace tovra {

ThreadExecutor::ThreadExecutor(std::string name, unsigned threadCount) : _name(std::move(name)) {
  for (unsigned i = 0; i < std::max(1u, threadCount); ++i) _threads.emplace_back([this] { _run(); });
}

ThreadExecutor::~ThreadExecutor() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (auto& t : _threads) t.join();
}

void ThreadExecutor::post(std::function<void()> job) {
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
  }
  _wake.notify_one();
}

bool ThreadExecutor::onOwnThread() const {
  const auto self = std::this_thread::get_id();
  return std::any_of(_threads.begin(), _threads.end(), [&](const std::thread& t) { return t.get_id() == self; });
}

void ThreadExecutor::_run() {
  pthread_setname_np(pthread_self(), _name.substr(0, 15).c_str());
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
      if (_jobs.empty()) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    job();
  }
}

Executor& workerPool() {
  // Leaked on purpose: jobs may still be posting results while static destructors run.
  static auto* pool = new ThreadExecutor("tovra-worker", std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  return *pool;
}

}  // namespace tovra
