#pragma once
// Conversions between the binary component stream ("TPF0" followed by one
// object), its resource-wrapped form and the readable text form:
//
//   object Form1: TForm1
//     Caption = 'Hello'#13#10'World'
//     object Button1: TButton [2]
//       Visible = False
//     end
//   end
//
// The conversions work on the tagged format alone and need no registered
// classes. Each starts at the streams' current positions, writes its whole
// result only once the input has been converted, and leaves the input right
// after what it consumed.
//
// Binary input is untrusted: a wrong signature, an unknown tag, a malformed
// value or name raises EReadError "Invalid stream format", running out of
// bytes raises EReadError "Stream read error", more than 256 nested objects,
// lists and collections raise EReadError "Nesting too deep in stream".
// Text input errors raise EParserError "<reason> on line <n>".
#include "platform/io/Streams.h"

// Reads "TPF0" and one object and writes its text form (CR LF line ends).
void ObjectBinaryToText(TStream& input, TStream& output);
// Parses one object in text form and writes "TPF0" and the object. The input
// is left after the closing "end" and the line break that follows it.
void ObjectTextToBinary(TStream& input, TStream& output);

// As above, with the binary wrapped in a 32-bit resource entry (type
// RT_RCDATA, named by the upper-cased class of the object). Reading skips the
// empty entry that starts a resource file.
void ObjectResourceToText(TStream& input, TStream& output);
void ObjectTextToResource(TStream& input, TStream& output);
