// A sync integration played by the test: it notes every call in a shared journal and answers from
// functions the test sets (by default: the task unchanged, a pull that pulled).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/services/tasks/task_sync_integration.h"

namespace tovra::testing {

// "<provider>.<operation> <task id>" per call, across all integrations of a test, in call order.
using SyncJournal = std::vector<std::string>;

class RecordingSyncIntegration : public TaskSyncIntegration {
 public:
  using Push = std::function<Task<models::Task>(models::Task)>;

  RecordingSyncIntegration(std::string providerId, std::shared_ptr<SyncJournal> journal)
      : _providerId(std::move(providerId)), _journal(std::move(journal)) {}

  std::string providerId() const override { return _providerId; }
  Task<models::Task> pushScheduledTask(models::Task task) override { return _push("pushScheduledTask", onScheduled, std::move(task)); }
  Task<models::Task> pushUnscheduledTask(models::Task task, std::optional<DateTime>) override {
    return _push("pushUnscheduledTask", onUnscheduled, std::move(task));
  }
  Task<void> pushDeletedTask(models::Task task) override {
    _note("pushDeletedTask", task);
    return _deleted(onDeleted, std::move(task));
  }
  Task<PullOutcome> pullRemoteChanges() override {
    _journal->push_back(_providerId + ".pullRemoteChanges");
    return onPull ? onPull() : _pulled();
  }

  Push onScheduled;
  Push onUnscheduled;
  std::function<Task<void>(models::Task)> onDeleted;
  std::function<Task<PullOutcome>()> onPull;

 protected:
  Task<models::Task> _push(const char* operation, const Push& answer, models::Task task) {
    _note(operation, task);
    return answer ? answer(std::move(task)) : _unchanged(std::move(task));
  }
  void _note(const char* operation, const models::Task& task) {
    _journal->push_back(_providerId + "." + operation + " " + task.id.value_or(""));
  }

 private:
  static Task<models::Task> _unchanged(models::Task task) { co_return task; }
  static Task<void> _deleted(std::function<Task<void>(models::Task)> answer, models::Task task) {
    if (answer) co_await answer(std::move(task));
  }
  static Task<PullOutcome> _pulled() { co_return PullOutcome::pulled(); }

  std::string _providerId;
  std::shared_ptr<SyncJournal> _journal;
};

// Also mirrors completion, noted as "<provider>.pushCompletionChange <task id>".
class RecordingCompletionSyncIntegration final : public RecordingSyncIntegration, public TaskCompletionSync {
 public:
  using RecordingSyncIntegration::RecordingSyncIntegration;
  Task<models::Task> pushCompletionChange(models::Task task) override {
    return _push("pushCompletionChange", onCompletion, std::move(task));
  }
  Push onCompletion;
};

}  // namespace tovra::testing
