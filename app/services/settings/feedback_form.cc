#include "app/services/settings/feedback_form.h"

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/i18n/locale_settings.h"
#include "app/services/settings/feedback_service.h"

namespace tovra {

Task<void> FeedbackForm::submit(std::shared_ptr<FeedbackService> service, std::string message) {
  return _submit(shared_from_this(), std::move(service), std::move(message));
}

Task<void> FeedbackForm::_submit(std::shared_ptr<FeedbackForm> self, std::shared_ptr<FeedbackService> service,
                                 std::string message) {
  if (trimWhiteSpace(message).empty()) {
    self->_error = t().feedback.validation_empty;
    self->_changed();
    co_return;
  }
  if (self->_submitting) co_return;
  self->_submitting = true;
  self->_error.reset();
  self->_changed();
  Captured<models::FeedbackEntry> outcome =
      co_await captureFailure(service->submit(self->category, self->includeContext, std::move(message)));
  self->_submitting = false;
  if (outcome.failure) {
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const std::exception& e) {
      AppLogger::warning(kTag, "Feedback submission failed", e.what());
    } catch (...) {
      AppLogger::warning(kTag, "Feedback submission failed");
    }
    self->_error = t().feedback.submit_failed;
  } else {
    self->_submitted = true;
  }
  self->_changed();
}

void FeedbackForm::_changed() {
  if (changed) changed();
}

}  // namespace tovra
