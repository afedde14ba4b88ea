#include "app/views/integrations/connect_failure_text.h"

#include <optional>

#include "app/core/async/capture_failure.h"
#include "app/core/http/http_client.h"
#include "app/i18n/locale_settings.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {

namespace {

// No answer at all: the import services wrap the transport's failure as offline; a sign-in's code
// exchange lets it through as it is.
bool unreachable(const std::exception_ptr& cause) {
  if (const std::optional<TaskImportException> import = failureAs<TaskImportException>(cause))
    return import->type() == TaskImportErrorType::offline;
  if (const std::optional<HttpTransportError> transport = failureAs<HttpTransportError>(cause))
    return transport->kind() == HttpTransportError::Kind::connection ||
           transport->kind() == HttpTransportError::Kind::timeout;
  return false;
}

}  // namespace

std::string connectFailureText(const std::exception_ptr& cause, const std::string& service,
                               const std::string& fallback) {
  if (unreachable(cause)) return t().integrations.connect_unreachable({.service = service});
  return signInFailureText(cause, fallback);
}

}  // namespace tovra
