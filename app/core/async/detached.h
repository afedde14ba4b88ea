// A fire-and-forget coroutine type for the drivers in this folder: starts at once, frees itself at the end.
#pragma once

#include <coroutine>
#include <exception>

namespace tovra::detail {

struct Detached {
  struct promise_type {
    Detached get_return_object() const noexcept { return {}; }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    // Drivers catch everything themselves; reaching here is a bug in this folder.
    void unhandled_exception() const noexcept { std::terminate(); }
  };
};

}  // namespace tovra::detail
