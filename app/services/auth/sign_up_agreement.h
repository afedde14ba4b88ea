// The sign-up agreement: the translated sentence "By signing up, you agree to our {terms} and
// {privacy}." cut at its two markers, so that the screen can put a link in place of each.
//
// Each locale orders the markers as its language needs; a translation that lost a marker shows no link
// for it, and a marker written twice gives two links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovra {

class Translations;

// The product web site, home of the two pages the agreement links to.
inline constexpr const char* kProductWebsiteBaseUrl = "https://tovra.app";

struct AgreementSegment {
  enum class Kind { text, termsLink, privacyLink };
  Kind kind = Kind::text;
  std::string text;  // the plain text; empty for a link

  friend bool operator==(const AgreementSegment&, const AgreementSegment&) = default;
};

inline constexpr std::string_view kTermsMarker = "{terms}";
inline constexpr std::string_view kPrivacyMarker = "{privacy}";

// The sentence as plain pieces and links, in reading order. No plain piece is empty.
std::vector<AgreementSegment> tokenizeSignUpAgreement(std::string_view agreement);

// A link's label in the given translations, and the page it opens.
const std::string& agreementLinkLabel(AgreementSegment::Kind kind, const Translations& translations);
std::string agreementLinkUrl(AgreementSegment::Kind kind);

}  // namespace tovra
