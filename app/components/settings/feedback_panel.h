// FeedbackPanel: the dialog in which the user sends a bug report, an idea or another comment. The form
// (kind, message, whether context goes along) until a submission succeeds, then the thanks with Done.
// Closing it while a submission runs lets the submission finish unseen.
//
// Widget names: "feedback-panel", "feedback-category-bug|idea|other", "feedback-message",
// "feedback-error", "feedback-include-context", "feedback-cancel", "feedback-submit",
// "feedback-success", "feedback-done".
#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace tovra {

class FeedbackService;

void openFeedbackPanel(Gtk::Widget& context, std::shared_ptr<FeedbackService> service);

}  // namespace tovra
