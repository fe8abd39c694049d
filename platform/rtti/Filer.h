#pragma once
// Component streams: TWriter writes a component with its published
// properties, defined properties and children in the binary "TPF0" form;
// TReader reads them back, creating components through the class registry,
// binding event handler names to the root's published methods and resolving
// component references once everything is read. The text form
// ("object ... end") converts to and from the binary form (ObjectText.h).
//
// A stream is untrusted: every tag, length, count and nesting level is checked
// and a damaged stream raises EReadError; components a failed read created are
// freed again.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/io/Streams.h"

enum TValueType : Byte {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
  vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
  vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
  vaUTF8String = 20
};

// Object header flags.
enum TFilerFlag { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// Objects, lists and collections may nest at most this deep in a stream.
inline constexpr int MaxStreamNesting = 256;

class TFiler {
 public:
  explicit TFiler(TStream& stream) : stream_(stream) {}
  virtual ~TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  TStream& Stream() { return stream_; }
  TComponent* Root = nullptr;
  TComponent* LookupRoot = nullptr;
  // The object this one is compared with to decide what to write; there is no
  // visual inheritance here, so it stays nullptr.
  TPersistent* Ancestor = nullptr;
  bool IgnoreChildren = false;

  // A property stored by the object itself: the reader calls `read` when the
  // stream holds it; the writer calls `write` when `hasData`.
  virtual void DefineProperty(const std::string& name, const std::function<void(TReader&)>& read,
                              const std::function<void(TWriter&)>& write, bool hasData) = 0;
  // The same for a block of bytes (vaBinary).
  virtual void DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>& read,
                                    const std::function<void(TStream&)>& write, bool hasData) = 0;

 protected:
  TStream& stream_;
};

class TWriter : public TFiler {
 public:
  explicit TWriter(TStream& stream, int bufferSize = 1024);

  void WriteSignature();
  // Writes a whole component tree with `root` as the name space.
  void WriteRootComponent(TComponent* root);
  void WriteComponent(TComponent* component);
  // The header, properties and children of a component (its WriteState).
  void WriteData(TComponent* instance);
  void WriteProperties(TPersistent* instance);
  void WriteCollection(TCollection* collection);

  void WriteListBegin();
  void WriteListEnd();
  void WritePrefix(Byte flags, Integer childPos);
  void WriteStr(const std::string& s);  // a short string (at most 255 bytes)
  void WriteInteger(Int64 v);
  void WriteBoolean(bool v);
  void WriteChar(char c);
  void WriteFloat(Extended v);
  void WriteSingle(Single v);
  void WriteCurrency(Currency v);
  void WriteDate(TDateTime v);
  void WriteString(const std::string& s);
  void WriteIdent(const std::string& ident);
  void WriteSet(const TTypeInfo* setType, uint32_t bits);
  void WriteVariant(const Variant& v);
  void WriteBinary(const void* data, Int64 size);
  void WriteValue(TValueType v);

  void DefineProperty(const std::string& name, const std::function<void(TReader&)>& read,
                      const std::function<void(TWriter&)>& write, bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>& read,
                            const std::function<void(TStream&)>& write, bool hasData) override;

 private:
  void WriteBytes(const void* data, size_t n);
  void WriteLE(int bytes, uint64_t v);  // `bytes` bytes of v, little-endian
  void WritePropName(const std::string& name);
  void WriteProperty(TPersistent* instance, const TPropInfo& prop);
  std::string ComponentReference(TComponent* c) const;

  std::string propPath_;  // prefix of nested property names ("Font.")
};

class TReader : public TFiler {
 public:
  explicit TReader(TStream& stream, int bufferSize = 1024);
  ~TReader() override;

  // Events, each optional:
  // the name a component is about to get (the handler may change it);
  std::function<void(TReader&, TComponent*, std::string&)> OnSetName;
  // an event handler name: set `method`; leave `error` true to fail;
  std::function<void(TReader&, const std::string&, TMethod&, bool&)> OnFindMethod;
  // the name of a referenced component before it is looked up;
  std::function<void(TReader&, std::string&)> OnReferenceName;
  // an error while reading a property or an object: set `handled` to skip
  // it and go on.
  std::function<void(TReader&, const std::string&, bool&)> OnError;

  TComponent* Owner = nullptr;
  TComponent* Parent = nullptr;

  void ReadSignature();
  // Reads the stream's object into `root` (or a new component when nullptr),
  // then resolves references and calls Loaded on everything read.
  TComponent* ReadRootComponent(TComponent* root);
  // Reads one object into `component` (nullptr: create it through the class
  // registry with Owner as owner and Parent as parent component). An error in
  // it (an unknown class, a name in use ...) goes to OnError: when handled,
  // the object is skipped, what reading it created is freed, and the answer
  // is nullptr.
  TComponent* ReadComponent(TComponent* component);
  // Reads objects up to the list end as components of `owner` under `parent`.
  void ReadComponents(TComponent* owner, TComponent* parent,
                      const std::function<void(TComponent*)>& proc);
  // The properties and children of `instance` (its ReadState).
  void ReadData(TComponent* instance);
  void ReadCollection(TCollection* collection);

  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  void ReadPrefix(Byte& flags, Integer& childPos);
  std::string ReadStr();
  Integer ReadInteger();
  Int64 ReadInt64();
  bool ReadBoolean();
  char ReadChar();
  Extended ReadFloat();
  Single ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  std::string ReadString();
  std::string ReadIdent();
  uint32_t ReadSet(const TTypeInfo* setType);
  Variant ReadVariant();
  void SkipValue();

  // Reads the rest of the current property list into nothing and answers the
  // identifier stored for `propName` there (empty when none); the position
  // is restored. Components use it to look ahead at a property.
  std::string PeekIdentProperty(const std::string& propName);

  void DefineProperty(const std::string& name, const std::function<void(TReader&)>& read,
                      const std::function<void(TWriter&)>& write, bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>& read,
                            const std::function<void(TStream&)>& write, bool hasData) override;

  // Raises EReadError with `message` unless OnError handles it; answers
  // whether it was handled.
  bool Error(const std::string& message);
  // Skips an object (after its header when `skipHeader` is false) with its
  // properties and children.
  void SkipComponent(bool skipHeader);

 private:
  struct Fixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;
  };
  class Tracker;

  // Puts `message` to OnError; answers whether it was handled.
  bool AskOnError(const std::string& message);
  void ReadBytes(void* buffer, Int64 count);
  uint64_t ReadLE(int bytes);     // little-endian, zero-extended
  Int64 ReadLESigned(int bytes);  // little-endian, sign-extended
  Int64 Remaining();
  void CheckLength(Int64 n);
  void EnterNesting();
  void LeaveNesting() { --depth_; }
  void ReadProperty(TPersistent* instance, const std::string& context);
  void ReadPropValue(TPersistent* instance, const TPropInfo& prop, const std::string& context);
  Int64 ReadIntegerValue(TValueType t);
  std::string ReadStringValue(TValueType t);
  // Runs a whole read: fix-ups and Loaded at the end, freeing what it
  // created when it fails.
  void ReadTopLevel(const std::function<void()>& body);
  void ResolveFixups();
  TComponent* FindReference(const std::string& name) const;
  void FinishLoading(bool ok);

  std::string propName_;          // pending name for DefineProperty matching
  std::vector<Fixup> fixups_;
  std::vector<TComponent*> loaded_;
  std::unique_ptr<Tracker> created_;  // components this read created
  int depth_ = 0;
  bool declined_ = false;  // an error went unhandled: the read is ending
  int topLevel_ = 0;
};

// Writes `instance` with its children to `stream`: signature, object.
void WriteComponent(TStream& stream, TComponent* instance);
// Reads one object from `stream` into `instance` (nullptr: a new component).
TComponent* ReadComponent(TStream& stream, TComponent* instance = nullptr);
// Reads the compiled-in form resource `name` (text or binary form) into
// `instance`; false when there is no such resource.
bool ReadComponentRes(const std::string& name, TComponent* instance);
// Reads the resource named after the instance's class (TForm1 -> "TFORM1").
bool InitInheritedComponent(TComponent* instance);
