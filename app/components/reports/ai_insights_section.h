// AiInsightsSection: the reports' "AI Daily Insights & EOD Summary" box for the selected date: a
// spinner while the entry loads, the error when the read itself failed, the call to action when there
// is no entry, else the summary and the recommendations, with "Regenerate" in the header. While a
// generation runs, a spinner sits in the header and both buttons are off, so a click starts no second one.
//
// Widget names: "ai-insights-section", "ai-insights-spinner", "ai-insights-error", "ai-insights-cta",
// "ai-insights-generate", "ai-insights-regenerate", "ai-insights-generating", "ai-insights-summary",
// "ai-insights-recommendation-<n>".
#pragma once

#include <functional>

#include <gtkmm/box.h>

#include "app/platform/state/async_value.h"
#include "app/providers/data_providers.h"

namespace tovra {

class AiInsightsSection : public Gtk::Box {
 public:
  AiInsightsSection(const AsyncValue<AiInsights>& entry, bool generating, std::function<void()> generate);
};

}  // namespace tovra
