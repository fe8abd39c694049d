// Object streams wrapped as resource entries; the conversions themselves are in
// ObjectBinaryToText.cpp and ObjectTextToBinary.cpp.
#include "platform/rtti/ObjectText.h"

#include <algorithm>
#include <string>

#include "platform/core/ByteOrder.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/Types.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectTextPrivate.h"

using namespace object_text;

namespace {

// ---- resource entries ------------------------------------------------------------------

constexpr Word kRtRcData = 10;
constexpr Word kResMemoryFlags = 0x1030;
// Header size of the entry without data that ObjectResourceToText skips; as its data size is 0,
// this is also the length of the whole entry.
constexpr uint32_t kEmptyEntrySize = 32;

}  // namespace

void ObjectTextToResource(TStream& input, TStream& output) {
  const ParsedText parsed = ParseText(input);
  const std::string& data = parsed.binary;
  // The entry stores the data size in 32 bits, so a larger object would get a wrong length.
  if (data.size() > UINT32_MAX) throw EWriteError(msg::WriteError);

  std::string name;  // type and name fields
  // 0xFFFF announces an ordinal in place of a string, here for the type; the name after it is a
  // zero-ended string of 16-bit units.
  AppendLE(name, 2, 0xFFFF);
  AppendLE(name, 2, kRtRcData);
  for (char c : UpperCase(parsed.rootClass)) AppendLE(name, 2, static_cast<Byte>(c));
  AppendLE(name, 2, 0);
  while ((8 + name.size()) % 4 != 0) name += '\0';

  std::string entry;
  // Counts the two size fields, the padded name and the 16 bytes of fixed fields. For TForm1 the
  // type and name take 4 + 14 bytes, padded to 20, so the header size is 44.
  const size_t headerSize = 8 + name.size() + 16;
  AppendLE(entry, 4, data.size());
  AppendLE(entry, 4, headerSize);
  entry += name;
  AppendLE(entry, 4, 0);  // data version
  AppendLE(entry, 2, kResMemoryFlags);
  AppendLE(entry, 2, 0);  // language
  AppendLE(entry, 4, 0);  // version
  AppendLE(entry, 4, 0);  // characteristics
  entry += data;
  while (entry.size() % 4 != 0) entry += '\0';
  output.WriteBuffer(entry.data(), static_cast<Int64>(entry.size()));
}

void ObjectResourceToText(TStream& input, TStream& output) {
  const Int64 size = input.GetSize();
  const auto left = [&]() -> uint64_t {
    const Int64 p = input.GetPosition();
    return size > p ? static_cast<uint64_t>(size - p) : 0;
  };
  const auto read = [&](uint64_t count) {
    // Checked before the string is allocated, because the counts come from the input.
    if (count > left()) Truncated();
    std::string s(static_cast<size_t>(count), '\0');
    input.ReadBuffer(s.data(), static_cast<Int64>(s.size()));
    return s;
  };

  std::string sizes = read(8);
  uint64_t dataSize = LoadLE32(sizes.data());
  uint64_t headerSize = LoadLE32(sizes.data() + 4);
  if (dataSize == 0 && headerSize == kEmptyEntrySize) {  // the marker entry of a resource file
    // The 8 bytes of sizes are already consumed, so 24 remain to be skipped. One such entry is
    // passed over, not a series.
    read(kEmptyEntrySize - 8);
    sizes = read(8);
    dataSize = LoadLE32(sizes.data());
    headerSize = LoadLE32(sizes.data() + 4);
  }
  // Without this the unsigned subtraction below would wrap to a huge count.
  if (headerSize < 8) InvalidFormat();
  const std::string header = read(headerSize - 8);
  // Type: must be the ordinal RT_RCDATA. Name: an ordinal or a zero-ended
  // UTF-16 string. Then alignment and four fixed fields.
  if (header.size() < 4 || LoadLE16(header.data()) != 0xFFFF || LoadLE16(header.data() + 2) != kRtRcData)
    InvalidFormat();
  size_t at = 4;
  if (header.size() >= at + 2 && LoadLE16(header.data() + at) == 0xFFFF) {
    // An ordinal name takes 4 bytes, the marker and the number.
    at += 4;
  } else {
    for (;;) {
      if (header.size() < at + 2) InvalidFormat();
      const uint64_t unit = LoadLE16(header.data() + at);
      at += 2;
      if (unit == 0) break;
    }
  }
  // Alignment counts from the start of the entry, but `header` lacks its first 8 bytes, so they
  // are added and taken off again: 18 becomes 28 - 8 = 20.
  at = (8 + at + 3) / 4 * 4 - 8;
  if (header.size() < at + 16) InvalidFormat();

  // A separate stream holding only this entry's data keeps the conversion from reading on into the
  // next entry.
  TMemoryStream data;
  const std::string bytes = read(dataSize);
  data.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  data.SetPosition(0);
  ObjectBinaryToText(data, output);
  // Data of 10 bytes has 2 bytes of padding, data of 12 has none. The last entry may lack its
  // padding, so the skip is limited to what is left.
  const uint64_t padding = (4 - dataSize % 4) % 4;
  input.Seek(static_cast<Int64>(std::min(padding, left())), soCurrent);
}
