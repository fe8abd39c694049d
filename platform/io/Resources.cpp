/*
 * Keeps a process-wide table that maps a name and type to a block of bytes, and exposes each block
 * as a read-only stream. Registration and look-up both upper-case the key and take the same mutex.
 * The stream constructor looks its entry up once, then serves reads and seeks through the memory
 * stream base class.
 */
#include "platform/io/Resources.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, TResourceData> entries;
};

// Created on first use, so registrations from static initialisers of any
// translation unit find it ready.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterResource(const char* name, const char* type, const unsigned char* data, std::size_t size) {
  if (name == nullptr || type == nullptr || (data == nullptr && size != 0)) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.entries[{UpperCase(name), UpperCase(type)}] = TResourceData{data, size};
}

const TResourceData* FindResource(const std::string& name, const std::string& type) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.entries.find({UpperCase(name), UpperCase(type)});
  // A map entry keeps its address when others are inserted, so the pointer remains usable after
  // the lock is released.
  return it == registry.entries.end() ? nullptr : &it->second;
}

TResourceStream::TResourceStream(const std::string& name, const std::string& type) {
  const TResourceData* resource = FindResource(name, type);
  if (resource == nullptr) throw EResNotFound(Format(msg::ResNotFound, {name}));
  // Pointer and size are taken here, so registering the name again does not redirect this stream.
  SetPointer(resource->Data, static_cast<Int64>(resource->Size));
}

Int64 TResourceStream::Write(const void*, Int64) {
  throw EStreamError(msg::CantWriteResourceStreamError);
}

void TResourceStream::SetSize(Int64) { throw EStreamError(msg::CantWriteResourceStreamError); }
