#pragma once
// Small helpers shared by the test programs.
#include <string>

// The message of the exception of type E that f raises, or a marker when f
// raises nothing.
template <typename E, typename F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<nothing raised>";
}
