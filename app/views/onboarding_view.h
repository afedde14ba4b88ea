// OnboardingView: the first-run flow over an OnboardingFlow — five pages (language, welcome and role,
// schedule, privacy with permissions and storage, success) in a centred card with a progress bar above
// and an action bar below. Pages move only through the action bar's buttons.
//
// The view redraws its texts in place when the language changes (the flow's answers stay). Finishing
// marks onboarding completed, which makes the root view replace this view; the completion goes on
// without it.
//
// Widget names: "onboarding-view", "onboarding-card", "onboarding-progress-<0..4>", "onboarding-pages",
// "onboarding-page-<0..4>", "onboarding-back", "onboarding-next", "onboarding-finish",
// "onboarding-finish-spinner", "onboarding-language-<code>", "onboarding-role-<role>",
// "onboarding-start-time", "onboarding-end-time" (tiles) with "onboarding-start-time-value" and
// "onboarding-end-time-value", "onboarding-day-<0..6>" (0 = Sunday),
// "onboarding-accessibility-status", "onboarding-accessibility-recheck",
// "onboarding-accessibility-open-settings", "onboarding-analytics-consent",
// "onboarding-storage-<offline_only|offline_backup|cloud_sync>".
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/components/widget_disposal.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/onboarding_flow.h"

namespace Gtk {
class Button;
class Image;
class Label;
class Spinner;
class Stack;
class Switch;
}  // namespace Gtk

namespace tovra {

class SelectionCard;

class OnboardingView : public Gtk::Box {
 public:
  // The container must outlive the view.
  explicit OnboardingView(ProviderContainer& container);
  ~OnboardingView() override;

  OnboardingFlow& flow() { return *_flow; }

 private:
  // The frame (onboarding_view.cc).
  void _goTo(int page);
  void _sync();
  void _retranslate();

  // The pages (onboarding_steps.cc): built anew for each language, then kept in step with the state.
  void _buildPages();
  Gtk::Widget* _languagePage();
  Gtk::Widget* _rolePage();
  Gtk::Widget* _schedulePage();
  Gtk::Widget* _privacyPage();
  Gtk::Widget* _successPage();
  void _syncPages();
  void _pickTime(bool start);

  ProviderContainer& _container;
  std::shared_ptr<OnboardingFlow> _flow;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _pendingRebuild;

  std::array<Gtk::Widget*, OnboardingFlow::kPageCount> _segments{};
  Gtk::Stack* _stack = nullptr;
  Gtk::Button* _back = nullptr;
  Gtk::Button* _next = nullptr;
  Gtk::Button* _finish = nullptr;
  Gtk::Label* _finishLabel = nullptr;
  Gtk::Spinner* _finishSpinner = nullptr;

  // Page widgets, replaced whenever the pages are rebuilt.
  std::map<AppLocale, SelectionCard*> _languageCards;
  std::map<std::string, SelectionCard*> _roleCards;
  std::map<DataStoragePreference, SelectionCard*> _storageCards;
  Gtk::Label* _startTime = nullptr;
  Gtk::Label* _endTime = nullptr;
  std::array<Gtk::Button*, 7> _days{};
  Gtk::Box* _permissionRow = nullptr;
  Gtk::Switch* _consent = nullptr;
  bool _syncingConsent = false;
  WidgetDisposal _disposal;  // pages are replaced from their own language cards
};

// For the root view: a new managed first-run flow.
Gtk::Widget* makeOnboardingView(ProviderContainer& container);

}  // namespace tovra
