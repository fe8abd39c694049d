#pragma once
// The themed edit item: the framework's edit-box item measured with the
// current theme's metrics and painted through the theme's edit operations.
// It adds text alignment, a password character, a read-only switch, separate
// font settings for the caption and for the edited text, and a change event
// that follows every keystroke. In-place editing itself stays the
// framework's; this unit configures the edit control when editing begins and
// listens to it while it runs.
#include <memory>
#include <string>

#include "platform/gui/Controls.h"
#include "platform/gui/StdCtrls.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/views/ppTBEditItem.h"

// The edit control of a themed editing run (the one-line edit, whose
// Alignment the item sets).
class TppVexaEdit : public TEdit {
  FOLIAN_CLASS(TppVexaEdit, TEdit)

 public:
  explicit TppVexaEdit(TComponent* owner) : TEdit(owner) {}
};

using TppVexaEditChange = TEventOf<void(TObject* Sender, const std::string& Text)>;

class TppVexaEditItem : public TppTBEditItem {
  FOLIAN_CLASS(TppVexaEditItem, TppTBEditItem)

 public:
  explicit TppVexaEditItem(TComponent* AOwner);
  ~TppVexaEditItem() override;

  // ---- properties ----
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TFontSettings* GetEditorFontSettings() const { return editorFontSettings_.get(); }
  void SetEditorFontSettings(TFontSettings* Value) { editorFontSettings_->Assign(Value); }
  TFontSettings* GetFontSettings() const { return fontSettings_.get(); }
  void SetFontSettings(TFontSettings* Value) { fontSettings_->Assign(Value); }
  // Shown once per character of the text instead of the text; 0: the text.
  char GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  // The item's image drawn at the left inside the box.
  bool GetShowImage() const { return showImage_; }
  void SetShowImage(bool Value);
  // The widest text the box is to show whole: the box grows beyond
  // EditWidth where the current theme's frame and margins and the editor
  // font leave too little room for it. Empty: EditWidth alone.
  const std::string& GetWidestText() const { return widestText_; }
  void SetWidestText(const std::string& Value);
  const TppVexaEditChange& GetOnChange() const { return onChange_; }
  void SetOnChange(const TppVexaEditChange& Value) { onChange_ = Value; }

  // Character keys held down in the edit control now.
  Integer KeyCount() const { return keyCount_; }

  // ---- overrides ----
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;
  TppTBPopupWindowClass PopupWindowClassFor() override;
  void PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                     TppTBPopupPlacement& Placement) override;
  // Configures the edit control, then OnBeginEdit, then listens to the
  // control while the run lasts.
  void DoBeginEdit(TppTBEditItemViewer* Viewer) override;
  // OnChange, unless the edit control reports the text reported last.
  void TextChangedHook(Integer Reason) override;

  // ---- new virtual operations ----
  // Completes the typed text; answers whether it did (nothing completes
  // here). A completion is taken only when it extends the typed text.
  virtual bool CompleteText(std::string& Text);
  virtual void FireChange(const std::string& Text);
  virtual Integer EffectiveImageIndex();
  // The edit control's text changed: completion while a character key is
  // down, then OnChange for a text not reported yet.
  virtual void EditTextChanged(TEdit* Edit);

 private:
  friend class TppVexaEditItemViewer;

  TAlignment alignment_ = taLeftJustify;
  Integer keyCount_ = 0;
  std::unique_ptr<TFontSettings> editorFontSettings_;
  std::unique_ptr<TFontSettings> fontSettings_;
  bool changing_ = false;
  std::string lastText_;
  char passwordChar_ = 0;
  bool readOnly_ = false;
  bool showImage_ = false;
  std::string widestText_;
  TppVexaEditChange onChange_;
};

class TppVexaEditItemViewer : public TppTBEditItemViewer {
  FOLIAN_CLASS(TppVexaEditItemViewer, TppTBEditItemViewer)

 public:
  TppVexaEditItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel);
  ~TppVexaEditItemViewer() override;

  // ---- overrides ----
  void CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) override;
  // Reports the final text through OnChange when it differs from the text
  // reported while typing.
  bool DoExecute() override;
  bool UsesToolbarSize() override;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool UsesToolbarStyle() override;
  TppTBEditControlClass EditControlClass() override;
  TRect GetEditRect() override;

  // ---- new virtual operations ----
  // Sees every message of the edit control before it; counts the character
  // keys held down. Answers False (the message goes on).
  virtual bool FilterEditMessage(TMessage& Message);
  virtual void GetItemState(TppVexaItemState& State, bool IsSelected, bool IsPushed, bool UseDisabledShadow);
  virtual void GetEditFrameInfo(TppVexaEditBoxState& Info, const TppVexaItemState& State);
  virtual Integer GetLeftButtonWidth();
  virtual Integer GetRightButtonWidth();
  virtual bool ShowImage();

 private:
  friend class TppVexaEditItem;
  // Starts and ends listening to the edit control of a run.
  void HookEditControl(TEdit* Edit);
  void UnhookEditControl();
  void EditChanged(TObject* Sender);
  TppVexaEditItem* VexaItem() const;
  // The caption width (ampersands removed) in the caption font; 0 for none.
  Integer CaptionWidth();
  // The box's width: EditWidth, or what the widest text needs when more.
  Integer BoxWidth();

  Integer observerId_ = 0;
  TWndHandle hookedWnd_ = NoWindow;
  // Expires when the viewer is freed.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// True for the virtual keys that type a character (space, digits, letters,
// the numeric pad and the punctuation keys).
bool ppVexaIsCharacterKey(Word Key);
