#pragma once
// Streams that are objects of the class model. Code that is handed objects by
// class (the report's script bridge) takes a stream as it takes a string
// list: a TMemoryStreamObject is a memory stream and also an object of the
// class "TMemoryStream", a "TStream". Code that holds such an object reaches
// its bytes through Stream().
#include "platform/io/Streams.h"
#include "platform/rtti/Component.h"

// The class "TStream": an object that is a stream. Objects of it are made
// only as one of its stream kinds.
class TStreamObject : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  virtual TStream& Stream() = 0;
};

// The class "TMemoryStream".
class TMemoryStreamObject : public TStreamObject, public TMemoryStream {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TStream& Stream() override { return *this; }
};
