#include "platform/rtti/StreamObjects.h"

#include <typeinfo>

// No creator: a stream is no persistent object that a component stream
// could make by its class name.
TClass TStreamObject::StaticClass() {
  static TMetaClass meta("TStream", TObject::StaticClass(), nullptr, nullptr, typeid(TStreamObject));
  return &meta;
}

TClass TMemoryStreamObject::StaticClass() {
  static TMetaClass meta("TMemoryStream", TStreamObject::StaticClass(), nullptr, nullptr,
                         typeid(TMemoryStreamObject));
  return &meta;
}
