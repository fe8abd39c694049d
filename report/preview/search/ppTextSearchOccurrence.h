#pragma once
// TppTextSearchOccurrence: one hit of a text search, as the engines record
// it and the highlighters find it again on the page shown.
//
// For a text command: LineOccurrenceNo is the 1-based number of the hit
// within its (wrapped) line, LineNo the 1-based line, TextPosition the
// 1-based character position in the command's lines joined without
// separators. For rich text: LineOccurrenceNo is the 0-based number of the
// hit within the command, LineNo 0, TextPosition the 0-based position in the
// rich text. Positions count characters, never bytes of the UTF-8 text.
//
// SortTop and SortLeft (thousandths of mm) order the hits of a page: top to
// bottom, then left to right.
#include "platform/graphics/Graphics.h"
#include "report/model/ppComm.h"

class TppTextSearchOccurrence : public TppCommunicator {
  FOLIAN_CLASS(TppTextSearchOccurrence, TppCommunicator)

 public:
  explicit TppTextSearchOccurrence(TComponent* aOwner = nullptr) : TppCommunicator(aOwner) {}

  Integer GetLineOccurrenceNo() const { return lineOccurrenceNo_; }
  void SetLineOccurrenceNo(Integer aValue) { lineOccurrenceNo_ = aValue; }
  Integer GetDrawCommandIndex() const { return drawCommandIndex_; }
  void SetDrawCommandIndex(Integer aValue) { drawCommandIndex_ = aValue; }
  Integer GetSortLeft() const { return sortLeft_; }
  void SetSortLeft(Integer aValue) { sortLeft_ = aValue; }
  Integer GetSortTop() const { return sortTop_; }
  void SetSortTop(Integer aValue) { sortTop_ = aValue; }
  Integer GetTextPosition() const { return textPosition_; }
  void SetTextPosition(Integer aValue) { textPosition_ = aValue; }
  Integer GetLineNo() const { return lineNo_; }
  void SetLineNo(Integer aValue) { lineNo_ = aValue; }
  // The colours a rich-text highlight replaced; -1 while the hit is not
  // highlighted (never, or erased since).
  // The legacy system colour value $80000005 (window background) is stored
  // as white.
  TColor GetSavedBackColor() const { return savedBackColor_; }
  void SetSavedBackColor(TColor aValue);
  TColor GetSavedTextColor() const { return savedTextColor_; }
  void SetSavedTextColor(TColor aValue) { savedTextColor_ = aValue; }

 private:
  Integer lineOccurrenceNo_ = 0;
  Integer drawCommandIndex_ = 0;
  Integer sortLeft_ = 0;
  Integer sortTop_ = 0;
  Integer textPosition_ = 0;
  Integer lineNo_ = 1;
  TColor savedBackColor_ = -1;
  TColor savedTextColor_ = -1;
};
