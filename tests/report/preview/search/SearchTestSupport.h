#pragma once
// What the text-search tests share: a highlighter pair registered for the
// life of a test, and a check of an error's class and message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"

namespace searchtest {

// Registers a pair with the highlighter registry for the life of a test.
class THighlighterPair {
 public:
  THighlighterPair(TClass aCommandClass, TClass aHighlighterClass) : command_(aCommandClass), highlighter_(aHighlighterClass) {
    TppTextSearchDrawCommandHighlightRegistry::Register(command_, highlighter_);
  }
  ~THighlighterPair() { TppTextSearchDrawCommandHighlightRegistry::UnRegister(command_, highlighter_); }
  THighlighterPair(const THighlighterPair&) = delete;
  THighlighterPair& operator=(const THighlighterPair&) = delete;

 private:
  TClass command_;
  TClass highlighter_;
};

template <class E>
::testing::AssertionResult RaisesMessage(const std::function<void()>& aCall, const std::string& aMessage) {
  try {
    aCall();
  } catch (const E& e) {
    if (e.Message() == aMessage) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "message: " << e.Message();
  }
  return ::testing::AssertionFailure() << "no error";
}

}  // namespace searchtest
