// FeedbackForm: the state of the feedback panel while it is open (chosen kind, whether context goes
// along, a submission running, the confirmation reached, the text under the field) and its submit.
//
// A blank message only sets the validation text; nothing is sent. A failure of the service is logged
// ("FeedbackPanel") and shown as the failure text; the kind and the context choice stay. The form is
// shared with its running submission, so closing the panel lets the submission finish unseen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/models/feedback_entry.h"

namespace tovra {

class FeedbackService;

class FeedbackForm : public std::enable_shared_from_this<FeedbackForm> {
 public:
  static constexpr const char* kTag = "FeedbackPanel";

  models::FeedbackCategory category = models::FeedbackCategory::bug;
  bool includeContext = true;
  bool submitting() const { return _submitting; }
  bool submitted() const { return _submitted; }
  const std::optional<std::string>& error() const { return _error; }

  // Told after each change of the submission's state.
  std::function<void()> changed;

  Task<void> submit(std::shared_ptr<FeedbackService> service, std::string message);

 private:
  static Task<void> _submit(std::shared_ptr<FeedbackForm> self, std::shared_ptr<FeedbackService> service,
                            std::string message);
  void _changed();

  bool _submitting = false;
  bool _submitted = false;
  std::optional<std::string> _error;
};

}  // namespace tovra
