#include "app/services/auth/sign_up_agreement.h"

#include <gtest/gtest.h>

#include "app/i18n/translations.h"

namespace tovra {
namespace {

using K = AgreementSegment::Kind;

AgreementSegment text(const char* s) { return {K::text, s}; }
AgreementSegment terms() { return {K::termsLink, {}}; }
AgreementSegment privacy() { return {K::privacyLink, {}}; }

TEST(SignUpAgreement, SplitsAtEachMarkerInReadingOrder) {
  struct Case {
    const char* agreement;
    std::vector<AgreementSegment> want;
  };
  const Case cases[] = {
      {"By signing up, you agree to our {terms} and {privacy}.",
       {text("By signing up, you agree to our "), terms(), text(" and "), privacy(), text(".")}},
      // A language that names the privacy policy first.
      {"{privacy} und {terms} gelten.", {privacy(), text(" und "), terms(), text(" gelten.")}},
      {"{terms}{privacy}", {terms(), privacy()}},
      {"Only {terms} here.", {text("Only "), terms(), text(" here.")}},  // a lost marker: no link
      {"{terms}, {terms} and {privacy}", {terms(), text(", "), terms(), text(" and "), privacy()}},
      {"No markers at all", {text("No markers at all")}},
      {"", {}},
      {"{term} and {privacy", {text("{term} and {privacy")}},  // near misses stay text
      {"{privacy{terms}}", {text("{privacy"), terms(), text("}")}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenizeSignUpAgreement(c.agreement), c.want) << c.agreement;
}

TEST(SignUpAgreement, LinksCarryTheirLabelsAndPages) {
  Translations english(AppLocale::en);
  EXPECT_EQ(agreementLinkLabel(K::termsLink, english), "Terms & Conditions");
  EXPECT_EQ(agreementLinkLabel(K::privacyLink, english), "Privacy Policy");
  EXPECT_EQ(agreementLinkUrl(K::termsLink), "https://tovra.app/terms");
  EXPECT_EQ(agreementLinkUrl(K::privacyLink), "https://tovra.app/privacy");
}

}  // namespace
}  // namespace tovra
