#pragma once
// Small helpers shared by the test programs.
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "tests/TestData.h"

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

// While it lives, no file of the process may grow past aBytes: a write past
// the limit fails ("File too large"), as a write to a full disk fails, where
// it would otherwise end the process. A target that fails midway, with no
// disk of its own needed.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t aBytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = aBytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TFileSizeLimit() {
    if (oldHandler_ == SIG_ERR) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  // Whether the limit holds (a test asserts it before it writes).
  bool Set() const { return set_; }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_ERR;
  bool set_ = false;
};

// ---- component streams ----------------------------------------------------------------------

// The binary form of `root` with the components it owns.
inline std::string BinaryOf(TComponent* root) {
  TStringStream s;
  WriteComponent(s, root);
  return s.GetDataString();
}

// The binary form of `component` as its owner writes it: the signature and
// the object, names and references relative to the owner.
inline std::string BinaryInOwner(TComponent* component) {
  TStringStream s;
  TWriter writer(s);
  writer.Root = component->Owner();
  writer.WriteSignature();
  writer.WriteComponent(component);
  return s.GetDataString();
}

// Reads the binary form `binary` into `root` (nullptr: a component of the
// stream's class is made) and answers the component read.
inline TComponent* ReadBinary(const std::string& binary, TComponent* root) {
  TStringStream s(binary);
  return ReadComponent(s, root);
}

// The text form of `binary` as the converter writes it, lines ending in "\r\n".
inline std::string BinaryToCrLfText(const std::string& binary) {
  TStringStream in(binary), out;
  ObjectBinaryToText(in, out);
  return out.GetDataString();
}

// The text form of `binary` with lines ending in "\n" alone.
inline std::string BinaryToText(const std::string& binary) {
  std::string text = BinaryToCrLfText(binary);
  std::erase(text, '\r');
  return text;
}

// The binary form of the text form `text`.
inline std::string TextToBinary(const std::string& text) {
  TStringStream in(text), out;
  ObjectTextToBinary(in, out);
  return out.GetDataString();
}

// The bytes of a file under the tests' data folder ("generation/a.txt");
// empty when it cannot be read.
inline std::string TestDataText(const std::string& aRelativePath) {
  std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/" + aRelativePath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
