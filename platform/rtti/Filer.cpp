/*
 * Saves a tree of components to a tagged binary stream and builds or fills such a tree from it.
 * The writer puts down a signature and then, per component, class name, name, a property list and
 * a child list, the two lists closed by vaNull; the reader consumes them in the same order.
 * References between components travel as names, so the reader queues them and sets them once the
 * whole tree exists. A top-level read shares its bookkeeping with nested reads: the components
 * created, those still loading and the open references. It then either runs Loaded on what it read
 * or frees what it created.
 */
#include "platform/rtti/Filer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/core/ByteOrder.h"
#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/rtti/ObjectText.h"
#include "platform/io/Resources.h"
#include "platform/core/TextCodec.h"

namespace {

// A fault in the stream's structure: no handler may skip it, since the rest
// of the stream cannot be trusted to line up.
class EStreamFormat : public EReadError {
 public:
  using EReadError::EReadError;
};

[[noreturn]] void InvalidStream() { throw EStreamFormat(msg::InvalidStreamFormat); }
[[noreturn]] void Truncated() { throw EStreamFormat(msg::ReadError); }

// An error in one property's value: the value can be skipped.
class EPropValue : public EReadError {
 public:
  using EReadError::EReadError;
};

[[noreturn]] void InvalidValue() { throw EPropValue(msg::InvalidPropertyValue); }

// The cast matters where char is signed, since bytes from 0x80 up would otherwise compare as
// negative and pass. An empty string counts as ASCII, so WriteString gives it the short form with
// length 0.
bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// ---- TWriter -------------------------------------------------------------------------------

TWriter::TWriter(TStream& stream, int /*bufferSize*/) : TFiler(stream) {}

void TWriter::WriteBytes(const void* data, size_t n) { stream_.WriteBuffer(data, static_cast<Int64>(n)); }

void TWriter::WriteValue(TValueType v) {
  const Byte b = v;
  WriteBytes(&b, 1);
}

void TWriter::WriteSignature() { WriteBytes("TPF0", 4); }

void TWriter::WriteListBegin() { WriteValue(vaList); }
// The end mark is the same tag that stands for a Null value, so the two are told apart by position
// only. In a property list, the byte EndOfList compares with vaNull is the length byte of the next
// property name.
void TWriter::WriteListEnd() { WriteValue(vaNull); }

// No flags means no byte at all; ReadPrefix recognises a prefix by its high four bits. Flags of 2,
// for example, give 0xF2. The child position follows only when ffChildPos is set, and the reader
// expects it under exactly that condition.
void TWriter::WritePrefix(Byte flags, Integer childPos) {
  if (flags == 0) return;
  const Byte prefix = static_cast<Byte>(0xF0 | (flags & 0x0F));
  WriteBytes(&prefix, 1);
  if (flags & ffChildPos) WriteInteger(childPos);
}

// The length takes one byte, so 255 bytes is the limit. A longer name raises before anything of it
// is written, with its first 64 bytes in the message. For properties the limit applies to the
// whole dotted path, not to its last part.
void TWriter::WriteStr(const std::string& s) {
  if (s.size() > 255) throw EWriteError(Format(msg::NameTooLongForStream, {s.substr(0, 64)}));
  const Byte n = static_cast<Byte>(s.size());
  WriteBytes(&n, 1);
  WriteBytes(s.data(), s.size());
}

// The buffer holds eight bytes, so `bytes` must not exceed 8. Narrower widths keep the low-order
// part of `v`.
void TWriter::WriteLE(int bytes, uint64_t v) {
  Byte b[8];
  StoreLE(b, bytes, v);
  WriteBytes(b, static_cast<size_t>(bytes));
}

void TWriter::WriteInteger(Int64 v) {
  // The narrowest tag that holds the value; the bytes are its two's complement.
  const auto u = static_cast<uint64_t>(v);
  // For example, -1 becomes vaInt8 with byte FF, while 200 is above 127 and becomes vaInt16 with
  // bytes C8 00. The reader sign-extends from the width of the tag, so the ranges here must stay
  // the signed ones.
  if (v >= -128 && v <= 127) {
    WriteValue(vaInt8);
    WriteLE(1, u);
  } else if (v >= -32768 && v <= 32767) {
    WriteValue(vaInt16);
    WriteLE(2, u);
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    WriteValue(vaInt32);
    WriteLE(4, u);
  } else {
    WriteValue(vaInt64);
    WriteLE(8, u);
  }
}

void TWriter::WriteBoolean(bool v) { WriteValue(v ? vaTrue : vaFalse); }

void TWriter::WriteChar(char c) {
  // A character property holds one byte, taken as Latin-1: the same code
  // point in the text form, and the same byte when read back.
  std::string text;
  // The byte 0xE9 becomes the two bytes C3 A9, which WriteString tags as UTF-8. ReadChar decodes
  // them to code point 0xE9 and so gets the same byte back.
  AppendUtf8(text, static_cast<unsigned char>(c));
  WriteString(text);
}

void TWriter::WriteFloat(Extended v) {
  WriteValue(vaExtended);
  Byte b[10];
  StoreLEExtended80(b, v);
  WriteBytes(b, 10);
}

void TWriter::WriteSingle(Single v) {
  WriteValue(vaSingle);
  WriteLE(4, std::bit_cast<uint32_t>(v));
}

// Writes the scaled 64-bit integer itself, which ReadCurrency takes back without passing through
// floating point, so no rounding occurs on the way.
void TWriter::WriteCurrency(Currency v) {
  WriteValue(vaCurrency);
  WriteLE(8, static_cast<uint64_t>(v.Value));
}

void TWriter::WriteDate(TDateTime v) {
  WriteValue(vaDate);
  WriteLE(8, std::bit_cast<uint64_t>(v));
}

// The reader converts vaString and vaLString from code page 1252, so those tags may carry ASCII
// only, where both encodings agree. Other text is tagged as UTF-8 even when short. An ASCII string
// of 300 bytes gets vaLString and the four length bytes 2C 01 00 00.
void TWriter::WriteString(const std::string& s) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  if (!IsAscii(s)) {
    WriteValue(vaUTF8String);
    WriteLE(4, n);
  } else if (s.size() <= 255) {
    WriteValue(vaString);
    WriteLE(1, n);
  } else {
    WriteValue(vaLString);
    WriteLE(4, n);
  }
  WriteBytes(s.data(), s.size());
}

// These four words have tags of their own and match in either case. ReadIdent returns them in one
// fixed spelling, so "TRUE" written here comes back as "True".
void TWriter::WriteIdent(const std::string& ident) {
  if (SameText(ident, "False")) WriteValue(vaFalse);
  else if (SameText(ident, "True")) WriteValue(vaTrue);
  else if (SameText(ident, "Null")) WriteValue(vaNull);
  else if (SameText(ident, "nil")) WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

// Elements go out by name in ascending bit order, and an empty string closes the set. Bits of 5
// (binary 101) write the names of elements 0 and 2. Storing names keeps the stream independent of
// the ordinal values of the enumeration.
void TWriter::WriteSet(const TTypeInfo* setType, uint32_t bits) {
  WriteValue(vaSet);
  for (int i = 0; i < 32; ++i)
    if (bits & (1u << i)) WriteStr(GetEnumName(setType ? setType->CompType : nullptr, i));
  WriteStr("");
}

void TWriter::WriteBinary(const void* data, Int64 size) {
  WriteValue(vaBinary);
  WriteLE(4, static_cast<uint32_t>(size));
  WriteBytes(data, static_cast<size_t>(size));
}

// An empty variant and a Null one get different tags, so ReadVariant can tell them apart again. A
// double travels in the ten-byte format and is narrowed back on reading. Types without a case of
// their own are written as integers.
void TWriter::WriteVariant(const Variant& v) {
  switch (VarType(v)) {
    case varEmpty: WriteValue(vaNil); break;
    case varNull: WriteValue(vaNull); break;
    case varBoolean: WriteBoolean(v.AsBoolean()); break;
    case varSingle: WriteSingle(v.AsSingle()); break;
    case varDouble: WriteFloat(v.AsDouble()); break;
    case varCurrency: WriteCurrency(v.AsCurrency()); break;
    case varDate: WriteDate(v.AsDateTime()); break;
    case varOleStr: case varString: WriteString(v.AsString()); break;
    default: WriteInteger(v.AsInt64()); break;
  }
}

// Inside a sub-object propPath_ holds the way to it, so with "Font." in the path the property Size
// is written as "Font.Size".
void TWriter::WritePropName(const std::string& name) { WriteStr(propPath_ + name); }

// Names a component so that FindReference can find it again. What the lookup root owns goes by its
// bare name, the root itself as "Owner", and a component with another named owner as
// "Frame1.Edit1". An empty result means that it cannot be named, and WriteProperty then leaves the
// property out.
std::string TWriter::ComponentReference(TComponent* c) const {
  if (c->Owner() == LookupRoot) return c->GetName();
  if (c == LookupRoot) return "Owner";
  if (c->Owner() && !c->Owner()->GetName().empty() && !c->GetName().empty())
    return c->Owner()->GetName() + "." + c->GetName();
  return c->GetName();
}

// Writes a name and a value, or nothing at all when the value is one that streams omit: the
// declared default of an ordinal, a zero float, an empty string, an empty variant or an empty
// collection. The reader doesn't touch an omitted property, so the object keeps what its
// constructor set.
void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& prop) {
  const TTypeInfo* type = prop.PropType;
  // A read-only object property can still be streamed, because its contents are written and later
  // read in place without a setter.
  if (prop.ReadOnly && type->Kind != tkClass) return;
  switch (type->Kind) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkInt64: {
      const Int64 v = prop.GetOrd(instance);
      // Default counts for ordinal kinds only. With Default(10) a value of 10 is omitted and 0 is
      // written; with NoDefault every value is written, zero included.
      if (prop.Default != NoDefault && v == prop.Default) return;
      WritePropName(prop.Name);
      std::string ident;
      // Boolean shares its kind with other enumerations and is recognised by the address of its
      // type info, so it has to be tested first. An integer goes out by name where its type knows
      // one for the value, otherwise as a number.
      if (type->Kind == tkEnumeration && type == BooleanTypeInfo()) WriteBoolean(v != 0);
      else if (type->Kind == tkEnumeration) WriteIdent(GetEnumName(type, static_cast<Integer>(v)));
      else if (type->Kind == tkSet) WriteSet(type, static_cast<uint32_t>(v));
      else if (type->Kind == tkChar) WriteChar(static_cast<char>(v));
      else if (IntToIdent(type, static_cast<Integer>(v), ident)) WriteIdent(ident);
      else WriteInteger(v);
      return;
    }
    case tkFloat: {
      const Extended v = prop.GetFloat(instance);
      if (v == 0) return;
      WritePropName(prop.Name);
      if (type->FloatType == ftSingle) WriteSingle(static_cast<Single>(v));
      else if (type->FloatType == ftCurr) WriteCurrency(Currency::FromExtended(v));
      else if (type == DateTimeTypeInfo()) WriteDate(static_cast<double>(v));
      else WriteFloat(v);
      return;
    }
    case tkString: {
      const std::string v = prop.GetStr(instance);
      if (v.empty()) return;
      WritePropName(prop.Name);
      WriteString(v);
      return;
    }
    case tkVariant: {
      const Variant v = prop.GetVar(instance);
      if (VarIsEmpty(v)) return;
      WritePropName(prop.Name);
      WriteVariant(v);
      return;
    }
    case tkMethod: {
      const TMethod m = prop.GetMethod(instance);
      // Only handlers that are published methods of the root have a name
      // the reader can bind again.
      if (!m.Code || (m.Data != LookupRoot && m.Data != Root)) return;
      WritePropName(prop.Name);
      WriteIdent(m.Code->Name);
      return;
    }
    case tkClass: {
      TObject* obj = prop.GetObj(instance);
      if (!obj) return;
      // Components and collections are persistent objects too, so the TPersistent branch must come
      // last. A component is stored as a reference, a collection as its items, and another
      // persistent object as dotted properties in the list of the object that holds it.
      if (auto* c = dynamic_cast<TComponent*>(obj)) {
        const std::string ref = ComponentReference(c);
        if (ref.empty() || prop.ReadOnly) return;
        WritePropName(prop.Name);
        WriteIdent(ref);
      } else if (auto* coll = dynamic_cast<TCollection*>(obj)) {
        if (coll->Count() == 0) return;
        WritePropName(prop.Name);
        WriteCollection(coll);
      } else if (auto* p = dynamic_cast<TPersistent*>(obj)) {
        // The path is restored on leaving, also through an exception, so later properties of the
        // outer object don't inherit the prefix. Deeper objects extend it, for example from "A."
        // to "A.B.".
        const auto restorePath = RestoreOnExit(propPath_);
        propPath_ += prop.Name + ".";
        WriteProperties(p);
      }
      return;
    }
    default:
      return;
  }
}

// Writes no end mark, because a sub-object shares the list of its holder; whoever opened the list
// closes it. DefineProperties comes last and calls back into DefineProperty and
// DefineBinaryProperty of this writer.
void TWriter::WriteProperties(TPersistent* instance) {
  for (const TPropInfo* p : instance->ClassType()->Properties())
    if (p->IsStored(instance)) WriteProperty(instance, *p);
  instance->DefineProperties(*this);
}

void TWriter::WriteCollection(TCollection* collection) {
  WriteValue(vaCollection);
  {
    // The reader reads item properties with the item itself as the starting object, so the path to
    // the collection must not be part of their names.
    const auto restorePath = RestoreOnExit(propPath_);
    propPath_.clear();
    for (Integer i = 0; i < collection->Count(); ++i) {
      WriteListBegin();
      WriteProperties(collection->GetItem(i));
      WriteListEnd();
    }
  }
  WriteListEnd();
}

// Lays out one component: optional prefix, class name, name, properties, end mark, children, end
// mark. The second end mark is written even with IgnoreChildren, since ReadData and SkipComponent
// read two lists for each component.
void TWriter::WriteData(TComponent* instance) {
  // An inline component owns its children: without the flag they would read
  // back as components of the root.
  if (instance->ComponentState().Contains(csInline)) WritePrefix(ffInline, 0);
  WriteStr(instance->ClassName());
  WriteStr(instance->GetName());
  WriteProperties(instance);
  WriteListEnd();
  if (!IgnoreChildren) {
    instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, Root);
  }
  WriteListEnd();
}

void TWriter::WriteComponent(TComponent* component) {
  // References are named relative to the root unless a caller chose otherwise.
  if (!LookupRoot) LookupRoot = Root;
  // The component is marked as writing only while its state goes out; the scope guard clears the
  // mark when WriteState raises as well.
  component->SetWritingState(true);
  const ScopeExit endWriting([component] { component->SetWritingState(false); });
  component->WriteState(*this);
}

void TWriter::WriteRootComponent(TComponent* root) {
  Root = root;
  LookupRoot = root;
  WriteSignature();
  WriteComponent(root);
}

// This is the writing half of the pair that DefineProperties calls. Without data not even the name
// is written, and when there is data the callback has to write exactly one value, because the
// reader skips one value per name.
void TWriter::DefineProperty(const std::string& name, const std::function<void(TReader&)>&,
                             const std::function<void(TWriter&)>& write, bool hasData) {
  if (!hasData || !write) return;
  WritePropName(name);
  write(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>&,
                                   const std::function<void(TStream&)>& write, bool hasData) {
  if (!hasData || !write) return;
  // The size precedes the bytes in the stream, so the data is collected in memory first. A
  // callback that raises, or data too large for the signed 32-bit length, thus fails before the
  // property name is written.
  TMemoryStream data;
  write(data);
  if (data.GetSize() > INT32_MAX) throw EWriteError(msg::WriteError);
  WritePropName(name);
  WriteBinary(data.GetMemory(), data.GetSize());
}

// ---- TReader ---------------------------------------------------------------------------------

// Follows the components a read creates, so that a failed read can free the
// ones still alive, newest first. Each gets a sequence number: a mark taken
// before reading one component lets a skipped component free just what it
// created.
class TReader::Tracker : public TComponent {
 public:
  Tracker() : TComponent(nullptr) {}
  ~Tracker() override {
    // Forget the components without telling them: they are no longer ours.
    for (const auto& e : list_) RemoveFreeNotification(e.second);
  }
  uint64_t Mark() const { return next_; }
  // Numbers only grow and entries are appended, so the list stays sorted by number, which
  // FreeSince relies on to stop at the first older entry.
  void Add(TComponent* c) {
    list_.emplace_back(next_++, c);
    FreeNotification(c);
  }
  // The components created since `mark` and still alive.
  std::vector<TComponent*> Since(uint64_t mark) const {
    std::vector<TComponent*> r;
    for (const auto& e : list_)
      if (e.first >= mark) r.push_back(e.second);
    return r;
  }
  // With components 5, 6 and 7 alive and a mark of 6, frees 7 and then 6. Freeing one may take
  // others with it, and their notifications shorten the list, so the loop looks at the last entry
  // afresh each time. An entry is unregistered before it is freed, so its pointer isn't blanked in
  // the loaded list; the caller must drop it from there first.
  void FreeSince(uint64_t mark) {
    while (!list_.empty() && list_.back().first >= mark) {
      TComponent* c = list_.back().second;
      list_.pop_back();
      RemoveFreeNotification(c);
      c->Free();
    }
  }
  void FreeAll() { FreeSince(0); }
  bool Contains(const TComponent* c) const {
    return std::any_of(list_.begin(), list_.end(), [c](const auto& e) { return e.second == c; });
  }
  // The list of read components that must forget a component freed while
  // the read goes on (a parent may free a child it is handed).
  void SetLoadedList(std::vector<TComponent*>* aList) { loadedList_ = aList; }
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove) {
      list_.erase(std::remove_if(list_.begin(), list_.end(), [c](const auto& e) { return e.second == c; }),
                  list_.end());
      // Blanked rather than erased: the finishing step may be walking it.
      if (loadedList_) std::replace(loadedList_->begin(), loadedList_->end(), c, static_cast<TComponent*>(nullptr));
    }
    TComponent::Notification(c, op);
  }

 private:
  std::vector<TComponent*>* loadedList_ = nullptr;
  std::vector<std::pair<uint64_t, TComponent*>> list_;
  uint64_t next_ = 0;
};

TReader::TReader(TStream& stream, int /*bufferSize*/) : TFiler(stream) {}

TReader::~TReader() = default;

Int64 TReader::Remaining() {
  const Int64 size = stream_.GetSize();
  const Int64 pos = stream_.GetPosition();
  return size > pos ? size - pos : 0;
}

// Called before memory is allocated for a length taken from the stream, so a damaged length ends
// in a read error and not in a huge allocation.
void TReader::CheckLength(Int64 n) {
  if (n < 0 || n > Remaining()) Truncated();
}

// A count of zero reads nothing and succeeds, which empty strings depend on. Fewer bytes than
// asked for is a structural fault that ends the read.
void TReader::ReadBytes(void* buffer, Int64 count) {
  if (count <= 0) return;
  if (stream_.Read(buffer, count) != count) Truncated();
}

// The count is taken back before raising, because callers set up their matching LeaveNesting only
// after this returns.
void TReader::EnterNesting() {
  if (++depth_ > MaxStreamNesting) {
    --depth_;
    throw EStreamFormat(msg::NestingTooDeep);
  }
}

void TReader::ReadSignature() {
  char sig[4];
  if (stream_.Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0) InvalidStream();
}

TValueType TReader::ReadValue() {
  Byte b;
  ReadBytes(&b, 1);
  if (b > vaUTF8String) InvalidStream();
  return static_cast<TValueType>(b);
}

// Looks at one byte and steps back, so the stream has to be seekable. At the end of the data
// ReadBytes raises, which also ends the EndOfList loops on a truncated stream.
TValueType TReader::NextValue() {
  // The raw byte: a list of root components ends with vaNull but continues
  // with a signature, so the byte need not be a valid tag here.
  Byte b;
  ReadBytes(&b, 1);
  stream_.Seek(-1, soCurrent);
  return static_cast<TValueType>(b);
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() {
  if (ReadValue() != vaList) InvalidStream();
}

void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) InvalidStream();
}

// A byte such as 0xF2 is a prefix with flags 2. A byte such as 0x07 is the length of the class
// name that follows ("TButton"), so the position is moved back for ReadStr. The child position
// must be an integer of at most 32 bits.
void TReader::ReadPrefix(Byte& flags, Integer& childPos) {
  flags = 0;
  childPos = 0;
  Byte b;
  ReadBytes(&b, 1);
  if ((b & 0xF0) == 0xF0) {
    flags = b & 0x0F;
    if (flags & ffChildPos) {
      const TValueType t = ReadValue();
      if (t != vaInt8 && t != vaInt16 && t != vaInt32) InvalidStream();
      childPos = static_cast<Integer>(ReadIntegerValue(t));
    }
  } else {
    stream_.Seek(-1, soCurrent);
  }
}

std::string TReader::ReadStr() {
  Byte n;
  ReadBytes(&n, 1);
  std::string s(n, '\0');
  ReadBytes(s.data(), n);
  return s;
}

uint64_t TReader::ReadLE(int bytes) {
  Byte b[8];
  ReadBytes(b, bytes);
  return LoadLE(b, bytes);
}

Int64 TReader::ReadLESigned(int bytes) {
  Byte b[8];
  ReadBytes(b, bytes);
  return LoadLESigned(b, bytes);
}

// A tag of another type raises a value error and not a stream error, so the error event may choose
// to skip the property.
Int64 TReader::ReadIntegerValue(TValueType t) {
  switch (t) {
    case vaInt8: return ReadLESigned(1);
    case vaInt16: return ReadLESigned(2);
    case vaInt32: return ReadLESigned(4);
    case vaInt64: return ReadLESigned(8);
    default: InvalidValue();
  }
}

Integer TReader::ReadInteger() {
  const Int64 v = ReadIntegerValue(ReadValue());
  if (v < INT32_MIN || v > INT32_MAX) InvalidValue();
  return static_cast<Integer>(v);
}

Int64 TReader::ReadInt64() { return ReadIntegerValue(ReadValue()); }

bool TReader::ReadBoolean() {
  const TValueType t = ReadValue();
  if (t == vaTrue) return true;
  if (t == vaFalse) return false;
  InvalidValue();
}

// Accepts exactly one code point up to 0xFF. An empty string is given 0xFFFD so that it fails the
// same test, and leftover bytes after the first code point fail it too.
char TReader::ReadChar() {
  const std::string s = ReadString();
  size_t i = 0;
  const char32_t cp = s.empty() ? 0xFFFD : NextCodePoint(s, i);
  if (i != s.size() || cp > 0xFF) InvalidValue();
  return static_cast<char>(cp);
}

// Accepts every numeric tag, so a float property can be read from a stream that holds a whole
// number or a currency amount.
Extended TReader::ReadFloat() {
  const TValueType t = ReadValue();
  switch (t) {
    case vaExtended: {
      Byte b[10];
      ReadBytes(b, 10);
      return LoadLEExtended80(b);
    }
    case vaSingle: return std::bit_cast<Single>(static_cast<uint32_t>(ReadLE(4)));
    case vaDate: return std::bit_cast<double>(ReadLE(8));
    case vaCurrency: return Currency::FromScaled(ReadLESigned(8)).ToExtended();
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: return static_cast<Extended>(ReadIntegerValue(t));
    default: InvalidValue();
  }
}

Single TReader::ReadSingle() {
  const Extended v = ReadFloat();
  // A finite value beyond the Single range is refused, since the conversion could not represent
  // it. Infinities and NaN pass, as Single has them as well.
  if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38L) InvalidValue();
  return static_cast<Single>(v);
}

// A currency tag is read as its scaled integer and stays exact. Other numbers pass through
// floating point and must lie below the largest amount, which is the highest signed 64-bit integer
// divided by 10000.
Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    return Currency::FromScaled(ReadLESigned(8));
  }
  const Extended v = ReadFloat();
  if (!std::isfinite(v) || std::fabs(v) >= 922337203685477.5807L) InvalidValue();
  return Currency::FromExtended(v);
}

TDateTime TReader::ReadDate() { return static_cast<TDateTime>(ReadFloat()); }

// Expects the tag to be consumed already and returns UTF-8 whatever the stored encoding. The
// length of the short form is one byte, that of the others a signed 32-bit number.
std::string TReader::ReadStringValue(TValueType t) {
  switch (t) {
    case vaString: {
      Byte n;
      ReadBytes(&n, 1);
      std::string s(n, '\0');
      ReadBytes(s.data(), n);
      return Cp1252ToUtf8(s);
    }
    case vaLString: case vaUTF8String: {
      const Int64 n = ReadLESigned(4);
      CheckLength(n);
      std::string s(static_cast<size_t>(n), '\0');
      ReadBytes(s.data(), n);
      return t == vaLString ? Cp1252ToUtf8(s) : SanitizeUtf8(s);
    }
    case vaWString: {
      const Int64 n = ReadLESigned(4);
      // The count is in 16-bit units, so 3 units take 6 bytes. It is bounded before being doubled,
      // and the doubled length is then checked against what remains.
      if (n < 0 || n > INT32_MAX / 2) Truncated();
      CheckLength(n * 2);
      std::string bytes(static_cast<size_t>(n) * 2, '\0');
      ReadBytes(bytes.data(), n * 2);
      std::u16string w(static_cast<size_t>(n), u'\0');
      for (size_t k = 0; k < w.size(); ++k) w[k] = static_cast<char16_t>(LoadLE16(bytes.data() + 2 * k));
      return Utf16ToUtf8(w);
    }
    default: InvalidValue();
  }
}

std::string TReader::ReadString() { return ReadStringValue(ReadValue()); }

std::string TReader::ReadIdent() {
  switch (const TValueType t = ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: (void)t; InvalidValue();
  }
}

// An unknown name is only noted at first, and reading goes on to the empty string that closes the
// set. The limit of 32 keeps the shift within the width of the result.
uint32_t TReader::ReadSet(const TTypeInfo* setType) {
  if (ReadValue() != vaSet) InvalidValue();
  uint32_t bits = 0;
  bool bad = false;
  for (;;) {
    const std::string name = ReadStr();
    if (name.empty()) break;
    const Integer v = GetEnumValue(setType ? setType->CompType : nullptr, name);
    if (v < 0 || v >= 32) bad = true;
    else bits |= 1u << v;
  }
  if (bad) InvalidValue();
  return bits;
}

// Only peeks at the tag, because the typed readers consume it themselves. The nil and Null cases
// have no such reader and must take the tag off the stream here.
Variant TReader::ReadVariant() {
  switch (const TValueType t = NextValue()) {
    case vaNil: ReadValue(); return Unassigned();
    case vaNull: ReadValue(); return Null();
    case vaInt8: case vaInt16: case vaInt32: return Variant(ReadInteger());
    case vaInt64: return Variant(ReadInt64());
    case vaExtended: return Variant(static_cast<double>(ReadFloat()));
    case vaSingle: return Variant(ReadSingle());
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return VarFromDateTime(ReadDate());
    case vaString: case vaLString: case vaUTF8String: case vaWString: return Variant(ReadString());
    case vaFalse: case vaTrue: return Variant(ReadBoolean());
    default: (void)t; InvalidValue();
  }
}

// Steps over one value by its tag alone, so it also works where the property or class is unknown.
// Each layout here has to match what the writer produces, otherwise the next property name would
// be read from the wrong place.
void TReader::SkipValue() {
  // The length is checked first because a seek, unlike a read, doesn't report missing bytes.
  auto skip = [this](Int64 n) {
    CheckLength(n);
    stream_.Seek(n, soCurrent);
  };
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList: {
      EnterNesting();
      const ScopeExit leave([this] { LeaveNesting(); });
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    }
    case vaInt8: skip(1); return;
    case vaInt16: skip(2); return;
    case vaInt32: case vaSingle: skip(4); return;
    case vaInt64: case vaCurrency: case vaDate: skip(8); return;
    case vaExtended: skip(10); return;
    case vaString: case vaIdent: { Byte n; ReadBytes(&n, 1); skip(n); return; }
    case vaLString: case vaUTF8String: case vaBinary: skip(ReadLESigned(4)); return;
    case vaWString: {
      const Int64 n = ReadLESigned(4);
      if (n < 0) Truncated();
      skip(n * 2);
      return;
    }
    case vaSet:
      while (!ReadStr().empty()) {}
      return;
    case vaCollection: {
      EnterNesting();
      const ScopeExit leave([this] { LeaveNesting(); });
      while (!EndOfList()) {
        const TValueType t = NextValue();
        // An item may be preceded by a number; ReadCollection accepts the same optional integer
        // and ignores it.
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
    }
  }
  InvalidStream();
}

// With no handler installed the error counts as declined. declined_ stays set until the next
// top-level read begins, which is how outer levels know that they must pass the exception on.
bool TReader::AskOnError(const std::string& message) {
  bool handled = false;
  if (OnError) OnError(*this, message, handled);
  // A declined error ends the read: the levels it passes on its way out do
  // not ask again.
  if (!handled) declined_ = true;
  return handled;
}

// Returns only when the handler accepted the error, so code after a call may rely on being allowed
// to continue.
bool TReader::Error(const std::string& message) {
  if (!AskOnError(message)) throw EReadError(message);
  return true;
}

void TReader::DefineProperty(const std::string& name, const std::function<void(TReader&)>& read,
                             const std::function<void(TWriter&)>&, bool) {
  if (propName_.empty() || !SameText(name, propName_) || !read) return;
  // Clearing the name tells ReadProperty that the property was recognised. It happens before the
  // callback runs, so later definitions of the same object no longer match and nested reads start
  // with an empty name.
  propName_.clear();
  read(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>& read,
                                   const std::function<void(TStream&)>&, bool) {
  if (propName_.empty() || !SameText(name, propName_) || !read) return;
  propName_.clear();
  if (ReadValue() != vaBinary) InvalidValue();
  const Int64 n = ReadLESigned(4);
  CheckLength(n);
  // The callback gets a copy limited to this value's bytes, so it can't move the main stream
  // however much or little it reads.
  TMemoryStream data;
  data.SetSize(n);
  ReadBytes(data.GetMemory(), n);
  data.SetPosition(0);
  read(data);
}

// Reads one name and value. The dotted name is followed part by part: for "Font.Size" the Font
// object is fetched from the instance and Size is set on that object. The context serves error
// messages only. An error in the value can be skipped if the handler agrees; one in the stream's
// structure can't.
void TReader::ReadProperty(TPersistent* instance, const std::string& context) {
  const std::string path = ReadStr();
  // Remembered so that a value that failed halfway can be skipped from its beginning.
  const Int64 valueStart = stream_.GetPosition();
  const std::string where = context.empty() ? path : context + "." + path;
  try {
    TPersistent* obj = instance;
    size_t start = 0;
    for (;;) {
      const size_t dot = path.find('.', start);
      const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (dot == std::string::npos) {
        const TPropInfo* prop = obj->ClassType()->FindProperty(part);
        if (prop && (!prop->ReadOnly || prop->PropType->Kind == tkClass)) {
          ReadPropValue(obj, *prop, where);
        } else {
          // Not published, or not writable: the object's DefineProperties is offered the name. If
          // propName_ is still set afterwards, no definition claimed it and the property is
          // unknown.
          propName_ = part;
          obj->DefineProperties(*this);
          if (!propName_.empty()) {
            propName_.clear();
            throw EPropValue(Format(msg::UnknownProperty, {part}));
          }
        }
        return;
      }
      const TPropInfo* prop = obj->ClassType()->FindProperty(part);
      TObject* sub = prop && prop->GetObj ? prop->GetObj(obj) : nullptr;
      obj = dynamic_cast<TPersistent*>(sub);
      // An intermediate part has to lead to an existing persistent object, as sub-objects are
      // filled in place and not created here.
      if (!obj) throw EPropValue(Format(msg::UnknownProperty, {part}));
      start = dot + 1;
    }
  } catch (const EStreamFormat&) {
    // This handler must stand before the general one, which would otherwise offer a structural
    // fault to the error event.
    throw;
  } catch (const Exception& e) {
    propName_.clear();
    if (declined_) throw;  // a nested value's error, already declined
    Error(Format(msg::ErrorReading, {where, e.Message()}));
    // Handled: step over whatever is left of the value.
    stream_.SetPosition(valueStart);
    SkipValue();
  }
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop, const std::string&) {
  const TTypeInfo* type = prop.PropType;
  switch (type->Kind) {
    case tkInteger: {
      Int64 v;
      // Integer types with named values are written by name where possible, so both an identifier
      // and a number are accepted.
      if (NextValue() == vaIdent) {
        Integer iv;
        if (!IdentToInt(type, ReadIdent(), iv)) InvalidValue();
        v = iv;
      } else {
        v = ReadIntegerValue(ReadValue());
      }
      // Both tables are indexed by OrdType, so their order must follow that enumeration: signed
      // then unsigned for 8, 16 and 32 bits. A value of 300 for an unsigned byte exceeds 255 and
      // is refused before the setter could truncate it.
      static const Int64 lo[] = {-128, 0, -32768, 0, INT32_MIN, 0};
      static const Int64 hi[] = {127, 255, 32767, 65535, INT32_MAX, UINT32_MAX};
      if (v < lo[type->OrdType] || v > hi[type->OrdType]) InvalidValue();
      prop.SetOrd(instance, v);
      return;
    }
    // The detour through unsigned char keeps bytes from 0x80 up positive, so 0xE9 arrives as 233
    // on platforms where char is signed too.
    case tkChar: prop.SetOrd(instance, static_cast<unsigned char>(ReadChar())); return;
    case tkInt64: prop.SetOrd(instance, ReadInt64()); return;
    case tkEnumeration: {
      if (type == BooleanTypeInfo()) {
        prop.SetOrd(instance, ReadBoolean() ? 1 : 0);
        return;
      }
      const Integer v = GetEnumValue(type, ReadIdent());
      if (v < 0) InvalidValue();
      prop.SetOrd(instance, v);
      return;
    }
    case tkSet: prop.SetOrd(instance, ReadSet(type)); return;
    case tkFloat: {
      if (type->FloatType == ftCurr) prop.SetFloat(instance, ReadCurrency().ToExtended());
      else if (type->FloatType == ftSingle) prop.SetFloat(instance, ReadSingle());
      else prop.SetFloat(instance, ReadFloat());
      return;
    }
    case tkString: prop.SetStr(instance, ReadString()); return;
    case tkVariant: prop.SetVar(instance, ReadVariant()); return;
    case tkMethod: {
      const std::string name = ReadIdent();
      if (name == "nil") {
        prop.SetMethod(instance, TMethod{});
        return;
      }
      // The handler is asked even when the root has such a method, so it can replace or reject the
      // match. To supply a missing one it must both fill in the method and clear the error flag.
      TMethod m = MethodByName(Root, name);
      bool error = !m.Code;
      if (OnFindMethod) OnFindMethod(*this, name, m, error);
      if (error || !m.Code) throw EPropValue(Format(msg::MethodNotFound, {name}));
      prop.SetMethod(instance, m);
      return;
    }
    case tkClass: {
      // A collection is read into the object the instance already has, so the property needs no
      // setter. Anything else here is the name of a component.
      if (NextValue() == vaCollection) {
        ReadValue();
        auto* coll = dynamic_cast<TCollection*>(prop.GetObj(instance));
        if (!coll) InvalidValue();
        ReadCollection(coll);
        return;
      }
      const std::string name = ReadIdent();
      if (!prop.SetObj || !type->ClassType->InheritsFrom(TComponent::StaticClass())) InvalidValue();
      if (name == "nil") {
        prop.SetObj(instance, nullptr);
        return;
      }
      // The target may come later in the stream, so only its name is kept. The entry points to the
      // instance, which therefore has to live until ResolveFixups or have its entry removed before
      // it goes.
      fixups_.push_back(Fixup{instance, &prop, name});
      return;
    }
    default:
      InvalidValue();
  }
}

// Replaces the contents of the collection with the items in the stream. The update stays open
// throughout and is closed by the scope guard, also when an item fails.
void TReader::ReadCollection(TCollection* collection) {
  EnterNesting();
  const ScopeExit leave([this] { LeaveNesting(); });
  collection->BeginUpdate();
  const ScopeExit endUpdate([collection] { collection->EndUpdate(); });
  // References still pending into the items about to go are dropped with them.
  fixups_.erase(std::remove_if(fixups_.begin(), fixups_.end(),
                               [collection](const Fixup& f) {
                                 // This looks into the items themselves, so it must run while they
                                 // still exist, before Clear.
                                 auto* item = dynamic_cast<TCollectionItem*>(f.Instance);
                                 return item && item->GetCollection() == collection;
                               }),
                fixups_.end());
  collection->Clear();
  while (!EndOfList()) {
    const TValueType t = NextValue();
    if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadInteger();
    TCollectionItem* item = collection->Add();
    ReadListBegin();
    const std::string context = item->GetNamePath();
    while (!EndOfList()) ReadProperty(item, context);
    ReadListEnd();
  }
  ReadListEnd();
}

// Reads the two lists of a component, properties first. The children get this instance as parent
// but the root as owner, unless the instance is inline and owns them itself. Both settings return
// to their former values for the siblings that follow.
void TReader::ReadData(TComponent* instance) {
  while (!EndOfList()) ReadProperty(instance, instance->GetName());
  ReadListEnd();
  const auto restoreParent = RestoreOnExit(Parent);
  const auto restoreOwner = RestoreOnExit(Owner);
  Parent = instance;
  Owner = instance->ComponentState().Contains(csInline) ? instance : Root;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Reads one component with its children. It fills the one passed in, finds an inherited one by
// name in the current owner, or creates a new one. Returns nullptr when the component failed and
// the error event agreed to skip it; callers then go on with the next.
TComponent* TReader::ReadComponent(TComponent* component) {
  EnterNesting();
  const ScopeExit leave([this] { LeaveNesting(); });
  Byte flags;
  Integer childPos;
  ReadPrefix(flags, childPos);
  const std::string className = ReadStr();
  const std::string name = ReadStr();
  // Taken behind the header, which is why the recovery below calls SkipComponent without header.
  // The two marks that follow record how many references and components existed before this one.
  const Int64 dataStart = stream_.GetPosition();
  const size_t fixupMark = fixups_.size();
  const uint64_t createdMark = created_ ? created_->Mark() : 0;
  bool created = false;
  try {
    if (!component) {
      if (flags & ffInherited) {
        component = Owner ? Owner->FindComponent(name) : nullptr;
        if (!component) throw EReadError(Format(msg::AncestorNotFound, {name}));
      } else {
        TClass cls = GetClass(className);
        if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
          throw EClassNotFound(Format(msg::ClassNotFound, {className}));
        component = dynamic_cast<TComponent*>(cls->Create(Owner));
        if (!component) throw EClassNotFound(Format(msg::ClassNotFound, {className}));
        created = true;
        // Registered at once, so that a failure in any later step finds the component in the
        // tracker.
        if (created_) created_->Add(component);
      }
    }
    component->SetLoadingState(true);
    component->SetReadingState(true);
    if (flags & ffInline) component->SetInlineState(true);
    // A component can come by more than once, for instance when an inherited one is read again. It
    // is listed once so that Loaded runs once for it.
    if (std::find(loaded_.begin(), loaded_.end(), component) == loaded_.end()) loaded_.push_back(component);
    // An inherited component was found by its name and keeps it; the others are named here, after
    // the event had a chance to change the name.
    if (!(flags & ffInherited)) {
      std::string n = name;
      if (OnSetName) OnSetName(*this, component, n);
      component->SetName(n);
    }
    // Only a component created here is given a parent; an existing one stays where it is.
    if (created && Parent) component->SetParentComponent(Parent);
    if ((flags & ffChildPos) && Parent) Parent->SetChildOrder(component, childPos);
    component->ReadState(*this);
  } catch (const Exception& e) {
    // A broken stream, or an error the error event already declined, ends
    // the whole read. Any other error in this component goes to the error
    // event, which may skip the component and go on with the next one.
    if (dynamic_cast<const EStreamFormat*>(&e) || declined_) {
      if (created) {
        loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), component), loaded_.end());
        // The tracker frees it with the rest of a failed read; without one
        // (a caller's own ReadComponent) it goes now.
        if (!created_) component->Free();
      }
      throw;
    }
    // Nothing half-read stays: free what reading this component created and
    // forget the references it left.
    if (created_) {
      // The entries leave loaded_ before the components are freed, because FreeSince cancels the
      // notification that would have blanked them.
      for (TComponent* c : created_->Since(createdMark))
        loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), c), loaded_.end());
      created_->FreeSince(createdMark);
    } else if (created) {
      loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), component), loaded_.end());
      component->Free();
    }
    // Drops the references queued since the mark. The minimum is needed because ReadCollection may
    // have removed entries in the meantime, and resize must not lengthen the list.
    fixups_.resize(std::min(fixups_.size(), fixupMark));
    stream_.SetPosition(dataStart);
    SkipComponent(false);
    // Asked only after the cleanup and the skip, so an accepted error leaves the stream at the
    // next component. A declined one rethrows the original exception with its type intact.
    if (!AskOnError(e.Message())) throw;
    return nullptr;
  } catch (...) {
    if (created) {
      loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), component), loaded_.end());
      if (!created_) component->Free();
    }
    throw;
  }
  return component;
}

// Walks over a component and its descendants without creating anything. The top call may find the
// header already consumed; the children are always skipped with theirs.
void TReader::SkipComponent(bool skipHeader) {
  EnterNesting();
  const ScopeExit leave([this] { LeaveNesting(); });
  if (skipHeader) {
    Byte flags;
    Integer childPos;
    ReadPrefix(flags, childPos);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) {
    ReadStr();
    SkipValue();
  }
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

void TReader::ReadTopLevel(const std::function<void()>& body) {
  // The outermost read of this reader owns the bookkeeping: what it creates,
  // what it loads and the references to resolve; a nested read shares them.
  const TNameSpaceWriteLock nameSpace;
  const bool top = topLevel_++ == 0;
  const ScopeExit leaveLevel([this] { --topLevel_; });
  if (top) {
    declined_ = false;
    depth_ = 0;
    created_ = std::make_unique<Tracker>();
    created_->SetLoadedList(&loaded_);
    loaded_.clear();
    fixups_.clear();
  }
  try {
    body();
    if (top) {
      // References are set before the components are told that loading is over, so a Loaded method
      // can already use them.
      ResolveFixups();
      FinishLoading(true);
    }
  } catch (...) {
    if (top) FinishLoading(false);
    throw;
  }
}

// Reads a run of components, each with its own signature, up to a closing vaNull. A skipped
// component yields nullptr and isn't passed to the callback.
void TReader::ReadComponents(TComponent* owner, TComponent* parent,
                             const std::function<void(TComponent*)>& proc) {
  Root = owner;
  LookupRoot = owner;
  Owner = owner;
  Parent = parent;
  ReadTopLevel([&] {
    while (!EndOfList()) {
      ReadSignature();
      TComponent* c = ReadComponent(nullptr);
      if (proc && c) proc(c);
    }
    ReadListEnd();
  });
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadTopLevel([&] {
    ReadSignature();
    Byte flags;
    Integer childPos;
    ReadPrefix(flags, childPos);
    const std::string className = ReadStr();
    const std::string name = ReadStr();
    if (!root) {
      TClass cls = FindClass(className);
      root = cls->InheritsFrom(TComponent::StaticClass()) ? dynamic_cast<TComponent*>(cls->Create(nullptr)) : nullptr;
      if (!root) throw EClassNotFound(Format(msg::ClassNotFound, {className}));
      // Only a root created here is tracked. One supplied by the caller is therefore not freed
      // when the read fails; it just leaves the loading state.
      created_->Add(root);
    }
    Root = root;
    LookupRoot = root;
    Owner = root;
    Parent = nullptr;
    root->SetLoadingState(true);
    root->SetReadingState(true);
    if (std::find(loaded_.begin(), loaded_.end(), root) == loaded_.end()) loaded_.push_back(root);
    std::string n = name;
    if (OnSetName) OnSetName(*this, root, n);
    root->SetName(n);
    root->ReadState(*this);
  });
  return root;
}

// Turns a stored name back into a component, or nullptr. For "Frame1.Edit1" it finds Frame1 in the
// root and then Edit1 among what Frame1 owns. For a plain name, a component of the root takes
// precedence over the root's own name.
TComponent* TReader::FindReference(const std::string& name) const {
  if (!Root) return nullptr;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) {
    if (SameText(name, "Owner")) return LookupRoot;
    if (TComponent* c = Root->FindComponent(name)) return c;
    return SameText(name, Root->GetName()) ? Root : nullptr;
  }
  // "Owner.Name": the owner is the root being read or a component of it (an
  // inline component owns what it holds); further parts go down the owners.
  const std::string first = name.substr(0, dot);
  TComponent* c = SameText(first, Root->GetName()) ? Root : Root->FindComponent(first);
  size_t start = dot + 1;
  while (c) {
    const size_t next = name.find('.', start);
    const std::string part = name.substr(start, next == std::string::npos ? std::string::npos : next - start);
    c = SameText(part, "Owner") ? c : c->FindComponent(part);
    if (next == std::string::npos) break;
    start = next + 1;
  }
  return c;
}

void TReader::ResolveFixups() {
  // Resolve in order; an unknown name leaves the property unset, as a
  // reference to a component that is not there cannot be kept.
  std::vector<Fixup> list;
  // The queue is emptied first, so this loop walks a private list even if a setter causes entries
  // to be added.
  list.swap(fixups_);
  for (const Fixup& f : list) {
    std::string name = f.Name;
    if (OnReferenceName) OnReferenceName(*this, name);
    TComponent* target = FindReference(name);
    if (!target) continue;
    try {
      f.Prop->SetObj(f.Instance, target);
    } catch (const Exception& e) {
      Error(Format(msg::ErrorReading, {f.Instance->GetNamePath() + "." + f.Prop->Name, e.Message()}));
    }
  }
}

void TReader::FinishLoading(bool ok) {
  std::vector<TComponent*> loaded;
  loaded.swap(loaded_);
  // From here on a freed component has to be blanked in the local list, which is the one being
  // walked.
  if (created_) created_->SetLoadedList(&loaded);
  // A component the read created and something freed meanwhile is blank.
  const auto alive = [](const TComponent* c) { return c != nullptr; };
  fixups_.clear();
  if (!ok) {
    // Free what this read created (newest first); what the caller handed in
    // stays, no longer marked as loading.
    std::unique_ptr<Tracker> created = std::move(created_);
    for (TComponent* c : loaded)
      if (alive(c) && (!created || !created->Contains(c))) {
        c->SetReadingState(false);
        c->SetLoadingState(false);
      }
    if (created) created->FreeAll();
    return;
  }
  // Reading ends for all components before the first Loaded runs, so none of them sees a neighbour
  // still marked as reading.
  for (TComponent* c : loaded)
    if (alive(c)) c->SetReadingState(false);
  // A Loaded that raises fails the read: the tracker still knows what the
  // read created, and the failure path frees it. The components from the
  // raising one on go back to the list, so that the failure path also takes
  // those the caller handed in out of loading.
  size_t next = 0;
  const ScopeExit handBack([&] {
    for (size_t i = next; i < loaded.size(); ++i)
      if (alive(loaded[i])) loaded_.push_back(loaded[i]);
    // The local list is about to go out of scope, so the tracker must stop pointing to it. On
    // success the tracker is already gone at this point, hence the test.
    if (created_) created_->SetLoadedList(&loaded_);
  });
  for (; next < loaded.size(); ++next)
    if (alive(loaded[next])) loaded[next]->Loaded();
  // Reached only when no Loaded raised. Destroying the tracker ends its notifications and leaves
  // the components alive.
  created_.reset();
}

// Looks ahead through a property list for one identifier value and puts the position back
// afterwards, also on an error. Returns an empty string when the property is absent or holds
// another kind of value.
std::string TReader::PeekIdentProperty(const std::string& propName) {
  const Int64 start = stream_.GetPosition();
  const ScopeExit rewind([this, start] { stream_.SetPosition(start); });
  while (!EndOfList()) {
    const std::string name = ReadStr();
    if (SameText(name, propName) && NextValue() == vaIdent) return ReadIdent();
    SkipValue();
  }
  return {};
}

// ---- convenience ------------------------------------------------------------------------------

void WriteComponent(TStream& stream, TComponent* instance) {
  TWriter writer(stream, 4096);
  writer.WriteRootComponent(instance);
}

// With a null instance the root is created from the class name in the stream and handed to the
// caller; otherwise the given one is filled and returned.
TComponent* ReadComponent(TStream& stream, TComponent* instance) {
  TReader reader(stream, 4096);
  return reader.ReadRootComponent(instance);
}

bool ReadComponentRes(const std::string& name, TComponent* instance) {
  const TResourceData* res = FindResource(name, "DFM");
  if (!res) return false;
  TResourceStream input(name, "DFM");
  // A resource may hold the text form, recognised by its leading word "object", or the binary one.
  // Text is converted in memory and rewound, because the conversion leaves the position at the
  // end.
  if (res->Size >= 6 && std::memcmp(res->Data, "object", 6) == 0) {
    TMemoryStream binary;
    ObjectTextToBinary(input, binary);
    binary.SetPosition(0);
    ReadComponent(binary, instance);
  } else {
    ReadComponent(input, instance);
  }
  return true;
}

// The resource is looked up under the upper-cased name of the object's actual class. False means
// that there is no such resource, and the instance is then unchanged.
bool InitInheritedComponent(TComponent* instance) {
  return ReadComponentRes(UpperCase(instance->ClassName()), instance);
}
