#include "app/views/onboarding_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include "app/components/component_style.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/analytics/analytics_consent_notifier.h"
#include "app/providers/locale_state_notifier.h"

namespace tovra {

namespace {

constexpr const char* kOnboardingCss = R"css(
#onboarding-view {
  background-color: @tovra_window_bg;
  background-image: linear-gradient(160deg, alpha(@tovra_primary, 0.16) 0%, alpha(@tovra_primary, 0.0) 40%,
                                    alpha(#4CAF50, 0.0) 65%, alpha(#4CAF50, 0.10) 100%);
}
#onboarding-view scrolledwindow, #onboarding-view viewport { background: transparent; border: none; }
#onboarding-card { padding: 0; }
.onboarding-progress { margin: 24px 28px 8px 28px; }
.onboarding-segment {
  min-height: 6px; border-radius: 3px; background-color: alpha(@tovra_text, 0.12);
  transition: background-color 300ms ease-in-out;
}
.onboarding-segment.filled { background-color: @tovra_primary; }
.onboarding-actions { padding: 14px 28px 18px 28px; }
button.onboarding-action { min-height: 38px; min-width: 120px; border-radius: 8px; font-weight: 600; }
button#onboarding-finish { background-color: #43A047; color: white; border: none; }
button#onboarding-finish:hover { background-color: #388E3C; }
button#onboarding-finish label { color: white; }
button#onboarding-finish:disabled { background-color: alpha(#43A047, 0.75); }
#onboarding-finish-spinner { color: white; }
.onboarding-title { font-size: 1.5em; font-weight: 800; color: @tovra_text; }
.onboarding-subtitle { font-size: 0.9em; color: @tovra_text_muted; }
.onboarding-heading { font-weight: 700; color: @tovra_text; }
button.onboarding-time-tile {
  border-radius: 12px; padding: 12px 16px; background-image: none; box-shadow: none;
  border: 1px solid alpha(@tovra_text, 0.14); background-color: alpha(@tovra_text, 0.02);
}
.onboarding-time-caption { font-size: 0.85em; color: @tovra_text_muted; }
.onboarding-time-value { font-size: 1.35em; font-weight: 700; color: @tovra_text; }
button.onboarding-day {
  min-width: 40px; min-height: 40px; padding: 0; border-radius: 20px; border: none;
  background-image: none; box-shadow: none; text-shadow: none;
  background-color: alpha(@tovra_text, 0.08); color: @tovra_text_muted;
  transition: all 200ms ease-in-out;
}
button.onboarding-day label { color: @tovra_text_muted; font-weight: 700; }
button.onboarding-day.on { background-color: @tovra_primary; }
button.onboarding-day.on label { color: white; }
.onboarding-info-tile { border-radius: 12px; padding: 14px; }
.onboarding-info-tile.blue { background-color: alpha(#2196F3, 0.10); }
.onboarding-info-tile.green { background-color: alpha(#4CAF50, 0.10); }
.onboarding-info-tile.purple { background-color: alpha(@tovra_primary, 0.10); }
.onboarding-badge { min-width: 36px; min-height: 36px; border-radius: 18px; color: white; }
.onboarding-badge.blue { background-color: #2196F3; }
.onboarding-badge.green { background-color: #4CAF50; }
.onboarding-badge.purple { background-color: @tovra_primary; }
.onboarding-info-title { font-weight: 700; color: @tovra_text; }
.onboarding-info-text { font-size: 0.85em; color: @tovra_text_muted; }
.onboarding-status-granted { color: #43A047; }
.onboarding-status-missing { color: #FB8C00; }
#onboarding-view switch:checked { background-color: @tovra_primary; border-color: @tovra_primary; }
.onboarding-success-badge { min-width: 96px; min-height: 96px; border-radius: 48px; background-color: alpha(#4CAF50, 0.15); color: #43A047; }
)css";

Gtk::Button* actionButton(const char* name, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class(style);
  button->get_style_context()->add_class("onboarding-action");
  button->set_no_show_all(true);
  return button;
}

}  // namespace

OnboardingView::OnboardingView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _container(container),
      _flow(std::make_shared<OnboardingFlow>(OnboardingFlow::dependenciesFrom(container))) {
  installComponentStyle("onboarding-view", kOnboardingCss);
  set_name("onboarding-view");

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* centre = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  centre->set_halign(Gtk::ALIGN_CENTER);
  centre->set_valign(Gtk::ALIGN_CENTER);
  centre->set_margin_top(24);
  centre->set_margin_bottom(24);
  scroller->add(*centre);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  card->set_name("onboarding-card");
  card->get_style_context()->add_class("card");
  card->set_size_request(600, 560);
  centre->pack_start(*card, Gtk::PACK_SHRINK);

  auto* progress = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  progress->set_homogeneous(true);
  progress->get_style_context()->add_class("onboarding-progress");
  for (int i = 0; i < OnboardingFlow::kPageCount; ++i) {
    auto* segment = Gtk::make_managed<Gtk::Box>();
    segment->set_name("onboarding-progress-" + std::to_string(i));
    segment->get_style_context()->add_class("onboarding-segment");
    progress->pack_start(*segment, Gtk::PACK_EXPAND_WIDGET);
    _segments[static_cast<std::size_t>(i)] = segment;
  }
  card->pack_start(*progress, Gtk::PACK_SHRINK);

  _stack = Gtk::make_managed<Gtk::Stack>();
  _stack->set_name("onboarding-pages");
  _stack->set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  _stack->set_transition_duration(400);
  _stack->set_vexpand(true);
  card->pack_start(*_stack, Gtk::PACK_EXPAND_WIDGET);

  card->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  actions->get_style_context()->add_class("onboarding-actions");
  _back = actionButton("onboarding-back", "outlined");
  _back->signal_clicked().connect([this] {
    if (auto page = _flow->previousPage(); page && _flow->showsBack()) _goTo(*page);
  });
  _next = actionButton("onboarding-next", "filled");
  _next->signal_clicked().connect([this] {
    if (auto page = _flow->nextPage()) _goTo(*page);
  });
  _finish = actionButton("onboarding-finish", "filled");
  auto* finishContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  finishContent->set_halign(Gtk::ALIGN_CENTER);
  _finishLabel = Gtk::make_managed<Gtk::Label>();
  _finishSpinner = Gtk::make_managed<Gtk::Spinner>();
  _finishSpinner->set_name("onboarding-finish-spinner");
  _finishSpinner->set_size_request(16, 16);
  _finishSpinner->set_no_show_all(true);
  finishContent->pack_start(*_finishLabel, Gtk::PACK_SHRINK);
  finishContent->pack_start(*_finishSpinner, Gtk::PACK_SHRINK);
  _finish->add(*finishContent);
  finishContent->show_all();
  _finish->signal_clicked().connect([this] { spawn(_flow->complete(), OnboardingFlow::kTag); });
  // The back button's slot keeps its place when the button is hidden, so the right button stays right.
  actions->pack_start(*_back, Gtk::PACK_SHRINK);
  actions->pack_end(*_finish, Gtk::PACK_SHRINK);
  actions->pack_end(*_next, Gtk::PACK_SHRINK);
  card->pack_start(*actions, Gtk::PACK_SHRINK);

  _buildPages();
  _retranslate();
  _flow->attach([this] { _sync(); });
  // Redrawn from the loop: the change may come from inside a click on a card that the redraw replaces.
  _subscriptions.push_back(_container.listen(localeStateProvider, [this](AppLocale, AppLocale) {
    _pendingRebuild.disconnect();
    _pendingRebuild = Glib::signal_idle().connect([this] {
      _buildPages();
      _retranslate();
      return false;
    });
  }));
  _subscriptions.push_back(_container.listen(analyticsConsentProvider, [this](bool, bool) { _syncPages(); }));
  show_all();
  _sync();
  _flow->shown();
}

OnboardingView::~OnboardingView() {
  _pendingRebuild.disconnect();
  _flow->detach();
}

void OnboardingView::_goTo(int page) {
  _stack->set_visible_child("page-" + std::to_string(page));
  _flow->pageChanged(page);
}

void OnboardingView::_retranslate() {
  const auto& tr = t().onboarding;
  _back->set_label(tr.back);
  _next->set_label(tr.next);
  _finishLabel->set_text(tr.finish_btn);
}

void OnboardingView::_sync() {
  const OnboardingState& state = _flow->state();
  for (int i = 0; i < OnboardingFlow::kPageCount; ++i) {
    auto style = _segments[static_cast<std::size_t>(i)]->get_style_context();
    if (i <= state.currentPage)
      style->add_class("filled");
    else
      style->remove_class("filled");
  }
  _back->set_visible(_flow->showsBack());
  _next->set_visible(!_flow->showsFinish());
  _finish->set_visible(_flow->showsFinish());
  _finish->set_sensitive(!state.completing);
  _finishLabel->set_visible(!state.completing);
  _finishSpinner->set_visible(state.completing);
  if (state.completing)
    _finishSpinner->start();
  else
    _finishSpinner->stop();
  _syncPages();
}

Gtk::Widget* makeOnboardingView(ProviderContainer& container) {
  return Gtk::make_managed<OnboardingView>(container);
}

}  // namespace tovra
