#pragma once
// Resources compiled into the program. The build turns each resource file
// into a byte array and registers it at static initialisation under its name
// (the file name without extension, upper-cased) and its type (the upper-cased
// extension). Look-ups ignore letter case.
#include <cstddef>
#include <string>

#include "platform/io/Streams.h"

// Registers (or replaces) a resource. The bytes must outlive the program's
// use of them (static data). Calls with a null name, type or data (with a
// non-zero size) are ignored.
void RegisterResource(const char* name, const char* type, const unsigned char* data, std::size_t size);

// The registered bytes of one resource.
struct TResourceData {
  const unsigned char* Data;
  std::size_t Size;
};

// The resource of that name and type, or nullptr when none is registered.
const TResourceData* FindResource(const std::string& name, const std::string& type);

// A read-only stream over a registered resource's bytes (not copied). An
// unknown resource raises EResNotFound "Resource %s not found"; writing or
// resizing raises EStreamError "Can't write to a read-only resource stream".
class TResourceStream : public TCustomMemoryStream {
 public:
  TResourceStream(const std::string& name, const std::string& type);
  Int64 Write(const void* buffer, Int64 count) override;
  void SetSize(Int64 size) override;
};
