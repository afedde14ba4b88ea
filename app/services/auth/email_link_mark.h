// EmailLinkMark: the sign-in e-mail this install asked for last (a sign-up confirmation or a password
// reset) and until when the link in it may sign in: 24 hours. Links carrying tokens are adopted only
// for that account within that time, so a link a stranger hands the user signs nobody in.
//
// Kept in the preferences, so a link opened after a restart still works; of the address only a digest
// is stored. UI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/time/date_time.h"

namespace tovra {

class PreferencesStore;

class EmailLinkMark {
 public:
  static constexpr const char* kUntilKey = "email_link_pending_until";      // ms since the epoch
  static constexpr const char* kAccountKey = "email_link_pending_account";  // digest of the address
  static constexpr std::chrono::hours kLifetime{24};

  // `preferences` must outlive the mark.
  explicit EmailLinkMark(PreferencesStore& preferences) : _preferences(&preferences) {}

  // A mail went to `email` at `sentAt`; replaces any earlier mark.
  void noteSent(std::string_view email, DateTime sentAt);
  // A mark younger than its lifetime.
  bool pending(DateTime now) const;
  // Pending, and for `email` (compared without letter case or surrounding blanks).
  bool expects(const std::optional<std::string>& email, DateTime now) const;
  void clear();

 private:
  PreferencesStore* _preferences;
};

}  // namespace tovra
