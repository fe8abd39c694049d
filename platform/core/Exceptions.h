#pragma once
// The exception hierarchy every layer raises and catches. Each class knows its
// own name (shown by diagnostics and used by the application's error box
// where no message is given) and carries a Message.
#include <exception>
#include <string>

#include "platform/core/Messages.h"

class Exception : public std::exception {
 public:
  explicit Exception(std::string message = {}) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string m) { message_ = std::move(m); }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define FOLIAN_DECLARE_EXCEPTION(Name, Base)                                  \
  class Name : public Base {                                                  \
   public:                                                                    \
    using Base::Base;                                                         \
    const char* ClassName() const noexcept override { return #Name; }         \
  };

// Silent exception: ends the current operation without an error box.
class EAbort : public Exception {
 public:
  EAbort() : Exception(msg::OperationAborted) {}
  explicit EAbort(std::string m) : Exception(std::move(m)) {}
  const char* ClassName() const noexcept override { return "EAbort"; }
};

FOLIAN_DECLARE_EXCEPTION(EHeapException, Exception)
FOLIAN_DECLARE_EXCEPTION(EOutOfMemory, EHeapException)
FOLIAN_DECLARE_EXCEPTION(EInvalidPointer, EHeapException)
FOLIAN_DECLARE_EXCEPTION(EInOutError, Exception)
FOLIAN_DECLARE_EXCEPTION(EExternal, Exception)
FOLIAN_DECLARE_EXCEPTION(EIntError, EExternal)
FOLIAN_DECLARE_EXCEPTION(EDivByZero, EIntError)
FOLIAN_DECLARE_EXCEPTION(ERangeError, EIntError)
FOLIAN_DECLARE_EXCEPTION(EIntOverflow, EIntError)
FOLIAN_DECLARE_EXCEPTION(EMathError, EExternal)
FOLIAN_DECLARE_EXCEPTION(EInvalidOp, EMathError)
FOLIAN_DECLARE_EXCEPTION(EZeroDivide, EMathError)
FOLIAN_DECLARE_EXCEPTION(EOverflow, EMathError)
FOLIAN_DECLARE_EXCEPTION(EUnderflow, EMathError)
FOLIAN_DECLARE_EXCEPTION(EAccessViolation, EExternal)
FOLIAN_DECLARE_EXCEPTION(EConvertError, Exception)
FOLIAN_DECLARE_EXCEPTION(EVariantError, Exception)
FOLIAN_DECLARE_EXCEPTION(EAbstractError, Exception)
FOLIAN_DECLARE_EXCEPTION(EAssertionFailed, Exception)
FOLIAN_DECLARE_EXCEPTION(EInvalidCast, Exception)
FOLIAN_DECLARE_EXCEPTION(EOSError, Exception)
// A stream or file failure. Where the system gave a reason ("No space left
// on device", "Permission denied") it is kept apart as Reason as well, so
// that a layer above that words the failure its own way can still name it.
class EStreamError : public Exception {
 public:
  explicit EStreamError(std::string message = {}, std::string reason = {})
      : Exception(std::move(message)), reason_(std::move(reason)) {}
  const std::string& Reason() const noexcept { return reason_; }
  const char* ClassName() const noexcept override { return "EStreamError"; }

 private:
  std::string reason_;
};
FOLIAN_DECLARE_EXCEPTION(EFCreateError, EStreamError)
FOLIAN_DECLARE_EXCEPTION(EFOpenError, EStreamError)
FOLIAN_DECLARE_EXCEPTION(EFilerError, EStreamError)
FOLIAN_DECLARE_EXCEPTION(EReadError, EFilerError)
FOLIAN_DECLARE_EXCEPTION(EParserError, EReadError)
FOLIAN_DECLARE_EXCEPTION(EWriteError, EFilerError)
FOLIAN_DECLARE_EXCEPTION(EClassNotFound, EReadError)
FOLIAN_DECLARE_EXCEPTION(EMethodNotFound, EReadError)
FOLIAN_DECLARE_EXCEPTION(EInvalidImage, EReadError)
FOLIAN_DECLARE_EXCEPTION(EResNotFound, Exception)
FOLIAN_DECLARE_EXCEPTION(EListError, Exception)
FOLIAN_DECLARE_EXCEPTION(EStringListError, Exception)
FOLIAN_DECLARE_EXCEPTION(EBitsError, Exception)
FOLIAN_DECLARE_EXCEPTION(EComponentError, Exception)
FOLIAN_DECLARE_EXCEPTION(EOutOfResources, Exception)
FOLIAN_DECLARE_EXCEPTION(EInvalidOperation, Exception)
FOLIAN_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
FOLIAN_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
FOLIAN_DECLARE_EXCEPTION(EPrinter, Exception)
FOLIAN_DECLARE_EXCEPTION(EMenuError, Exception)
FOLIAN_DECLARE_EXCEPTION(EThread, Exception)

// aText followed by the system's reason for a failure, as its own sentence:
// "Stream write error. No space left on device", "Unable to open file: a.pdf.
// Permission denied". aText alone when no reason is known.
inline std::string MessageWithReason(const std::string& aText, const std::string& aReason) {
  if (aReason.empty()) return aText;
  const bool closed = !aText.empty() && aText.back() == '.';
  return aText + (closed ? " " : ". ") + aReason;
}
