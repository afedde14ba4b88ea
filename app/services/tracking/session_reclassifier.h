// SessionReclassifier: classifies the stored sessions of one user again after the rules changed, one
// kind of classification per walk (the category, or the project).
//
// A walk reads every stored session once and hands each of the user's sessions to the kind's step,
// which judges it with the engine current at that moment. A session whose classification is unchanged
// is not written; a changed one is rewritten with every other field as stored; a session whose category
// is now Do Not Track is deleted. Each touched day's blocks are then rebuilt once, in the order the days
// were first touched, with the deleted sessions passed as removed. Sessions of other users on the device
// are not this user's rules to judge and are left alone.
//
//   co_await SessionReclassifier::run(repository, preferences, aggregation, userId,
//                                     SessionReclassifier::categoryStep(engine));
//
// UI thread only; the walk hands the loop back every few milliseconds, so the window never stalls on it.
// Log lines carry the tag "TrackingService", whose job this is.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/async/task.h"
#include "app/models/app_session.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/categories/categorization_engine.h"
#include "app/services/categories/project_assignment_engine.h"

namespace tovra {

class AppRepository;
class PreferencesStore;

class SessionReclassifier {
 public:
  static constexpr const char* kTag = "TrackingService";

  enum class Verdict { keep, rewrite, remove };
  // Judges one stored session; changes it in place when the verdict is rewrite.
  using Step = std::function<Verdict(models::AppSession& session)>;

  SessionReclassifier() = delete;

  // The category from the application name and the stored title (the domain comes from that title).
  // `engine` is asked at each session, so a rule change during the walk applies at once.
  static Step categoryStep(std::function<std::shared_ptr<const CategorizationEngine>()> engine);
  // The project, likewise; never removes.
  static Step projectStep(std::function<std::shared_ptr<const ProjectAssignmentEngine>()> engine);

  // Walks the stored sessions of `userId` with `step`. Failures of reads and writes reach the caller.
  // The repository and the preferences store must outlive the call.
  static Task<void> run(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                        AggregationService aggregation, std::string userId, Step step);
};

}  // namespace tovra
