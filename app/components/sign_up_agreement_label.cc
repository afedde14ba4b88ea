#include "app/components/sign_up_agreement_label.h"

#include <glibmm/markup.h>

#include "app/components/component_style.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/services/auth/sign_up_agreement.h"
#include "app/services/shell/launch_external_url.h"

namespace tovra {

namespace {

constexpr const char* kAgreementCss = R"css(
label.sign-up-agreement { color: @tovra_text_muted; font-size: 0.85em; }
label.sign-up-agreement link { color: @tovra_text_muted; }
)css";

}  // namespace

std::string signUpAgreementMarkup(const std::string& agreement, const std::string& termsLabel,
                                  const std::string& privacyLabel) {
  std::string markup;
  for (const AgreementSegment& segment : tokenizeSignUpAgreement(agreement)) {
    if (segment.kind == AgreementSegment::Kind::text) {
      markup += Glib::Markup::escape_text(segment.text).raw();
      continue;
    }
    const std::string& label = segment.kind == AgreementSegment::Kind::termsLink ? termsLabel : privacyLabel;
    markup += "<a href=\"" + Glib::Markup::escape_text(agreementLinkUrl(segment.kind)).raw() +
              "\"><span weight=\"600\" underline=\"single\">" + Glib::Markup::escape_text(label).raw() + "</span></a>";
  }
  return markup;
}

SignUpAgreementLabel::SignUpAgreementLabel(std::function<void(std::string url)> open) : _open(std::move(open)) {
  installComponentStyle("sign-up-agreement", kAgreementCss);
  set_name("auth-signup-agreement");
  get_style_context()->add_class("sign-up-agreement");
  set_justify(Gtk::JUSTIFY_CENTER);
  set_line_wrap(true);
  set_max_width_chars(48);
  set_track_visited_links(false);
  if (!_open) _open = [](std::string url) { spawn(launchExternalUrl(std::move(url)), "AuthView"); };
  signal_activate_link().connect(
      [this](const Glib::ustring& uri) {
        _open(uri.raw());
        return true;  // handled: no default handler
      },
      false);
  retranslate();
}

void SignUpAgreementLabel::retranslate() {
  const auto& auth = t().auth;
  set_markup(signUpAgreementMarkup(auth.signup_agreement, auth.terms_and_conditions, auth.privacy_policy));
}

}  // namespace tovra
