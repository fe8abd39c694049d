#pragma once
// The simple report controls:
// - TppCustomComponent: a control placed whole on a page (texts, images,
//   shapes, lines, barcodes). Its generation step places it from its band's
//   generation state and decides whether it still fits; the only state it
//   keeps per page is DrawComponent (a one-byte page record).
// - TppCustomText: a single text. It sizes itself by measuring its caption
//   on the printer (at the printer's resolution), wraps into lines, rotates,
//   carries the delimited-text export settings (Save, SaveOrder, SaveLength)
//   and the OnGetText hook, and fills a TppDrawText on the page.
// - TppLabel: the static text of a layout.
//
// Geometry is in thousandths of a millimetre.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppClass.h"

class TppCustomBand;
class TppGroup;

// The generation state a region gives the components it places (the region
// implements it beside its component interface).
class IppRegionGenerationState {
 public:
  virtual ~IppRegionGenerationState() = default;
  virtual Integer GetCurrentPosition() const = 0;
  virtual Integer GetPageBottom() const = 0;
  virtual bool GetPartialGeneration() const = 0;
  virtual Integer GetPartialAdjustment() const = 0;
  // The lowest stretching object placed so far on this page; nullptr for none.
  virtual TppPrintable* GetLowestStretchable() const = 0;
  // Stretch is on and the region's band is dynamic.
  virtual bool GetCanGrow() const = 0;
};

// The only error a text raises: an alignment outside the three it knows.
FOLIAN_DECLARE_EXCEPTION(EDesignError, EFolianError)

// OnGetText(Sender, var Text)
using TppGetTextEvent = TEventOf<void(TObject* Sender, std::string& Text)>;
// OnFormat(Sender, DisplayFormat, DataType, Value, var Text): the texts that
// format a value (data texts, variables, system variables) let a handler
// make the text.
using TppFormatEvent = TEventOf<void(TObject* Sender, const std::string& DisplayFormat, TppDataType DataType,
                                     const Variant& Value, std::string& Text)>;

// ---- TppCustomComponent --------------------------------------------------------------

class TppCustomComponent : public TppComponent {
  FOLIAN_CLASS(TppCustomComponent, TppComponent)

 public:
  explicit TppCustomComponent(TComponent* aOwner);

  // ---- virtual operations -------------------------------------------------------------
  // Sets the print rectangle and SpaceUsed for the current page from the
  // band's generation state, or sets OutOfSpace when the component does not
  // fit a container that can grow.
  virtual void CalcPrintPosition();
  // Called by CalcPrintPosition once the rectangle is set; may change
  // SpaceUsed. Empty here.
  virtual void MeasureContent() {}

  // ---- overrides ------------------------------------------------------------------------
  // Reprint on an overflow page, OnPrint (which may switch the component
  // on), placement, completion.
  void GenerateOnPage() override;
  // The page record: one byte, DrawComponent.
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  // Reads the legacy Booleans "ShiftWithBand" and "StretchWithBand".
  void DefineProperties(TFiler& aFiler) override;

 private:
  // The band as the generating band it is (nullptr for another band), cast
  // once per band set rather than once per placement.
  TppCustomBand* GeneratingBand();
  Integer castBandChanges_ = -1;
  TppCustomBand* castBand_ = nullptr;
};

// ---- TppCustomText -------------------------------------------------------------------

class TppCustomText : public TppCustomComponent {
  FOLIAN_CLASS(TppCustomText, TppCustomComponent)

 public:
  explicit TppCustomText(TComponent* aOwner);
  ~TppCustomText() override;
  // Renames; the groups breaking on this text follow the new name.
  void SetName(const std::string& aValue) override;

  // ---- virtual operations -------------------------------------------------------------
  // The text before OnGetText: Text here (kept equal to Caption).
  virtual std::string GetValueText();
  virtual void SetDisplayFormat(const std::string& aValue);
  virtual std::string GetDisplayFormat() const { return displayFormat_; }

  // ---- appearance -----------------------------------------------------------------------
  Integer GetAngle() const { return angle_; }
  // -359..-1 are stored plus 360, 0..359 as they are, other values leave the
  // angle; a non-zero angle switches WordWrap off; always re-measures.
  void SetAngle(Integer aValue);
  bool GetCharWrap() const { return charWrap_; }
  void SetCharWrap(bool aValue);
  Integer GetRotatedOriginLeft() const { return rotatedOriginLeft_; }
  Integer GetRotatedOriginTop() const { return rotatedOriginTop_; }

  // ---- delimited-text export settings ---------------------------------------------------
  bool GetSave() const { return save_; }
  // Joins (leaves) the band's save list.
  void SetSave(bool aValue);
  // The position in the band's save list; -1 without a band or unlisted.
  Integer GetSaveOrder() const;
  // While reading the value is kept for the band (GetStreamedSaveOrder);
  // otherwise ChangeSaveOrder.
  void SetSaveOrder(Integer aValue);
  // Moves a saved text to position aValue of its band's save list (as a
  // 16-bit value; negative gives 0, beyond the end the last position).
  void ChangeSaveOrder(Integer aValue);
  // The SaveOrder read from a stream (-1 when none), for the band to apply
  // after loading.
  Integer GetStreamedSaveOrder() const { return streamedSaveOrder_; }
  Integer GetSaveLength() const { return saveLength_; }
  void SetSaveLength(Integer aValue);

  // ---- OnGetText ------------------------------------------------------------------------
  const TppGetTextEvent& GetOnGetText() const { return onGetText_; }
  void SetOnGetText(const TppGetTextEvent& aValue) { onGetText_ = aValue; }
  // Published by the descendants that format values.
  const TppFormatEvent& GetOnFormat() const { return onFormat_; }
  void SetOnFormat(const TppFormatEvent& aValue) { onFormat_ = aValue; }

  // ---- groups that break on this text ---------------------------------------------------
  void AddBreakGroup(TppGroup* aGroup);
  void RemoveBreakGroup(TppGroup* aGroup);
  Integer GetBreakGroupCount() const { return static_cast<Integer>(breakGroups_.size()); }

  // The lines of the text as wrapped for the current page (nullptr before
  // the first wrap).
  TStrings* GetWrappedLines() const { return wrappedLines_.get(); }
  // The save-handler name read from the legacy "OnSave" property.
  const std::string& GetLegacySaveHandlerName() const { return legacySaveHandler_; }

  // Measures the caption on the printer and sets the bounds (Angle 0).
  void CalcAutoSize();
  // The bounds for a measured text W x H (thousandths), by AutoSize, the
  // visible border and the alignment.
  void AdjustBounds(Integer aWidth, Integer aHeight, Integer& aLeft, Integer& aTop, Integer& aNewWidth,
                    Integer& aNewHeight);
  // The bounds of the turned text (Angle not 0).
  void CalcRotatedBounds();

  // ---- overrides ------------------------------------------------------------------------
  void RecalcSize() override;
  void BoundsChanged() override;
  // UserName + ": " + Caption.
  std::string GetDescription() const override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SetCaption(const std::string& aValue) override;
  void SetTextAlignment(TppTextAlignment aValue) override;
  void SetWordWrap(bool aValue) override;
  // GetValueText as OnGetText and the evGetText listeners leave it.
  std::string GetText() const override;
  void MeasureContent() override;
  // Inherited; below 3100 a save handler the text named (its legacy "OnSave")
  // becomes the report's OnSaveText.
  void ConvertVersion(Integer aVersion) override;
  // "OnSave" (read only) and, for a rotated text, "RotatedOriginLeft" and
  // "RotatedOriginTop".
  void DefineProperties(TFiler& aFiler) override;

 private:
  std::vector<TppGroup*> breakGroups_;
  Integer angle_ = 0;
  bool charWrap_ = false;
  std::string displayFormat_;
  Integer rotatedOriginLeft_ = 0;
  Integer rotatedOriginTop_ = 0;
  Integer streamedSaveOrder_ = -1;
  bool save_ = false;
  Integer saveLength_ = 0;
  TppGetTextEvent onGetText_;
  TppFormatEvent onFormat_;
  std::string legacySaveHandler_;
  std::unique_ptr<TStringList> wrappedLines_;
  bool constructing_ = false;
};

// ---- TppLabel -----------------------------------------------------------------------

class TppLabel : public TppCustomText {
  FOLIAN_CLASS(TppLabel, TppCustomText)

 public:
  explicit TppLabel(TComponent* aOwner);

  std::string GetDefaultPropHint() const override;
  // A label whose caption still shows its old UserName follows the new one.
  void SetUserName(const std::string& aValue) override;
};

// ---- script bridge --------------------------------------------------------------------

// TppCustomText: OnGetText (event 53, "Text" by reference), AutoSize,
// CharWrap, Color, Description, RotatedOriginLeft/Top, SaveOrder, Save,
// SaveLength, Text, Transparent; OnFormat is not an event of texts.
class TraTppCustomTextRTTI : public TraTableRTTI<TraTppCustomTextRTTI, TppCustomText, TraTppComponentRTTI> {
  FOLIAN_CLASS(TraTppCustomTextRTTI, TraTppComponentRTTI)

 public:
  static const TraMemberTable& Members();
};
