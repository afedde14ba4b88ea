// What a failed connect of a pasted credential says, told apart by the failure's type: a service that
// could not be reached, a sign-in this build carries no registration for, else the member's own text
// (a refused credential, or no cause known).
#pragma once

#include <exception>
#include <string>

namespace tovra {

std::string connectFailureText(const std::exception_ptr& cause, const std::string& service,
                               const std::string& fallback);

}  // namespace tovra
