/*
 * Holds the wording of errors as constants shared by the code that throws them. Texts with a %
 * specifier are templates for Format, which fills them from its arguments in order and throws an
 * EConvertError of its own when one is absent or of the wrong kind. The others can go into an
 * exception as they stand. Changing a specifier therefore means changing the callers too.
 */
#pragma once
// Message texts of the platform's exceptions. They are the texts users see in
// error boxes, so they stay exactly as written here.
namespace msg {
// StrToInt also reports overflow with this text: 2147483648 is well formed but beyond 32 bits.
inline constexpr const char* InvalidInteger = "'%s' is not a valid integer value";
// Shared by StrToFloat and StrToCurr, so an amount outside the currency range gives this text too.
inline constexpr const char* InvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* InvalidDate = "'%s' is not a valid date";
inline constexpr const char* InvalidTime = "'%s' is not a valid time";
inline constexpr const char* InvalidDateTime = "'%s' is not a valid date and time";
// Format builds this text by calling itself with one string argument. The text must stay valid for
// that call, or reporting the error would raise the same error again without end.
inline constexpr const char* InvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* ArgumentMissing = "No argument for format '%s'";
inline constexpr const char* DateEncodeError = "Invalid argument to date encode";
inline constexpr const char* TimeEncodeError = "Invalid argument to time encode";
inline constexpr const char* DivByZero = "Division by zero";
inline constexpr const char* RangeError = "Range check error";
inline constexpr const char* IntOverflow = "Integer overflow";
// Thrown unformatted, for example when Round or Trunc gets NaN or a value outside the 64-bit
// range.
inline constexpr const char* InvalidOp = "Invalid floating point operation";
inline constexpr const char* ZeroDivide = "Floating point division by zero";
inline constexpr const char* Overflow = "Floating point overflow";
inline constexpr const char* Underflow = "Floating point underflow";
inline constexpr const char* OutOfMemory = "Out of memory";
inline constexpr const char* AbstractError = "Abstract Error";
inline constexpr const char* OperationAborted = "Operation aborted";
inline constexpr const char* InvalidCast = "Invalid class typecast";
inline constexpr const char* VarTypeCastError = "Invalid variant type conversion";
inline constexpr const char* VarInvalidOp = "Invalid variant operation";
// The source type comes first, then the target type.
inline constexpr const char* VarOverflow = "Overflow while converting variant of type (%s) into type (%s)";
inline constexpr const char* VarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
// Format accepts only integer arguments for %d; an index of -1 ends the text with (-1).
inline constexpr const char* ListIndexError = "List index out of bounds (%d)";
inline constexpr const char* ListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* ListCountError = "List count out of bounds (%d)";
inline constexpr const char* DuplicateString = "String list does not allow duplicates";
inline constexpr const char* SortedListError = "Operation not allowed on sorted list";
// The $0 is literal text before the hexadecimal digits: 255 gives ($0FF). Format rejects a pointer
// argument for %x, so an address must be passed as an integer.
inline constexpr const char* DuplicateItem = "List does not allow duplicates ($0%x)";
inline constexpr const char* ReadError = "Stream read error";
inline constexpr const char* WriteError = "Stream write error";
// Needs two strings: the file name, then the sentence that follows the full stop.
inline constexpr const char* FCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* FOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* MemoryStreamError = "Out of memory while expanding memory stream";
inline constexpr const char* ResNotFound = "Resource %s not found";
inline constexpr const char* CantWriteResourceStreamError = "Can't write to a read-only resource stream";
inline constexpr const char* AssignError = "Cannot assign a %s to a %s";
inline constexpr const char* ThreadCreateError = "Thread creation error: %s";
inline constexpr const char* CriticalSectionNotOwned = "Critical section left by a thread that does not hold it";
inline constexpr const char* ThreadAlreadyStarted = "Cannot call Start on a running or finished thread";
inline constexpr const char* ThreadWaitForSelf = "A thread cannot wait for itself";
inline constexpr const char* ThreadWaitFreeOnTerminate = "Cannot call WaitFor on a FreeOnTerminate thread";
inline constexpr const char* CheckSynchronizeNotMain = "CheckSynchronize called from a thread that is not the main thread";
inline constexpr const char* FileSharingViolation =
    "The process cannot access the file because it is being used by another process";
}  // namespace msg
