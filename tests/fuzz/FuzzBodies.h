#pragma once
// The bodies of the component stream fuzz targets, shared by the libFuzzer
// programs in this folder and by the replay test that runs every kept input
// under ctest.
//
// Each body feeds untrusted bytes to the stream readers and converters. An
// Exception-derived error is an accepted answer to bad input; any other
// exception escapes to the caller. A body answers an empty string when all
// went well, or else a description of the fault it saw: components left
// alive, or a stream that one part accepted and another then refused or
// changed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtti/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/io/Streams.h"
#include "tests/platform/TestComponents.h"

namespace fuzz {

inline std::string StreamBytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.GetMemory()), static_cast<size_t>(s.GetSize()));
}

inline void Fill(TMemoryStream& s, const void* data, size_t size) {
  s.WriteBuffer(data, static_cast<Int64>(size));
  s.SetPosition(0);
}

inline std::string BinaryToText(const std::string& binary) {
  TMemoryStream in, out;
  Fill(in, binary.data(), binary.size());
  ObjectBinaryToText(in, out);
  return StreamBytes(out);
}

inline std::string TextToBinary(const std::string& text) {
  TMemoryStream in, out;
  Fill(in, text.data(), text.size());
  ObjectTextToBinary(in, out);
  return StreamBytes(out);
}

inline std::string WriteForm(TComponent* form) {
  TMemoryStream s;
  WriteComponent(s, form);
  return StreamBytes(s);
}

// Reads `binary` into a fresh test form, once as ReadComponent does and once
// with a reader that skips every property it cannot read, then without a
// form (the stream's class is created). A stream the reader accepts must
// write back, and what is written must read again and, from the second copy
// on, write the very same bytes. Nothing the reads create may outlive them.
inline std::string ReadIntoForm(const std::string& binary) {
  RegisterTestComponents();
  const int live = LiveTestComponents();
  std::string fault;
  {
    TComponentPtr<TTestForm> form(new TTestForm(nullptr));
    bool read = false;
    try {
      TMemoryStream s;
      Fill(s, binary.data(), binary.size());
      ReadComponent(s, form.get());
      read = true;
    } catch (const Exception&) {
    }
    if (read) {
      // The first copy may still differ from the stream: an empty string is
      // not written, so a property whose constructor sets a text comes back
      // with that text. From the second copy on nothing may change.
      std::string written[3];
      try {
        written[0] = WriteForm(form.get());
      } catch (const Exception& e) {
        fault = "a form read from the stream does not write: " + e.Message();
      }
      for (int i = 1; i < 3 && fault.empty(); ++i) {
        try {
          TComponentPtr<TTestForm> copy(new TTestForm(nullptr));
          TMemoryStream s;
          Fill(s, written[i - 1].data(), written[i - 1].size());
          ReadComponent(s, copy.get());
          written[i] = WriteForm(copy.get());
        } catch (const Exception& e) {
          fault = "a written form does not read again: " + e.Message();
        }
      }
      if (fault.empty() && written[2] != written[1]) fault = "a written form writes differently once read again";
    }
  }
  if (fault.empty() && LiveTestComponents() != live) fault = "components leaked by ReadComponent";
  if (!fault.empty()) return fault;

  {
    TComponentPtr<TTestForm> form(new TTestForm(nullptr));
    try {
      TMemoryStream s;
      Fill(s, binary.data(), binary.size());
      TReader reader(s);
      reader.OnError = [](TReader&, const std::string&, bool& handled) { handled = true; };
      reader.ReadRootComponent(form.get());
    } catch (const Exception&) {
    }
  }
  if (LiveTestComponents() != live) return "components leaked by a reader that skips errors";

  // Without a root the stream's class names the component to create.
  try {
    TMemoryStream s;
    Fill(s, binary.data(), binary.size());
    TComponentPtr<TComponent> root(ReadComponent(s, nullptr));
  } catch (const Exception&) {
  }
  if (LiveTestComponents() != live) return "components leaked by ReadComponent creating the root";
  return {};
}

// Text the binary converter writes must parse back to a binary that gives
// the same text.
inline std::string CheckTextRoundTrip(const std::string& text) {
  std::string binary;
  try {
    binary = TextToBinary(text);
  } catch (const Exception& e) {
    return "text written by ObjectBinaryToText does not parse: " + e.Message();
  }
  std::string again;
  try {
    again = BinaryToText(binary);
  } catch (const Exception& e) {
    return "binary parsed from written text does not convert back: " + e.Message();
  }
  if (again != text) return "text changes on a round trip through binary";
  return {};
}

// Untrusted binary: the component reader, the binary-to-text converter and
// the resource-entry converter on the same bytes.
inline std::string FuzzBinary(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string fault = ReadIntoForm(bytes);
  if (!fault.empty()) return fault;

  std::string text;
  bool converted = false;
  try {
    text = BinaryToText(bytes);
    converted = true;
  } catch (const Exception&) {
  }
  if (converted) {
    fault = CheckTextRoundTrip(text);
    if (!fault.empty()) return fault;
  }

  try {
    TMemoryStream in, out;
    Fill(in, data, size);
    ObjectResourceToText(in, out);
  } catch (const Exception&) {
  }
  return {};
}

// Untrusted text: parsed to binary; what parses is read into a form and
// converted back to text, which must parse to the same binary.
inline std::string FuzzText(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string binary;
  try {
    binary = TextToBinary(text);
  } catch (const Exception&) {
    return {};
  }
  std::string fault = ReadIntoForm(binary);
  if (!fault.empty()) return fault;

  std::string back;
  try {
    back = BinaryToText(binary);
  } catch (const Exception& e) {
    return "binary parsed from text does not convert back: " + e.Message();
  }
  std::string binary2;
  try {
    binary2 = TextToBinary(back);
  } catch (const Exception& e) {
    return "text written by ObjectBinaryToText does not parse: " + e.Message();
  }
  if (binary2 != binary) return "binary changes on a round trip through text";
  return {};
}

}  // namespace fuzz
