// SignUpAgreementLabel: the centred sign-up agreement paragraph in small muted type, with its two links
// (terms, privacy policy) underlined and semi-bold; a link opens its page in the user's browser.
#pragma once

#include <functional>
#include <string>

#include <gtkmm/label.h>

namespace tovra {

class SignUpAgreementLabel : public Gtk::Label {
 public:
  // `open` receives the address of a pressed link; default: launchExternalUrl.
  explicit SignUpAgreementLabel(std::function<void(std::string url)> open = nullptr);

  // Builds the paragraph from the current translations.
  void retranslate();

 private:
  std::function<void(std::string)> _open;
};

// The label's markup for an agreement text and the two link labels.
std::string signUpAgreementMarkup(const std::string& agreement, const std::string& termsLabel,
                                  const std::string& privacyLabel);

}  // namespace tovra
