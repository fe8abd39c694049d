#pragma once
// The rich text the search tests look through, and rich-text commands that
// show a slice of it.
//
// Its text, positions counting UTF-16 units and a paragraph break as one:
//   0  "The stove heats the room."          "stove" at 4
//   26 "A stove, Stoves and stove-pipes."   at 28, 35 ("Stoves"), 46 (red on yellow)
//   59 "Stove 😀 stove"                      at 59, 68 (the emoji is two units)
// 73 characters in all.
#include <string>

#include "platform/richtext/RichText.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"

namespace searchtest {

inline constexpr Integer SampleLength = 73;
inline constexpr Integer SampleColouredStove = 46;

inline std::string SampleRichText() {
  TRichTextDocument document;
  document.SetPlainText("The stove heats the room.\nA stove, Stoves and stove-pipes.\nStove \xF0\x9F\x98\x80 stove");
  document.SetSelection(SampleColouredStove, 5);
  document.SetSelTextColor(clRed);
  document.SetSelBackColor(clYellow);
  return document.SaveToBytes();
}

// The document aRtf holds.
inline TRichTextDocument ReadRichText(const std::string& aRtf) {
  TRichTextDocument document;
  document.LoadFromBytes(aRtf);
  return document;
}

// The command's rich text as it stands.
inline std::string RichTextBytes(const TppDrawRichText* aCommand) {
  return aCommand->GetRtf();
}

// A command without owner showing aStart..aEnd of aRtf.
inline TppDrawRichText* RichTextCommand(const std::string& aRtf, Integer aStart, Integer aEnd, Integer aTop = 1000,
                                        Integer aLeft = 2000, Integer aHeight = 3000) {
  auto* command = new TppDrawRichText(nullptr);
  command->SetTop(aTop);
  command->SetLeft(aLeft);
  command->SetWidth(120000);
  command->SetHeight(aHeight);
  command->SetStartCharPos(aStart);
  command->SetEndCharPos(aEnd);
  command->SetRtf(aRtf);
  return command;
}

}  // namespace searchtest
