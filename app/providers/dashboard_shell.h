// DashboardShell: the state behind the dashboard shell — which screen the navigation rail shows, what
// is reported to analytics, navigation requests, the tracking switch, the work of the first frame
// (once a restore applied at a sign-in has replaced the records: tracking, the start-up re-read, the last
// seven days rebuilt, the tour, the notice of a restore applied or not applied, the reminder of an unknown
// storage choice), the notice of a restore a cache clear applies later, and sign-out.
//
// The view draws; the shell decides. Work the shell starts outlives it: once the view has gone
// (unmount), steps that need the view or the provider graph are skipped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/navigation_providers.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

class DashboardShell : public std::enable_shared_from_this<DashboardShell> {
 public:
  static constexpr const char* kTag = "DashboardView";

  // Screen indices, as the rail knows them. The profile is never stored: it is settings on the
  // account page.
  static constexpr int kDashboard = 0;
  static constexpr int kReports = 1;
  static constexpr int kCategories = 2;
  static constexpr int kSettings = 3;
  static constexpr int kCalendar = 4;
  static constexpr int kIntegrations = 5;
  static constexpr int kProjects = 7;
  static constexpr int kProfile = 8;

  // What the shell asks of its view.
  struct View {
    std::function<void()> rebuild;  // the selection changed
    std::function<void()> showTour;
    std::function<Task<void>()> ensureAccessibilityPermission;
    std::function<void()> openSignOutDialog;
    std::function<void()> closeSignOutDialog;
    std::function<void(ToastRequest)> showToast;
  };

  // Reports the dashboard screen and starts listening for tour resets and navigation requests.
  // The container must outlive the shell's mounted life.
  static std::shared_ptr<DashboardShell> create(ProviderContainer& container, View view);
  ~DashboardShell();
  DashboardShell(const DashboardShell&) = delete;
  DashboardShell& operator=(const DashboardShell&) = delete;

  // The view has gone: no more listening, rebuilding or provider reads.
  void unmount();
  bool isMounted() const { return _mounted; }

  int selectedIndex() const { return _selectedIndex; }
  // The profile's index while the settings show the account page, else the selected index.
  int highlightedIndex();
  // The analytics name of what is on show.
  std::string currentScreenName();
  static std::string screenNameFor(int selectedIndex, SettingsSection section);
  // The rail's upper entries, top to bottom; the settings entry sits alone at the bottom.
  static std::vector<int> topIndices(bool enableProjects);

  // The avatar's texts for the signed-in user's e-mail address.
  static std::string initialsFor(const std::optional<std::string>& email);
  static std::string userLabelFor(const std::optional<std::string>& email, const std::string& offlineText);

  void selectNav(int index);
  void logCurrentScreen();
  void toggleTracking();
  // The end of the first frame; only the first call does anything.
  void frameEnded();

  // Awaitable forms, for the view's callers and for tests.
  Task<void> firstFrame();
  Task<void> pregenerateWeeklyStats();
  // While the storage choice is unknown, once a start: after the look for it in progress (or one of its
  // own), the toast that opens Settings → Data.
  Task<void> remindOfUnknownStorageChoice();
  // Today rebuilt and the upload queue flushed (at most 5 s) for the signed-in user, then signed out.
  // What the flush leaves stays queued for the user's next sign-in. Only the sign-out's own failure
  // reaches the caller.
  Task<void> signOut();

 private:
  DashboardShell(ProviderContainer& container, View view);
  void _listen();
  void _onNavigationRequest(const std::optional<AppSection>& request);
  void _onTourCompleted(bool previous, bool next);
  ProviderContainer& _graph();

  static Task<void> _firstFrame(std::shared_ptr<DashboardShell> self);
  static Task<void> _pregenerate(std::shared_ptr<DashboardShell> self);
  static Task<void> _remindOfStorageChoice(std::shared_ptr<DashboardShell> self);
  void _tellOfRestoreAtStart();
  void _openDataSettings();
  static Task<void> _reread(std::shared_ptr<DashboardShell> self, std::string userId);
  static Task<void> _signOut(std::shared_ptr<DashboardShell> self);

  ProviderContainer& _container;
  View _view;
  bool _mounted = true;
  bool _frameSeen = false;
  int _selectedIndex = kDashboard;
  std::vector<ProviderSubscription> _subscriptions;
};

}  // namespace tovra
