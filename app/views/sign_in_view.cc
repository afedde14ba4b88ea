#include "app/views/sign_in_view.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "app/components/app_toast.h"
#include "app/components/component_style.h"
#include "app/components/email_auth_form.h"
#include "app/components/sign_up_agreement_label.h"
#include "app/components/widget_liveness.h"
#include "app/config/app_config.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/locale_state_notifier.h"
#include "app/providers/restore_at_start_notice.h"

namespace tovra {

namespace {

constexpr const char* kTag = AuthViewModel::kTag;

constexpr const char* kAuthCss = R"css(
#auth-background {
  background-color: @tovra_window_bg;
  background-image: linear-gradient(135deg, alpha(@tovra_primary, 0.14) 0%, alpha(@tovra_primary, 0.0) 45%,
                                    alpha(#9C27B0, 0.0) 60%, alpha(#9C27B0, 0.10) 100%);
}
#auth-background scrolledwindow, #auth-background viewport { background: transparent; border: none; }
#auth-card { padding: 32px; }
.auth-logo-tile {
  min-width: 40px; min-height: 40px; border-radius: 10px;
  background-color: @tovra_primary; color: @tovra_on_primary;
}
.auth-product-name { font-size: 1.6em; font-weight: 800; letter-spacing: 3px; color: @tovra_text; }
.auth-or-continue { color: @tovra_text_muted; font-size: 0.85em; }
.auth-restore-waiting {
  padding: 10px 12px; border-radius: 8px;
  background-color: alpha(@tovra_primary, 0.12); color: @tovra_text;
}
button#auth-google-button { min-height: 40px; border-radius: 8px; }
.auth-google-mark { font-weight: 900; font-size: 1.15em; color: #4285F4; }
button#auth-language-button { border-radius: 18px; padding: 4px 12px; }
)css";

// Free coroutines: nothing of a lambda outlives its first wait.
Task<void> setLocaleVia(ProviderContainer* container, AppLocale locale) {
  std::shared_ptr<LocaleStateNotifier> notifier = container->read(localeStateProvider.notifier()).shared_from_this();
  co_await notifier->setLocale(locale);
}

Task<void> googleSignInFor(AuthViewModel::Dependencies deps, std::shared_ptr<WidgetLiveness> screen) {
  std::optional<std::string> failure = co_await AuthViewModel::signInWithGoogle(std::move(deps));
  if (!failure || !screen->mounted()) co_return;
  AppToast::error(*screen->widget(), t().auth.google_failed({.error = *failure}));
}

// The toast only while the screen is still shown.
void signUpCompleted(const AuthViewModel::Dependencies& deps, const std::shared_ptr<WidgetLiveness>& screen) {
  AuthViewModel(deps).signUpCompleted();
  if (screen->mounted()) AppToast::success(*screen->widget(), t().auth.success_msg);
}

}  // namespace

std::string AuthView::redirectAddress() { return DEEP_LINK_SCHEME() + "://login-callback"; }

AuthView::AuthView(ProviderContainer& container)
    : _container(container), _model(AuthViewModel::dependenciesFrom(container)) {
  installComponentStyle("auth-view", kAuthCss);
  set_name("auth-view");

  // An overlay draws no background of its own: the decorative one is a box beneath everything.
  auto* background = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  background->set_name("auth-background");
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* centre = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  centre->set_halign(Gtk::ALIGN_CENTER);
  centre->set_valign(Gtk::ALIGN_CENTER);
  centre->set_margin_top(56);
  centre->set_margin_bottom(32);
  scroller->add(*centre);
  background->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  add(*background);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 18);
  card->set_name("auth-card");
  card->get_style_context()->add_class("card");
  card->set_size_request(420, -1);
  centre->pack_start(*card, Gtk::PACK_SHRINK);

  // The logo row: the product's name is the same in every language.
  auto* logo = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  logo->set_halign(Gtk::ALIGN_CENTER);
  auto* tile = Gtk::make_managed<Gtk::Image>();
  tile->set_from_icon_name("alarm-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  tile->set_pixel_size(22);
  tile->get_style_context()->add_class("auth-logo-tile");
  auto* name = Gtk::make_managed<Gtk::Label>("TOVRA");
  name->set_name("auth-title");
  name->get_style_context()->add_class("auth-product-name");
  logo->pack_start(*tile, Gtk::PACK_SHRINK);
  logo->pack_start(*name, Gtk::PACK_SHRINK);
  card->pack_start(*logo, Gtk::PACK_SHRINK);

  // A restore that waits for its account says so where that account signs in.
  _restoreWaiting = Gtk::make_managed<Gtk::Label>();
  _restoreWaiting->set_name("auth-restore-waiting");
  _restoreWaiting->get_style_context()->add_class("auth-restore-waiting");
  _restoreWaiting->set_line_wrap(true);
  _restoreWaiting->set_max_width_chars(48);
  _restoreWaiting->set_xalign(0);
  _restoreWaiting->set_no_show_all(true);
  card->pack_start(*_restoreWaiting, Gtk::PACK_SHRINK);

  // What follows a sign-up runs even when the new session has already replaced this screen.
  auto onSignedUp = [deps = _model.dependencies(), screen = std::make_shared<WidgetLiveness>(*this)] {
    signUpCompleted(deps, screen);
  };
  auto controller = EmailAuthFormController::create(AuthViewModel::formBackendFrom(container), redirectAddress(), std::move(onSignedUp));
  EmailAuthFormController::Listener listener;
  listener.modeSwitched = [this](bool signingIn) { _modeSwitched(signingIn); };
  _form = Gtk::make_managed<EmailAuthForm>(std::move(controller), std::move(listener));
  card->pack_start(*_form, Gtk::PACK_SHRINK);

  _agreement = Gtk::make_managed<SignUpAgreementLabel>();
  _agreement->set_no_show_all(true);
  card->pack_start(*_agreement, Gtk::PACK_SHRINK);

  auto* separator = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* left = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  auto* right = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  left->set_valign(Gtk::ALIGN_CENTER);
  right->set_valign(Gtk::ALIGN_CENTER);
  _orContinue = Gtk::make_managed<Gtk::Label>();
  _orContinue->set_name("auth-or-continue");
  _orContinue->get_style_context()->add_class("auth-or-continue");
  separator->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
  separator->pack_start(*_orContinue, Gtk::PACK_SHRINK);
  separator->pack_start(*right, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*separator, Gtk::PACK_SHRINK);

  auto* google = Gtk::make_managed<Gtk::Button>();
  google->set_name("auth-google-button");
  google->get_style_context()->add_class("outlined");
  auto* googleContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  googleContent->set_halign(Gtk::ALIGN_CENTER);
  auto* mark = Gtk::make_managed<Gtk::Label>("G");
  mark->get_style_context()->add_class("auth-google-mark");
  googleContent->pack_start(*mark, Gtk::PACK_SHRINK);
  googleContent->pack_start(*Gtk::make_managed<Gtk::Label>("Google"), Gtk::PACK_SHRINK);
  google->add(*googleContent);
  google->signal_clicked().connect([this] { _googlePressed(); });
  card->pack_start(*google, Gtk::PACK_SHRINK);

  // The language menu, top right.
  _languageButton = Gtk::make_managed<Gtk::MenuButton>();
  _languageButton->set_name("auth-language-button");
  _languageButton->get_style_context()->add_class("outlined");
  _languageButton->set_halign(Gtk::ALIGN_END);
  _languageButton->set_valign(Gtk::ALIGN_START);
  _languageButton->set_margin_top(16);
  _languageButton->set_margin_end(16);
  auto* languageContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* globe = Gtk::make_managed<Gtk::Image>();
  globe->set_from_icon_name("web-browser-symbolic", Gtk::ICON_SIZE_BUTTON);
  _languageName = Gtk::make_managed<Gtk::Label>();
  _languageName->set_name("auth-language-name");
  languageContent->pack_start(*globe, Gtk::PACK_SHRINK);
  languageContent->pack_start(*_languageName, Gtk::PACK_SHRINK);
  _languageButton->add(*languageContent);
  _languageMenu = Gtk::make_managed<Gtk::Menu>();
  for (AppLocale locale : kAppLocales) {
    auto* item = Gtk::make_managed<Gtk::MenuItem>(std::string(nativeName(locale)));
    item->set_name("auth-language-" + std::string(languageCode(locale)));
    ProviderContainer* c = &_container;
    item->signal_activate().connect([c, locale] { spawn(setLocaleVia(c, locale), kTag); });
    _languageMenu->append(*item);
  }
  _languageMenu->show_all();
  _languageButton->set_popup(*_languageMenu);
  add_overlay(*_languageButton);

  _subscriptions.push_back(_container.listen(localeStateProvider, [this](AppLocale, AppLocale) { _retranslate(); }));
  _subscriptions.push_back(_container.listen(restoreNoticeProvider, [this](PendingRestoreOutcome::Kind, PendingRestoreOutcome::Kind) {
    _retranslate();
  }));
  _retranslate();
  show_all();
  _model.shown();
}

AuthView::~AuthView() = default;

void AuthView::_retranslate() {
  const Translations& tr = t();
  _orContinue->set_text(tr.auth.or_continue);
  _languageButton->set_tooltip_text(tr.auth.language_tooltip);
  _languageName->set_text(std::string(nativeName(_container.read(localeStateProvider))));
  _agreement->retranslate();
  _form->retranslate();
  const std::optional<std::string> waiting = restoreWaitingNotice(_container.read(restoreNoticeProvider));
  _restoreWaiting->set_text(waiting.value_or(""));
  _restoreWaiting->set_visible(waiting.has_value());
}

void AuthView::_modeSwitched(bool signingIn) {
  _signingIn = signingIn;
  _agreement->set_visible(!signingIn);
}

void AuthView::_googlePressed() {
  spawn(googleSignInFor(_model.dependencies(), std::make_shared<WidgetLiveness>(*this)), kTag);
}

Gtk::Widget* makeAuthView(ProviderContainer& container) { return Gtk::make_managed<AuthView>(container); }

}  // namespace tovra
