// AiInsightsSection: the reports' "AI Daily Insights & EOD Summary" box for the selected date: a
// spinner while the entry loads, the error when the read itself failed, the call to action when there
// is no entry, else the summary and the recommendations, with "Regenerate" in the header.
//
// Widget names: "ai-insights-section", "ai-insights-spinner", "ai-insights-error", "ai-insights-cta",
// "ai-insights-generate", "ai-insights-regenerate", "ai-insights-summary", "ai-insights-recommendation-<n>".
#pragma once

#include <functional>

#include <gtkmm/box.h>

#include "app/platform/state/async_value.h"
#include "app/providers/data_providers.h"

namespace tovra {

class AiInsightsSection : public Gtk::Box {
 public:
  AiInsightsSection(const AsyncValue<AiInsights>& entry, std::function<void()> generate);
};

}  // namespace tovra
