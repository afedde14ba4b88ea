#include "app/providers/integrations/joined_fetches.h"

#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/task_import_exception.h"

namespace tovra {

std::string fetchFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const TaskImportException& e) {
    return e.toString();
  } catch (const CalendarIntegrationException& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace tovra
