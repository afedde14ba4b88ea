#include "app/providers/analytics/app_analytics.h"

#include <utility>

namespace tovra {

Task<void> AppAnalytics::startClient(std::string apiKey, std::string host, std::string installId) const {
  if (onStartClient) co_await onStartClient(std::move(apiKey), std::move(host), std::move(installId));
}

Task<void> AppAnalytics::setUserContext(std::optional<std::string> language, std::optional<std::string> platformOs) const {
  if (onSetUserContext) co_await onSetUserContext(std::move(language), std::move(platformOs));
}

Task<void> AppAnalytics::flush() const {
  if (onFlush) co_await onFlush();
}

}  // namespace tovra
