#pragma once
// The enumerations of controls, forms and message boxes that code without
// windows speaks too: the report engine aligns text, draws shapes, keeps a
// preview window's state, answers with modal results and describes the
// choices of a settings dialog without creating a window. The controls,
// forms and dialogs (platform/gui) use these same types.
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/rtti/TypeInfo.h"

// Text alignment (labels, edits, memos; the engine's text components).
FOLIAN_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
// Where a text stands up and down in its box (a 2D barcode's caption).
FOLIAN_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
// The shape control's and the engine's shapes.
FOLIAN_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

// Where a form opens, and its window state.
FOLIAN_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
            poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
FOLIAN_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)

// The answer of a modal form or message box.
using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                              mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9,
                              mrYesToAll = 10;

// A message box's kind and buttons.
FOLIAN_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
FOLIAN_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll,
            mbNoToAll, mbYesToAll, mbHelp)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// One setting of a settings dialog: a caption and the values to choose
// from, shown as a drop-down list; Index is the chosen value (-1: none).
struct TChoiceSetting {
  std::string Caption;
  std::vector<std::string> Choices;
  Integer Index = -1;
};
