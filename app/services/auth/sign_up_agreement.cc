#include "app/services/auth/sign_up_agreement.h"

#include <optional>
#include <stdexcept>

#include "app/i18n/translations.h"

namespace tovra {

std::vector<AgreementSegment> tokenizeSignUpAgreement(std::string_view agreement) {
  struct Marker {
    std::string_view text;
    AgreementSegment::Kind kind;
  };
  static constexpr Marker kMarkers[] = {{kTermsMarker, AgreementSegment::Kind::termsLink},
                                        {kPrivacyMarker, AgreementSegment::Kind::privacyLink}};

  std::vector<AgreementSegment> segments;
  std::string_view remaining = agreement;
  while (true) {
    const Marker* first = nullptr;
    std::size_t firstAt = std::string_view::npos;
    for (const Marker& marker : kMarkers) {
      const std::size_t at = remaining.find(marker.text);
      if (at < firstAt) {
        first = &marker;
        firstAt = at;
      }
    }
    if (!first) {
      if (!remaining.empty()) segments.push_back({AgreementSegment::Kind::text, std::string(remaining)});
      return segments;
    }
    if (firstAt > 0) segments.push_back({AgreementSegment::Kind::text, std::string(remaining.substr(0, firstAt))});
    segments.push_back({first->kind, {}});
    remaining.remove_prefix(firstAt + first->text.size());
  }
}

const std::string& agreementLinkLabel(AgreementSegment::Kind kind, const Translations& translations) {
  switch (kind) {
    case AgreementSegment::Kind::termsLink: return translations.auth.terms_and_conditions;
    case AgreementSegment::Kind::privacyLink: return translations.auth.privacy_policy;
    case AgreementSegment::Kind::text: break;
  }
  throw std::logic_error("A plain piece of the agreement has no link label");
}

std::string agreementLinkUrl(AgreementSegment::Kind kind) {
  switch (kind) {
    case AgreementSegment::Kind::termsLink: return std::string(kProductWebsiteBaseUrl) + "/terms";
    case AgreementSegment::Kind::privacyLink: return std::string(kProductWebsiteBaseUrl) + "/privacy";
    case AgreementSegment::Kind::text: break;
  }
  throw std::logic_error("A plain piece of the agreement has no link");
}

}  // namespace tovra
