// The session sheet's "Save and Apply Rule": one tracking rule that maps the session's application
// (and, for a browser, its website domain) to a category, then the rule engines reloaded, the stored
// sessions classified again (those now under Do Not Track deleted) and every screen refreshed.
//
// A failure at any step reaches the caller and stops there: a rule that was not stored reloads
// nothing, and an engine that did not reload classifies (and deletes) nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/tracking_rule.h"
#include "app/platform/state/provider_container.h"

namespace tovra {

// The website's domain of a browser session, in lower case; none otherwise.
std::optional<std::string> sessionDomain(const models::AppSession& session);
// No category stored on the session, or one named "miscellaneous" in any case.
bool isUncategorisedSession(const models::AppSession& session);

// The rule for the user: the id of the user's rule for the same application and domain (letter case
// aside) without a title pattern when there is one, else a new one.
models::TrackingRule sessionRuleFor(const models::AppSession& session, const models::Category& category,
                                    const std::string& userId, const std::vector<models::TrackingRule>& storedRules);

// False, with nothing written, when nobody is signed in. The container must outlive the call.
Task<bool> mapSessionToCategory(ProviderContainer* container, models::AppSession session, models::Category category);

}  // namespace tovra
