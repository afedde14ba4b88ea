#include "app/components/reports/ai_insights_section.h"

#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "app/components/component_style.h"
#include "app/components/loading_spinner.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#ai-insights-section { background-color: @tovra_surface; border: 1px solid @tovra_divider; border-radius: 12px;
  padding: 20px; }
.ai-title { font-weight: bold; font-size: 15px; }
.ai-primary { color: @tovra_primary; }
.ai-muted { color: @tovra_text_muted; }
.ai-error { color: #ff4757; }
.ai-summary-box { background-color: alpha(@tovra_primary, 0.08); border-radius: 10px; padding: 14px; }
.ai-caption { font-size: 11px; font-weight: bold; }
.ai-bulb { color: #ffa502; }
.ai-generate { background-image: none; background-color: @tovra_primary; color: white; border-radius: 8px;
  padding: 6px 14px; border: none; }
.ai-generate label, .ai-generate image { color: white; }
)css";

Gtk::Label* label(const std::string& text, const char* cssClass = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  if (cssClass) l->get_style_context()->add_class(cssClass);
  return l;
}

}  // namespace

AiInsightsSection::AiInsightsSection(const AsyncValue<AiInsights>& entry, bool generating, std::function<void()> generate)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  installComponentStyle("ai-insights-section", kCss);
  set_name("ai-insights-section");

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("starred-symbolic", Gtk::ICON_SIZE_BUTTON);
  icon->get_style_context()->add_class("ai-primary");
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = label("AI Daily Insights & EOD Summary", "ai-title");
  title->set_xalign(0);
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  const bool hasEntry = entry.hasValue() && entry.requireValue().has_value() && entry.requireValue()->is_object();
  if (hasEntry) {
    auto* regenerate = Gtk::make_managed<Gtk::Button>("Regenerate");
    regenerate->set_name("ai-insights-regenerate");
    regenerate->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
    regenerate->set_always_show_image(true);
    regenerate->set_relief(Gtk::RELIEF_NONE);
    regenerate->signal_clicked().connect(generate);
    regenerate->set_sensitive(!generating);
    header->pack_end(*regenerate, Gtk::PACK_SHRINK);
  }
  if (generating) {
    auto* running = Gtk::make_managed<LoadingSpinner>();
    running->set_name("ai-insights-generating");
    header->pack_end(*running, Gtk::PACK_SHRINK);
  }
  pack_start(*header, Gtk::PACK_SHRINK);

  if (entry.hasError()) {
    auto* error = label("Failed to load AI Insights: " + entry.errorMessage(), "ai-error");
    error->set_name("ai-insights-error");
    error->set_line_wrap(true);
    pack_start(*error, Gtk::PACK_SHRINK);
    return;
  }
  if (!entry.hasValue()) {
    auto* spinner = Gtk::make_managed<LoadingSpinner>();
    spinner->set_name("ai-insights-spinner");
    spinner->set_size_request(24, 24);
    pack_start(*spinner, Gtk::PACK_SHRINK);
    pack_start(*label("Gemini is compiling your focus patterns...", "ai-muted"), Gtk::PACK_SHRINK);
    return;
  }
  if (!hasEntry) {
    auto* cta = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    cta->set_name("ai-insights-cta");
    cta->set_halign(Gtk::ALIGN_CENTER);
    auto* grey = Gtk::make_managed<Gtk::Image>();
    grey->set_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_DND);
    grey->get_style_context()->add_class("ai-muted");
    cta->pack_start(*grey, Gtk::PACK_SHRINK);
    cta->pack_start(*label("Ready to analyze today's focus patterns?", "ai-title"), Gtk::PACK_SHRINK);
    auto* hint = label("Let Gemini Pro scan your tracked logs to build customized insights and summary.", "ai-muted");
    hint->set_justify(Gtk::JUSTIFY_CENTER);
    hint->set_line_wrap(true);
    cta->pack_start(*hint, Gtk::PACK_SHRINK);
    auto* button = Gtk::make_managed<Gtk::Button>("Generate Daily AI Analysis");
    button->set_name("ai-insights-generate");
    button->set_image_from_icon_name("starred-symbolic", Gtk::ICON_SIZE_BUTTON);
    button->set_always_show_image(true);
    button->get_style_context()->add_class("ai-generate");
    button->set_halign(Gtk::ALIGN_CENTER);
    button->set_margin_top(8);
    button->signal_clicked().connect(generate);
    button->set_sensitive(!generating);
    cta->pack_start(*button, Gtk::PACK_SHRINK);
    pack_start(*cta, Gtk::PACK_SHRINK);
    return;
  }

  const nlohmann::ordered_json& row = *entry.requireValue();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->get_style_context()->add_class("ai-summary-box");
  auto* caption = label("End of Day Focus Summary", "ai-caption");
  caption->get_style_context()->add_class("ai-primary");
  caption->set_xalign(0);
  box->pack_start(*caption, Gtk::PACK_SHRINK);
  const auto summaryIt = row.find("eod_summary");
  auto* summary = Gtk::make_managed<Gtk::Label>();
  summary->set_name("ai-insights-summary");
  summary->set_markup("<i>" +
                      Glib::Markup::escape_text(summaryIt != row.end() && summaryIt->is_string()
                                                    ? summaryIt->get<std::string>() : std::string()) +
                      "</i>");
  summary->set_xalign(0);
  summary->set_line_wrap(true);
  box->pack_start(*summary, Gtk::PACK_SHRINK);
  pack_start(*box, Gtk::PACK_SHRINK);

  auto* recommendations = label("Actionable AI Recommendations", "ai-title");
  recommendations->set_xalign(0);
  pack_start(*recommendations, Gtk::PACK_SHRINK);
  const auto list = row.find("productivity_insights");
  if (list == row.end() || !list->is_array()) return;
  int n = 0;
  for (const auto& item : *list) {
    if (!item.is_string()) continue;
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->set_name("ai-insights-recommendation-" + std::to_string(n++));
    auto* bulb = Gtk::make_managed<Gtk::Image>();
    bulb->set_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_MENU);
    bulb->get_style_context()->add_class("ai-bulb");
    bulb->set_valign(Gtk::ALIGN_START);
    auto* text = Gtk::make_managed<Gtk::Label>(item.get<std::string>());
    text->set_xalign(0);
    text->set_line_wrap(true);
    line->pack_start(*bulb, Gtk::PACK_SHRINK);
    line->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*line, Gtk::PACK_SHRINK);
  }
}

}  // namespace tovra
