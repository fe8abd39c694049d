#pragma once
// Scope guards: cleanup that runs when a scope ends, by return or by an
// exception, so that state put aside, a count raised or a lock taken is
// always given back, whatever a handler called in between does.
#include <exception>
#include <utility>

// Runs `fn` when the guard goes out of scope. After a normal exit an
// exception from `fn` passes on; while another exception is already on its
// way out, one from `fn` is dropped (two at once would end the program).
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F fn) : fn_(std::move(fn)), uncaught_(std::uncaught_exceptions()) {}
  ~ScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == uncaught_) {
      fn_();
      return;
    }
    try {
      fn_();
    } catch (...) {
    }
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F fn_;
  int uncaught_;
};

// Gives `var` back the value it has now when the scope ends:
//   const auto restore = RestoreOnExit(path);
template <class T>
[[nodiscard]] auto RestoreOnExit(T& var) {
  return ScopeExit([&var, saved = var]() mutable { var = std::move(saved); });
}
