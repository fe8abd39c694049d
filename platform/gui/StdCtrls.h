#pragma once
// The standard controls: label, edit, memo, button, check box, radio button,
// group box, combo box and list box, each over its Qt widget.
//
// Labels are graphic controls: they draw their caption themselves with the
// canvas's text measuring, and with AutoSize take the size that measuring
// gives. Graphic controls (labels here, images, shapes, bevels and paint
// boxes in ExtCtrls.h) stack below the windowed controls of their parent, as
// the class library paints them on the parent's surface.
//
// Key handling: an edit's OnKeyPress sees each typed character first (see
// TWinControl). Enter and Escape that the focused control does not use go to
// the form, which clicks the focused button on Enter, else the Default
// button; Escape clicks the Cancel button.
#include <memory>
#include <string>

#include "platform/graphics/ControlEnums.h"  // TTextLayout
#include "platform/gui/Controls.h"
#include "platform/rtti/StringLists.h"

FOLIAN_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
FOLIAN_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
FOLIAN_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
FOLIAN_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
FOLIAN_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit)
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
// Draws list entry Index in Rect of the control's Canvas (State has
// odComboBoxEdit for the edit part of a combo box).
using TDrawItemEvent = TEventOf<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;

// ---- TLabel -----------------------------------------------------------------------

class TCustomLabel : public TGraphicControl {
  FOLIAN_CLASS(TCustomLabel, TGraphicControl)

 public:
  explicit TCustomLabel(TComponent* owner);
  ~TCustomLabel() override;

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // True: the label's size follows its text in its font (the width of the
  // longest line, unless WordWrap, which keeps the width and fits the
  // height); right-justified labels keep their right edge.
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  // Transparent labels leave the background to their parent; the others
  // fill it with Color.
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v);
  // The control that its accelerator ("&N" in the caption) focuses.
  TWinControl* GetFocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v);
  // True: "&" underlines the next character ("&&" shows one "&").
  bool GetShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  bool IsColorStored() const { return !GetParentColor(); }

  void SetParent(TWinControl* parent) override;
  void SetVisible(bool v) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;
  // Fits the size to the text when AutoSize (not while the label is read).
  void AdjustBounds();

 private:
  void UpdateWidgetText();
  void ApplyBuddy();
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  FOLIAN_CLASS(TLabel, TCustomLabel)

 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---- TEdit, TMemo ------------------------------------------------------------------

// The common part of the one-line edit and the memo. Text positions
// (SelStart, SelLength) count characters.
class TCustomEdit : public TWinControl {
  FOLIAN_CLASS(TCustomEdit, TWinControl)

 public:
  explicit TCustomEdit(TComponent* owner);
  ~TCustomEdit() override;

  std::string GetText() const override;
  void SetText(const std::string& v) override;

  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  // 0: no limit. Limits what the user types or pastes.
  Integer GetMaxLength() const { return maxLength_; }
  void SetMaxLength(Integer v);
  TEditCharCase GetCharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  // Shown instead of each character when not #0 (as the widget's password mask).
  char GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char v);
  // Horizontal alignment of the text in a one-line edit.
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // Select the whole text when the edit gets the focus other than by a click.
  bool GetAutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  // Kept and streamed; the height stays as set (forms keep their designed layout).
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool IsColorStored() const { return !GetParentColor(); }

  void SelectAll();
  void Clear();
  Integer GetSelStart() const;
  void SetSelStart(Integer v);
  Integer GetSelLength() const;
  void SetSelLength(Integer v);
  std::string GetSelText() const;
  // Replaces the selection (or inserts at the caret).
  void SetSelText(const std::string& v);

  // Runs whenever the text changes, by the user or by code (not while read).
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }

  // Platform-internal.
  void TextChangedInWidget();

 protected:
  virtual void Change();

 private:
  bool readOnly_ = false;
  Integer maxLength_ = 0;
  bool settingText_ = false;  // the program is setting the text
  TEditCharCase charCase_ = ecNormal;
  char passwordChar_ = 0;
  TAlignment alignment_ = taLeftJustify;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  TNotifyEvent onChange_;
};

class TEdit : public TCustomEdit {
  FOLIAN_CLASS(TEdit, TCustomEdit)

 public:
  explicit TEdit(TComponent* owner);
};

// A multi-line edit. Lines are the widget's lines (a line that wraps on
// screen is one line); their objects are not kept. Text is the widget's
// text with CR LF line breaks; lines added through Lines each end with one.
class TCustomMemo : public TCustomEdit {
  FOLIAN_CLASS(TCustomMemo, TCustomEdit)

 public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* GetLines() const { return lines_.get(); }
  void SetLines(TStrings* v) { lines_->Assign(v); }
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  // False: Enter goes to the form (its Default button); Ctrl+Enter still
  // breaks the line.
  bool GetWantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  // False: Tab moves the focus.
  bool GetWantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v);

 private:
  std::unique_ptr<TStrings> lines_;
  TAlignment alignment_ = taLeftJustify;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
};

class TMemo : public TCustomMemo {
  FOLIAN_CLASS(TMemo, TCustomMemo)

 public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---- buttons ---------------------------------------------------------------------------

class TButtonControl : public TWinControl {
  FOLIAN_CLASS(TButtonControl, TWinControl)

 public:
  explicit TButtonControl(TComponent* owner);
  bool IsColorStored() const { return !GetParentColor(); }

 protected:
  void TextChanged() override;
};

class TButton : public TButtonControl {
  FOLIAN_CLASS(TButton, TButtonControl)

 public:
  explicit TButton(TComponent* owner);

  // Enter in the form clicks the Default button (unless another button has
  // the focus); Escape clicks the Cancel button.
  bool GetDefault() const { return default_; }
  void SetDefault(bool v);
  bool GetCancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // A click sets the form's ModalResult to it (when not mrNone), which
  // closes a modal form.
  Integer GetModalResult() const { return modalResult_; }
  void SetModalResult(Integer v) { modalResult_ = v; }

  void Click() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  Integer modalResult_ = 0;
};

class TCustomCheckBox : public TButtonControl {
  FOLIAN_CLASS(TCustomCheckBox, TButtonControl)

 public:
  explicit TCustomCheckBox(TComponent* owner);

  // Setting another value runs OnClick before the setter returns; the
  // user's click moves on to the next state (unchecked, grayed when
  // AllowGrayed, checked) and runs OnClick once.
  bool GetChecked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState() const { return state_; }
  void SetState(TCheckBoxState v);
  bool GetAllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  // taRightJustify: the caption right of the box; taLeftJustify: left of it.
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);

  // Platform-internal: the user clicked the box.
  void Toggle();

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  FOLIAN_CLASS(TCheckBox, TCustomCheckBox)

 public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
  FOLIAN_CLASS(TRadioButton, TButtonControl)

 public:
  explicit TRadioButton(TComponent* owner);

  // Setting it True unchecks the radio buttons with the same parent and runs
  // OnClick; setting it False runs nothing. A radio button takes the Tab key
  // only while checked.
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);

 private:
  bool checked_ = false;
  TAlignment alignment_ = taRightJustify;
};

// ---- TGroupBox ----------------------------------------------------------------------------

// A framed box with a caption; children are placed relative to its top left.
class TCustomGroupBox : public TWinControl {
  FOLIAN_CLASS(TCustomGroupBox, TWinControl)

 public:
  explicit TCustomGroupBox(TComponent* owner);
  bool IsColorStored() const { return !GetParentColor(); }

 protected:
  void TextChanged() override;
};

class TGroupBox : public TCustomGroupBox {
  FOLIAN_CLASS(TGroupBox, TCustomGroupBox)

 public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// ---- TComboBox ----------------------------------------------------------------------------

class TCustomComboBox : public TWinControl {
  FOLIAN_CLASS(TCustomComboBox, TWinControl)

 public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  // csDropDown and csSimple have a text field; the others choose from the
  // list only. The owner-drawn styles draw each list entry and the edit part
  // through DrawItem (OnDrawItem) on Canvas, ItemHeight high.
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  TStrings* GetItems() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  // The chosen item or -1. With a text field, a text that is no item's
  // (ignoring case) means -1. Setting it shows the item's text (-1 clears
  // the text) and runs no handler.
  Integer GetItemIndex() const;
  void SetItemIndex(Integer v);
  std::string GetText() const override;
  // Runs no handler. Without a text field it chooses the item of that text.
  void SetText(const std::string& v) override;
  Integer GetDropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(Integer v);
  Integer GetItemHeight() const { return itemHeight_; }
  void SetItemHeight(Integer v);
  // 0: no limit on the typed text.
  Integer GetMaxLength() const { return maxLength_; }
  void SetMaxLength(Integer v);
  // Items are added in order (ignoring case); setting it sorts them.
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool v);
  bool IsColorStored() const { return !GetParentColor(); }

  // OnChange runs only on the user's change: typing, or choosing an item
  // (then OnClick first, and OnSelect instead when assigned).
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }
  const TNotifyEvent& GetOnSelect() const { return onSelect_; }
  void SetOnSelect(const TNotifyEvent& e) { onSelect_ = e; }
  const TNotifyEvent& GetOnDropDown() const { return onDropDown_; }
  void SetOnDropDown(const TNotifyEvent& e) { onDropDown_ = e; }
  const TDrawItemEvent& GetOnDrawItem() const { return onDrawItem_; }
  void SetOnDrawItem(const TDrawItemEvent& e) { onDrawItem_ = e; }
  // Valid while an entry is drawn: the control's font, and the brush in the
  // control's colour (highlight colours for a selected entry).
  TCanvas* GetCanvas() const { return canvas_.get(); }
  bool IsOwnerDrawn() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }

  void Loaded() override;

  // Platform-internal: the user's actions.
  void UserChoseItem();
  void UserEditedText();
  void DroppingDown();
  // Platform-internal: prepares Canvas for entry `index` and draws it; -1
  // (no entry chosen) only fills `rect`.
  void DrawEntry(Integer index, const TRect& rect, TOwnerDrawState state);

 protected:
  // OnDrawItem; without one, the entry's text on its background.
  virtual void DrawItem(Integer index, const TRect& rect, TOwnerDrawState state);
  virtual void Change();
  virtual void Select();
  virtual void DropDown();

 private:
  std::unique_ptr<TStrings> items_;
  TComboBoxStyle style_ = csDropDown;
  Integer dropDownCount_ = 8;
  Integer itemHeight_ = 16;
  Integer maxLength_ = 0;
  bool sorted_ = false;
  Integer pendingIndex_ = -1;  // ItemIndex read before the items
  TNotifyEvent onChange_, onSelect_, onDropDown_;
  TDrawItemEvent onDrawItem_;
  std::unique_ptr<TCanvas> canvas_;
};

class TComboBox : public TCustomComboBox {
  FOLIAN_CLASS(TComboBox, TCustomComboBox)

 public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// ---- TListBox -------------------------------------------------------------------------------

class TCustomListBox : public TWinControl {
  FOLIAN_CLASS(TCustomListBox, TWinControl)

 public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* GetItems() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  // The current item or -1; setting it runs no handler.
  Integer GetItemIndex() const;
  void SetItemIndex(Integer v);
  bool GetMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  // Raises EListError for an index out of bounds.
  bool GetSelected(Integer index) const;
  void SetSelected(Integer index, bool v);
  Integer SelCount() const;
  // Where item `index` is shown, in the list's coordinates (scrolled out of
  // view: outside its bounds); empty for an index out of bounds.
  TRect ItemRect(Integer index) const;
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool v);
  Integer GetItemHeight() const { return itemHeight_; }
  void SetItemHeight(Integer v) { itemHeight_ = v; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool IsColorStored() const { return !GetParentColor(); }
  void Clear() { items_->Clear(); }

  void Loaded() override;

  // Platform-internal: the user changed the selection / double-clicked.
  void UserChangedSelection();

 private:
  friend class TListBoxStrings;
  std::unique_ptr<TStrings> items_;
  bool multiSelect_ = false;
  bool sorted_ = false;
  Integer itemHeight_ = 16;
  TBorderStyle borderStyle_ = bsSingle;
  Integer pendingIndex_ = -1;
  int quiet_ = 0;  // > 0 while code changes the selection
};

class TListBox : public TCustomListBox {
  FOLIAN_CLASS(TListBox, TCustomListBox)

 public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// Registers the classes above for streaming.
void RegisterStdCtrlsClasses();

// Platform-internal: stacks a graphic control's widget below the windowed
// controls of its parent (and above the graphic controls placed before it).
void StackGraphicControl(TControl* control);
