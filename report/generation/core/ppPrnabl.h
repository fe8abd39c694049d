#pragma once
// TppPrintable: the base of everything placed on a report page. It holds the
// geometry in thousandths of a millimetre (Left, Top, Width and Height are
// views of it in Units), the shared appearance settings (font, border,
// colour, transparency, alignment, word wrap, auto size, caption, text), the
// optional binding to a data pipeline field, the per-page generation state
// the bands read and write, and the creation of the component's draw command
// on a page.
//
// Setters follow one pattern: nothing when the value is unchanged; the
// designer notice with the property's name; store; recalculate the size or
// repaint; DesignChanged; and for a change that affects the layout,
// LayoutChanged (a placed component resets its report). While the component
// is read from a stream the geometry setters only store.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ControlEnums.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtils.h"
#include "report/output/printers/ppPrinter.h"  // GetPrinter answers a complete type for the unit routines

class TppDataPipeline;
class TppDrawCommand;
class TppField;
class TppPage;

// How a designer edits the default property; only stored here.
enum TppPropEditType : Byte { peNone, peDefault, peDataField };

// OnDrawCommandCreate / OnDrawCommandClick(Sender, aDrawCommand)
using TppDrawCommandEvent = TEventOf<void(TObject* Sender, TObject* aDrawCommand)>;

// Object-state flags the printable line reads (besides pstDesigning and
// pstRenameWhileLoading of the object model).
inline constexpr TppStateFlags pstReportAttached = 0x0008;  // copied from the band
inline constexpr TppStateFlags pstNoDesignNotice40 = 0x0040;
inline constexpr TppStateFlags pstNoDesignNotice80 = 0x0080;

class TppPrintable : public TppCacheable {
  FOLIAN_CLASS(TppPrintable, TppCacheable)

 public:
  explicit TppPrintable(TComponent* aOwner);
  // Unlinks the pipeline, frees font and border.
  ~TppPrintable() override;

  // ---- virtual operations, in slot order ---------------------------------------------
  // Recomputes an automatic size after a content or font change; DesignRepaint here.
  virtual void RecalcSize();
  virtual void BoundsChanged();
  // Whether the component may read its field's value now.
  virtual bool IsDataValid() const;
  virtual void CreateDrawCommand(TppPage* aPage);
  virtual void DrawCommandClick(TObject* aDrawCommand);
  virtual void FontChanged();
  virtual std::string GetCaption() const;
  virtual TppDataPipeline* GetDataPipeline() const { return dataPipeline_; }
  virtual std::string GetDefaultPropHint() const;
  virtual std::string GetDescription() const { return GetUserName(); }
  virtual TObject* GetDesignReference() const = 0;
  virtual Integer GetLanguageIndex() const = 0;
  // nullptr here; a placed component answers its report's printer.
  virtual TppPrinter* GetPrinter() const { return nullptr; }
  virtual bool GetShiftWithParent() const { return false; }
  // With state flag 1 and not printing: event evRepaintNeeded.
  virtual void DesignRepaint();
  // Called for every object of a band when a page or column starts.
  virtual void PageStart() {}
  virtual void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand);
  virtual void EnableDrawing();
  virtual void SetAlignment(TAlignment aValue);
  virtual void SetAutoSize(bool aValue);
  virtual void SetBorder(TppBorder* aValue);
  virtual void SetColor(TColor aValue);
  virtual void SetCaption(const std::string& aValue);
  virtual void SetDataField(const std::string& aValue);
  virtual void SetDataPipeline(TppDataPipeline* aValue);
  virtual void SetFont(TFont* aValue);
  virtual void SetForceJustifyLastLine(bool aValue);
  virtual void SetmmHeight(Integer aValue);
  virtual void SetmmLeft(Integer aValue);
  virtual void SetmmTop(Integer aValue);
  virtual void SetmmWidth(Integer aValue);
  virtual void SetParentHeight(bool aValue);
  virtual void SetParentWidth(bool aValue);
  virtual void SetReprintOnOverFlow(bool aValue);
  virtual void SetResetOnCompute(bool aValue);
  virtual void SetShiftWithParent(bool) {}
  virtual void SetSpaceUsed(Integer aValue);
  virtual void SetStretchWithParent(bool aValue);
  virtual void SetTextAlignment(TppTextAlignment aValue);
  virtual void SetTransparent(bool aValue);
  virtual void SetWordWrap(bool aValue);
  virtual void SetUnits(TppUnitType aValue);
  // The client rectangle in screen pixels; GetPixelClientRect here.
  virtual void GetClientRect(TRect& aRect) const;
  // Event evBoundsChange.
  virtual void NotifyBoundsChange();
  virtual std::string GetClassCaption() const { return ClassName(); }
  virtual void BandPrintEnding();
  virtual bool SupportsFullJustification() const { return false; }
  virtual void BandPrintStarting();
  virtual void Clear();
  // Data texts and calculations take their next value here.
  virtual void Compute() {}
  virtual void ReplaceDataFieldName(TppDataPipeline* aPipeline, const std::string& aOldName,
                                    const std::string& aNewName);
  virtual void ResetLookAhead() {}
  virtual void ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName);
  // The component's generation step on the current page.
  virtual void GenerateOnPage() = 0;
  virtual void GetBackground(TColor& aColor, bool& aTransparent) const;
  virtual void GetFontColor(TColor& aColor, bool& aTransparent) const;
  virtual std::string GetText() const { return text_; }
  virtual void AddDataPipeline(std::vector<TppDataPipeline*>& aList);
  virtual void GetOptionNames(TStrings*) {}
  virtual bool HasColor() const { return true; }
  virtual bool HasFont() const { return true; }
  virtual void ResetGenerationState();
  virtual bool ClearOnReset() const { return false; }
  virtual bool IsDataAware() const { return false; }
  // Called for every object of a band when the report's language changes.
  virtual void LanguageChanged() {}
  virtual bool IsPrinting() const { return false; }
  virtual void PrintToPage(TppPage* aPage);
  // Empty here; a placed component resets its report.
  virtual void LayoutChanged() {}
  // Binds the pipeline named by the stream (after loading).
  virtual void ResolveDataPipeline(const std::vector<TppDataPipeline*>& aPipelineList);
  virtual void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  virtual void SetText(const std::string& aValue);
  virtual void SetBackground(TColor aColor, bool aTransparent);
  virtual void SetFontColor(TColor aColor);
  virtual void SetPenWidth(Integer) {}
  // Before the first generation run: re-arms the data field check.
  virtual void Initialize();
  // At the start of every run: re-arms the data field check.
  virtual void Prepare();
  // Converts what an older layout stored (aVersion as ppVersionToInteger gives it).
  virtual void ConvertVersion(Integer aVersion);
  // Not a slot of the original table; virtual so that descendants may add to it.
  virtual void SetVisible(bool aValue);

  // ---- geometry in Units ------------------------------------------------------------------
  Single GetLeft() const;
  Single GetTop() const;
  Single GetWidth() const;
  Single GetHeight() const;
  void SetLeft(Single aValue);
  void SetTop(Single aValue);
  void SetWidth(Single aValue);
  void SetHeight(Single aValue);
  Integer GetmmLeft() const { return mmLeft_; }
  Integer GetmmTop() const { return mmTop_; }
  Integer GetmmWidth() const { return mmWidth_; }
  Integer GetmmHeight() const { return mmHeight_; }
  // Screen-pixel views (truncated).
  Integer GetspLeft() const;
  Integer GetspTop() const;
  Integer GetspWidth() const;
  Integer GetspHeight() const;
  void SetspLeft(Integer aValue);
  void SetspTop(Integer aValue);
  void SetspWidth(Integer aValue);
  void SetspHeight(Integer aValue);
  TRect GetPixelBounds() const;
  TRect GetPixelClientRect() const;
  // Left, top, width, height in screen pixels.
  void SetPixelBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  // The unit routines with GetPrinter passed only for utPrinterPixels.
  Single FromMMThousandths(Integer aValue, TppUnitType aUnits, bool aVertical) const;
  Integer ToMMThousandths(TppUnitType aUnits, bool aVertical, Single aValue) const;
  TppUnitType GetUnits() const { return units_; }

  // ---- appearance ---------------------------------------------------------------------------
  TAlignment GetAlignment() const { return alignment_; }
  bool GetAutoSize() const { return autoSize_; }
  TppBorder* GetBorder() const { return border_; }
  TColor GetColor() const { return color_; }
  TppFont* GetFont() const { return font_; }
  bool GetForceJustifyLastLine() const { return forceJustifyLastLine_; }
  TppTextAlignment GetTextAlignment() const { return textAlignment_; }
  bool GetTransparent() const { return transparent_; }
  bool GetVisible() const { return visible_; }
  bool GetWordWrap() const { return wordWrap_; }
  bool GetParentHeight() const { return parentHeight_; }
  bool GetParentWidth() const { return parentWidth_; }
  bool GetReprintOnOverFlow() const { return reprintOnOverFlow_; }
  bool GetStretchWithParent() const { return stretchWithParent_; }
  Integer GetZOrder() const { return zOrder_; }
  void SetZOrder(Integer aValue) { zOrder_ = aValue; }

  // ---- data binding ---------------------------------------------------------------------------
  const std::string& GetDataField() const { return dataField_; }
  const std::string& GetDataPipelineName() const { return dataPipelineName_; }
  void SetDataPipelineName(const std::string& aValue) { dataPipelineName_ = aValue; }
  TppPropEditType GetDefaultPropEditType() const { return defaultPropEditType_; }
  const std::string& GetDefaultPropName() const { return defaultPropName_; }
  bool GetLookupPipeline() const { return lookupPipeline_; }
  bool GetDataFieldCheck() const { return dataFieldCheck_; }
  const std::string& GetLegacyReportField() const { return legacyReportField_; }

  // ---- generation state -------------------------------------------------------------------------
  bool GetDrawComponent() const { return drawComponent_; }
  void SetDrawComponent(bool aValue) { drawComponent_ = aValue; }
  bool GetGenerationComplete() const { return generationComplete_; }
  void SetGenerationComplete(bool aValue) { generationComplete_ = aValue; }
  bool GetOutOfSpace() const { return outOfSpace_; }
  void SetOutOfSpace(bool aValue) { outOfSpace_ = aValue; }
  bool GetOverFlow() const { return overFlow_; }
  void SetOverFlow(bool aValue) { overFlow_ = aValue; }
  bool GetResetOnCompute() const { return resetOnCompute_; }
  Integer GetSpaceUsed() const { return spaceUsed_; }
  // The part printed on the current page (left, top, right, bottom), thousandths.
  const TRect& GetPrintRect() const { return printRect_; }
  void SetPrintRect(const TRect& aValue) { printRect_ = aValue; }
  // OnPrint when assigned, then event evPrint.
  void DoOnPrint();

  // ---- events ------------------------------------------------------------------------------------
  const TNotifyEvent& GetOnPrint() const { return onPrint_; }
  void SetOnPrint(const TNotifyEvent& aValue) { onPrint_ = aValue; }
  const TppDrawCommandEvent& GetOnDrawCommandCreate() const { return onDrawCommandCreate_; }
  void SetOnDrawCommandCreate(const TppDrawCommandEvent& aValue) { onDrawCommandCreate_ = aValue; }
  const TppDrawCommandEvent& GetOnDrawCommandClick() const { return onDrawCommandClick_; }
  // Points at this object until it is destroyed (then at nullptr): handlers
  // that may outlive it hold a copy and call it only while it lives.
  std::shared_ptr<TppPrintable*> GetSelfReference() const { return self_; }
  void SetOnDrawCommandClick(const TppDrawCommandEvent& aValue) { onDrawCommandClick_ = aValue; }

  // The class of the command CreateDrawCommand makes; nullptr draws nothing.
  TClass GetDrawCommandClass() const { return drawCommandClass_; }

  // ---- overrides ------------------------------------------------------------------------------------
  void DefineProperties(TFiler& aFiler) override;
  void Loaded() override;
  void ReadState(TReader& aReader) override;
  void SetName(const std::string& aValue) override;
  void StateChanged(TppStateFlags aFlags) override;
  void SetUserName(const std::string& aValue) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // NotifyDesignerModified only when not printing and neither flag $40 nor $80 is set.
  void DesignChanged() override;

 protected:
  void SetDrawCommandClass(TClass aValue) { drawCommandClass_ = aValue; }
  void SetDefaultPropEditType(TppPropEditType aValue) { defaultPropEditType_ = aValue; }
  void SetDefaultPropName(const std::string& aValue) { defaultPropName_ = aValue; }
  // True while reading or loading a stream.
  bool IsReadingOrLoading() const;
  // csReading or csLoading, unless state flag $20 is set.
  bool IsStreamingUnlessRenaming() const;
  bool IsDesignState() const { return (GetState() & pstDesigning) != 0; }
  // The field of DataField in the pipeline, by name ignoring case; nullptr when none.
  TppField* FindDataField() const;
  // The pipeline's display name (alias) of DataField, or DataField itself.
  std::string DataFieldDisplayName() const;

  // Geometry and settings; descendants that compute sizes store through these.
  Integer mmLeft_ = 0;
  Integer mmTop_ = 0;
  Integer mmWidth_ = 0;
  Integer mmHeight_ = 0;
  Integer lastmmWidth_ = 0;
  Integer lastmmHeight_ = 0;
  mutable std::string caption_;
  std::string text_;
  TRect printRect_{0, 0, 0, 0};

 private:
  void BorderChanged(TObject* aSender);
  void FontChangedHandler(TObject* aSender);
  void WriteMM(TWriter& aWriter, Integer aValue);
  // A new draw command of drawCommandClass_ (nullptr when the class makes
  // none), owned by the caller.
  TppDrawCommand* NewDrawCommand();
  // Gives a clickable command without a click handler the one that reaches
  // this component.
  void LinkClick(TppDrawCommand* aCommand);

  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = false;
  TppBorder* border_ = nullptr;
  TColor color_ = 0xFFFFFF;
  std::string dataField_;
  TppDataPipeline* dataPipeline_ = nullptr;
  std::string dataPipelineName_;
  TppPropEditType defaultPropEditType_ = peDefault;
  std::string defaultPropName_;
  TClass drawCommandClass_ = nullptr;
  // Whether checkedCommandClass_ (the class last checked) makes draw commands.
  TClass checkedCommandClass_ = nullptr;
  bool classMakesCommands_ = false;
  bool drawComponent_ = false;
  TppFont* font_ = nullptr;
  bool forceJustifyLastLine_ = false;
  bool generationComplete_ = false;
  bool lookupPipeline_ = false;
  TppDrawCommandEvent onDrawCommandCreate_;
  TppDrawCommandEvent onDrawCommandClick_;
  TNotifyEvent onPrint_;
  bool outOfSpace_ = false;
  bool overFlow_ = false;
  bool parentHeight_ = false;
  bool parentWidth_ = false;
  bool reprintOnOverFlow_ = false;
  bool resetOnCompute_ = false;
  Integer spaceUsed_ = 0;
  bool stretchWithParent_ = false;
  TppTextAlignment textAlignment_ = taLeftJustified;
  bool transparent_ = false;
  TppUnitType units_ = utInches;
  bool visible_ = true;
  bool wordWrap_ = false;
  Integer zOrder_ = 0;
  mutable bool dataFieldCheck_ = false;
  std::string legacyReportField_;
  // Points at this object until it is destroyed: the click handlers of the
  // draw commands it made (pages may outlive it) call it only while it lives.
  std::shared_ptr<TppPrintable*> self_;
};

// Publishes a printable's bounds in the report's Units, in their published
// order (not stored: the stream carries the thousandths of a millimetre).
template <class T>
void ppDescribePrintableViews(TClassBuilder<T>& b) {
  b.Property("Height", &T::GetHeight, &T::SetHeight).NotStored();
  b.Property("Left", &T::GetLeft, &T::SetLeft).NotStored();
  b.Property("Top", &T::GetTop, &T::SetTop).NotStored();
  b.Property("Width", &T::GetWidth, &T::SetWidth).NotStored();
}

// True when sending aEventID from aSender reaches a listener (one whose
// event set holds the id). An event nobody hears needs no parameter list.
bool ppEventHeard(const TppCommunicator& aSender, Integer aEventID);

// Script bridge of TppPrintable: its events and properties; other names go to
// the relative's bridge.
class TraTppPrintableRTTI : public TraTableRTTI<TraTppPrintableRTTI, TppPrintable, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppPrintableRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
