#pragma once
// The edit-box item: a text box inside a toolbar or a menu. Its viewer paints
// it like a box; only when the user clicks it (or executes it from the
// keyboard) does the viewer place a real single-line edit over the box and
// run a private message loop while the user types. Enter takes the text and
// closes the menu, Tab takes it and moves on, Escape drops it; a click
// elsewhere ends the editing and still reaches its target.
#include <memory>
#include <string>

#include "platform/gui/StdCtrls.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"

class TppTBEditItem;
class TppTBEditItemViewer;

FOLIAN_ENUM(TppTBEditItemOption, tboUseEditWhenVertical)
using TppTBEditItemOptions = TSet<TppTBEditItemOption>;

// Why the text changed.
inline constexpr Integer tcrSetProperty = 0, tcrActionLink = 1, tcrEditControl = 2;

using TppTBAcceptTextEvent = TEventOf<void(TObject* Sender, std::string& NewText, bool& Accept)>;
using TppTBBeginEditEvent =
    TEventOf<void(TppTBEditItem* Sender, TppTBEditItemViewer* Viewer, TEdit* EditControl)>;

// The action link of edit items. No action class supplies edit values here,
// so the edit properties are never taken from an action.
class TppTBEditItemActionLink : public TppTBCustomItemActionLink {
 public:
  using TppTBCustomItemActionLink::TppTBCustomItemActionLink;
};

class TppTBEditItem : public TppTBCustomItem {
  FOLIAN_CLASS(TppTBEditItem, TppTBCustomItem)

 public:
  explicit TppTBEditItem(TComponent* AOwner);

  TEditCharCase GetCharCase() const { return charCase_; }
  // Converts the current text as well.
  void SetCharCase(TEditCharCase Value);
  const std::string& GetEditCaption() const { return editCaption_; }
  void SetEditCaption(const std::string& Value);
  TppTBEditItemOptions GetEditOptions() const { return editOptions_; }
  void SetEditOptions(TppTBEditItemOptions Value);
  Integer GetEditWidth() const { return editWidth_; }
  void SetEditWidth(Integer Value);
  Integer GetMaxLength() const { return maxLength_; }
  void SetMaxLength(Integer Value);
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& Value) { SetTextWithReason(Value, tcrSetProperty); }
  // Filters the text, stores it when it differs and reports the change.
  void SetTextWithReason(const std::string& Value, Integer Reason);
  // Text typed into the box is also offered when editing ends without
  // Enter or Tab (focus moved away, a click elsewhere).
  bool GetExtendedAccept() const { return extendedAccept_; }
  void SetExtendedAccept(bool Value) { extendedAccept_ = Value; }
  const TppTBAcceptTextEvent& GetOnAcceptText() const { return onAcceptText_; }
  void SetOnAcceptText(const TppTBAcceptTextEvent& Value) { onAcceptText_ = Value; }
  const TppTBBeginEditEvent& GetOnBeginEdit() const { return onBeginEdit_; }
  void SetOnBeginEdit(const TppTBBeginEditEvent& Value) { onBeginEdit_ = Value; }

  // OnAcceptText (which may change the text); answers whether it is taken.
  virtual bool DoAcceptText(std::string& NewText);
  virtual void DoBeginEdit(TppTBEditItemViewer* Viewer);
  // Converts the new text to the CharCase.
  virtual void FilterNewText(const std::string& OldText, std::string& NewText, Integer Reason);
  virtual void TextChangedHook(Integer Reason) { (void)Reason; }

  // An edit viewer unless the view is vertical (without tboUseEditWhenVertical),
  // where the item shows as a button.
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;
  bool ViewerNeedsRebuild(TppTBItemViewer* Viewer) override;
  std::unique_ptr<TppTBCustomItemActionLink> CreateActionLink() override;

 private:
  bool WantsEditViewer(TppTBView* AView) const;

  TEditCharCase charCase_ = ecNormal;
  std::string editCaption_;
  TppTBEditItemOptions editOptions_;
  Integer editWidth_ = 64;
  Integer maxLength_ = 0;
  std::string text_;
  bool extendedAccept_ = false;
  TppTBAcceptTextEvent onAcceptText_;
  TppTBBeginEditEvent onBeginEdit_;
};

// Creates the edit control of an editing run (the class of the control).
using TppTBEditControlClass = TEdit* (*)(TComponent* Owner);

class TppTBEditItemViewer : public TppTBItemViewer {
  FOLIAN_CLASS(TppTBEditItemViewer, TppTBItemViewer)

 public:
  // Edit status bits.
  static constexpr Integer esEditing = 1, esAccepted = 2, esCloseMenu = 4;

  TppTBEditItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel);
  // Frees a running session's edit control.
  ~TppTBEditItemViewer() override;

  TppTBEditItem* EditItem() const;
  // The edit control while editing, else nullptr.
  TEdit* EditControl() const { return editControl_.get(); }
  Integer EditStatus() const { return editStatus_; }

  virtual TppTBEditControlClass EditControlClass();
  // Where the box lies (view client coordinates): the bounds, after the
  // caption in a popup view.
  virtual TRect GetEditRect();

  void CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) override;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  std::string CaptionUpToTab() override;
  bool ShowsCaption() override;
  void GetCursor(const TPoint& Pt, TCursor& ACursor) override;
  Integer AccRole() override { return ppTBRoleText; }
  bool AccValue(std::string& Value) override;
  // An enabled box takes the value as if it were typed and accepted.
  bool AccSetValue(const std::string& Value) override;
  void MouseDown(TShiftState Shift, Integer X, Integer Y, bool& MouseDownOnMenu) override;
  void MouseUp(Integer X, Integer Y, bool MouseWasDownOnMenu) override;
  // Runs an editing session; ends the menu loop when the session asks to.
  bool DoExecute() override;

  // The editing run with the menu loop's capture window; answers whether the
  // menu is to close.
  bool RunEditSession(TWndHandle CaptureWnd);

 private:
  void MouseBeginEdit();
  // The edit control's window procedure: Tab, Enter and Escape.
  bool EditWndProc(TMessage& Message);
  // Offers the text to the item (OnAcceptText) and takes it when accepted.
  void OfferText(std::string NewText);
  Integer CaptionWidth(TCanvas& Canvas);

  std::unique_ptr<TEdit> editControl_;
  Integer editStatus_ = 0;
  TShiftState lastKeyShift_;
  // Expires when the viewer is freed (a handler of the session may free the
  // item and its viewers).
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
