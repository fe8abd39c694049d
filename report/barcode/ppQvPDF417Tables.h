#pragma once
// The tables PDF417 symbols are built from (internal to the PDF417 encoder
// and its tests).
#include <array>

#include "platform/core/Types.h"

// Codewords 0..928 of every cluster.
inline constexpr Integer ppPDF417CodewordCount = 929;

// The eight element widths of codeword aCodeword in cluster aCluster (0, 3
// or 6) as one decimal number, bar first ("31111136"); 0 for a codeword or
// cluster outside the table.
Integer ppPDF417PatternWidths(Integer aCluster, Integer aCodeword);

// The text sub-modes a character belongs to.
enum TppPDF417SubMode : Integer {
  smAlpha = 1,
  smLower = 2,
  smMixed = 4,
  smPunctuation = 8,
};

// A character of text compaction: its value (0..29) and the sub-modes that
// hold it (a set of TppPDF417SubMode); value -1 and no sub-mode for a code
// text compaction cannot write.
struct TppPDF417TextEntry {
  Integer value = -1;
  Integer subModes = 0;
};
// The entry of code aCode (every code outside 0..127 has none).
TppPDF417TextEntry ppPDF417TextEntry(Integer aCode);
