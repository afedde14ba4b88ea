// errorText: what a caught failure says, for logs and messages — the what() of a std::exception, else
// "unknown error".
#pragma once

#include <exception>
#include <string>

namespace tovra {

std::string errorText(const std::exception_ptr& failure);

}  // namespace tovra
