/*
 * Wraps multi-line text into a box on the page, carries what does not fit to later pages, and
 * hands the wrapped lines to a text draw command. Text is fetched through GetLines, which runs the
 * virtual RefreshLines first, so a data memo reloads from its field or handler whenever its text
 * is asked for. WrapContents starts at continuationOffset_ and moves it forward; the page record
 * saves that offset with the repeat flags, so a page can be generated again from the same point.
 * Lengths are held in thousandths of a millimetre and converted to Units in the getters and
 * setters.
 */
#include "report/generation/printables/ppMemo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/text/ppPlainText.h"

// ---- streaming classes ------------------------------------------------------------------

namespace {
// The published properties both memos share.
template <class T>
void DescribeMemo(TClassBuilder<T>& b) {
  // Runs once for TppMemo and once for TppDBMemo, so a property added here appears in both. Where
  // a property has a Default, keep it equal to the value the constructor sets: a value left out as
  // default comes back as whatever the constructor made it.
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("Border", &T::GetBorder, [](T* t, TppBorder* v) { t->SetBorder(v); });
  b.Property("CharWrap", &T::GetCharWrap, &T::SetCharWrap);  // stored always
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("Font", &T::GetFont, [](T* t, TppFont* v) { t->SetFont(v); });
  b.Property("ForceJustifyLastLine", &T::GetForceJustifyLastLine,
             [](T* t, const bool& v) { t->SetForceJustifyLastLine(v); })
      .Default(0);
  b.Property("KeepTogether", &T::GetKeepTogether, &T::SetKeepTogether).Default(0);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow, [](T* t, const bool& v) { t->SetReprintOnOverFlow(v); })
      .Default(0);
  b.Property("ShiftRelativeTo", &T::GetShiftRelativeTo, [](T* t, TppStretchable* v) { t->SetShiftRelativeTo(v); });
  b.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(0);
  // Streaming goes through GetTabStopPositions, which answers raw thousandths, or an empty list,
  // while the component is being written.
  b.Property("TabStopPositions", &T::GetTabStopPositions, &T::SetTabStopPositions);
  b.Property("TextAlignment", &T::GetTextAlignment, [](T* t, const TppTextAlignment& v) { t->SetTextAlignment(v); })
      .Default(taLeftJustified);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  // Views in Units; the streams carry the mm values (DefineProperties).
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("Height", &T::GetHeight, &T::SetHeight).NotStored();
  b.Property("Leading", &T::GetLeading, &T::SetLeading).NotStored();
  b.Property("Left", &T::GetLeft, &T::SetLeft).NotStored();
  b.Property("OverFlowOffset", &T::GetOverFlowOffset, &T::SetOverFlowOffset).NotStored();
  b.Property("Top", &T::GetTop, &T::SetTop).NotStored();
  b.Property("Width", &T::GetWidth, &T::SetWidth).NotStored();
}
}  // namespace

// Publishes no properties itself; the two concrete memos get the shared set from DescribeMemo.
FOLIAN_IMPLEMENT_CLASS(TppCustomMemo, TppStretchable, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppMemo, TppCustomMemo, [](TClassBuilder<TppMemo>& b) {
  using T = TppMemo;
  DescribeMemo(b);
  b.Property("Caption", [](const T* t) { return t->GetCaption(); }, [](T* t, const std::string& v) { t->SetCaption(v); });
  b.Property("Lines", &T::GetLines, [](T* t, TStrings* v) { t->SetLines(v); });
})

FOLIAN_IMPLEMENT_CLASS(TppDBMemo, TppCustomMemo, [](TClassBuilder<TppDBMemo>& b) {
  using T = TppDBMemo;
  // Lines is not published here, unlike in TppMemo: the content comes from the pipeline or the
  // handler.
  DescribeMemo(b);
  // The default of 1 matches the autoDisplay_ initialiser; change both together.
  b.Property("AutoDisplay", &T::GetAutoDisplay, &T::SetAutoDisplay).Default(1);
  b.Property("DataField", &T::GetDataField, [](T* t, const std::string& v) { t->SetDataField(v); });
  b.Property("DataPipeline", [](const T* t) { return t->GetDataPipeline(); },
             [](T* t, TppDataPipeline* v) { t->SetDataPipeline(v); });
  b.Property("OnGetMemo", &T::GetOnGetMemo, &T::SetOnGetMemo);
  b.Property("ParentDataPipeline", &T::GetParentDataPipeline,
             [](T* t, const bool& v) { t->SetParentDataPipeline(v); })
      .Default(1);
  b.Property("ResetGroup", &T::GetResetGroup, [](T* t, TppCommunicator* v) { t->SetResetGroup(v); });
  b.Property("SuppressRepeatedValues", &T::GetSuppressRepeatedValues, &T::SetSuppressRepeatedValues).Default(0);
})

namespace {
// Offsets of the memo's page record beyond the stretchable's part.
constexpr Integer kOffKeptTogether = 2;
// Offset 12 is the last field of the base memo's record, which MemoRecordSize ends at 16.
constexpr Integer kOffContinuation = 12;
// The data memo's extension.
constexpr Integer kOffPrintedOnce = 10;
// The first byte past the base memo's 16. With the flag at 17 it makes up the 18 bytes of
// DBMemoRecordSize, so another field at the end needs a larger size constant as well.
constexpr Integer kOffRepeated = 16;
constexpr Integer kOffResetOnCompute = 17;
// Layouts before this version stored the leading in screen pixels.
constexpr Integer kLeadingInMicronsVersion = 3000;
}  // namespace

// ---- TppCustomMemo --------------------------------------------------------------------------

TppCustomMemo::TppCustomMemo(TComponent* aOwner)
    : TppStretchable(aOwner),
      lines_(std::make_unique<TStringList>()),
      memoStream_(std::make_unique<TMemoryStreamObject>()),
      printLines_(std::make_unique<TStringList>()),
      tabStops_(std::make_unique<TStringList>()),
      tabStopsInUnits_(std::make_unique<TStringList>()) {
  // TppDBMemo's constructor runs after this one and replaces the size with its own larger one.
  // SaveToCache and RestoreFromCache ask for the size at run time, so both classes share them.
  SetCacheRecordSize(MemoRecordSize);
  // PropertiesToDrawCommand fills in only a TppDrawText, so this class and the cast there belong
  // together.
  SetDrawCommandClass(TppDrawText::StaticClass());
}

TppCustomMemo::~TppCustomMemo() = default;

void TppCustomMemo::DefineProperties(TFiler& aFiler) {
  TppStretchable::DefineProperties(aFiler);
  const auto* ancestor = dynamic_cast<const TppCustomMemo*>(aFiler.Ancestor);
  // Written when there is no ancestor memo or when its leading differs; an inherited layout
  // therefore stores only a changed leading.
  aFiler.DefineProperty(
      "mmLeading", [this](TReader& r) { mmLeading_ = ReadLength(r, "mmLeading"); },
      [this](TWriter& w) { w.WriteInteger(mmLeading_); }, !ancestor || ancestor->mmLeading_ != mmLeading_);
  // An old layout's position value: read and dropped.
  aFiler.DefineProperty("Position", [](TReader& r) { ppReadIntegerValue(r); }, nullptr, false);
}

void TppCustomMemo::WriteState(TWriter& aWriter) {
  // GetTabStopPositions reads this pointer while the base class writes the properties. It is valid
  // only during this call, so it is reset on the normal path and on an exception alike; otherwise
  // a later write could compare with an ancestor that is gone.
  writeAncestor_ = dynamic_cast<const TppCustomMemo*>(aWriter.Ancestor);
  try {
    TppStretchable::WriteState(aWriter);
  } catch (...) {
    writeAncestor_ = nullptr;
    throw;
  }
  writeAncestor_ = nullptr;
}

// Must use the same offsets as ReadMemoRecord. TppDBMemo extends both and calls these first.
void TppCustomMemo::WriteMemoRecord(TppCacheRecord& aRecord) const {
  WriteStretchRecord(aRecord);
  aRecord.SetBoolean(kOffKeptTogether, GetKeptTogether());
  aRecord.SetInteger(kOffContinuation, continuationOffset_);
}

void TppCustomMemo::ReadMemoRecord(const TppCacheRecord& aRecord) {
  ReadStretchRecord(aRecord);
  SetKeptTogether(aRecord.GetBoolean(kOffKeptTogether));
  continuationOffset_ = aRecord.GetInteger(kOffContinuation);
}

void TppCustomMemo::SaveToCache(Integer aPage) {
  // The record is sized for the actual class, and the virtual WriteMemoRecord then fills in the
  // derived fields too.
  TppCacheRecord record(GetCacheRecordSize());
  WriteMemoRecord(record);
  WriteCacheRecord(aPage, record);
}

void TppCustomMemo::RestoreFromCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  ReadCacheRecord(aPage, record);
  // Only flags and the offset come back, not the wrapped lines. printLines_ is filled again when
  // WrapContents runs from the restored offset.
  ReadMemoRecord(record);
}

void TppCustomMemo::FontChanged() {
  TppStretchable::FontChanged();
  if (GetStretch()) LayoutChanged();
}

void TppCustomMemo::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppStretchable::PropertiesToDrawCommand(aDrawCommand);
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  // A command of another class keeps just what the base class gave it.
  if (!text) return;
  const TRect& rect = GetPrintRect();
  text->SetAlignment(GetAlignment());
  text->SetColor(GetColor());
  text->SetDataType(dtMemo);
  text->SetLeft(rect.Left);
  text->SetTop(rect.Top);
  text->SetWidth(rect.Right - rect.Left);
  text->SetHeight(rect.Bottom - rect.Top);
  text->SetFont(GetFont());
  text->SetTextAlignment(GetTextAlignment());
  text->SetForceJustifyLastLine(GetForceJustifyLastLine());
  text->SetIsMemo(true);
  text->SetLeading(mmLeading_);
  text->SetTransparent(GetTransparent());
  text->SetWordWrap(true);
  // These are the stored stops in thousandths, not the Units copy that GetTabStopPositions hands
  // out.
  text->SetTabStopPositions(tabStops_.get());
  // The device draws exactly the lines wrapped for this page.
  text->SetWrappedText(printLines_.get());
}

std::string TppCustomMemo::GetText() const { return GetLines()->GetText(); }

void TppCustomMemo::SetText(const std::string& aValue) {
  lines_->SetText(aValue);
  // The call is virtual: a data memo that reloads here replaces the assigned text with that of its
  // field or handler.
  RefreshLines();
}

void TppCustomMemo::ResetGenerationState() {
  TppStretchable::ResetGenerationState();
  // A new run has to begin at the first character, not where an interrupted run stopped.
  continuationOffset_ = 0;
}

void TppCustomMemo::ConvertVersion(Integer aVersion) {
  TppStretchable::ConvertVersion(aVersion);
  if (aVersion < kLeadingInMicronsVersion)
    mmLeading_ = ppToMMThousandths(utScreenPixels, true, nullptr, static_cast<Single>(mmLeading_));
}

// ---- lines ------------------------------------------------------------------------------------

TStrings* TppCustomMemo::GetLines() const {
  // The getter is const but does real work: on a data memo it may read the field again or run the
  // OnGetMemo handler. Code that needs the text several times should keep a copy.
  const_cast<TppCustomMemo*>(this)->RefreshLines();
  return lines_.get();
}

void TppCustomMemo::SetLines(TStrings* aValue) {
  // GetLines hands out lines_ itself, so a caller may edit that list and assign it back; the copy
  // is then skipped, but the refresh still brings the memo stream up to date. A null list leaves
  // the lines as they are, whereas SetTabStopPositions clears on null.
  if (aValue && aValue != lines_.get()) lines_->Assign(*aValue);
  RefreshLines();
}

void TppCustomMemo::RefreshLines() {
  const std::string text = lines_->GetText();
  memoStream_->Clear();
  if (!text.empty()) memoStream_->Write(text.data(), static_cast<Int64>(text.size()));
  // Writing leaves the position at the end; rewinding lets a reader start with the first byte.
  memoStream_->SetPosition(0);
  DesignRepaint();
}

TMemoryStreamObject* TppCustomMemo::GetMemoStream() const {
  const_cast<TppCustomMemo*>(this)->RefreshLines();
  return memoStream_.get();
}

std::unique_ptr<char[]> TppCustomMemo::GetMemoBuffer() const {
  TMemoryStream* stream = GetMemoStream();
  const Int64 size = stream->GetSize();
  if (size == 0) return nullptr;
  // One byte more than the text, for the terminating zero: a text of 5 bytes gets a buffer of 6.
  auto buffer = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
  std::memcpy(buffer.get(), stream->GetMemory(), static_cast<size_t>(size));
  buffer[static_cast<size_t>(size)] = '\0';
  return buffer;
}

// ---- settings ---------------------------------------------------------------------------------

Single TppCustomMemo::GetLeading() const { return FromMMThousandths(mmLeading_, GetUnits(), true); }

void TppCustomMemo::SetLeading(Single aValue) {
  if (IsReadingOrLoading()) {
    // Old layouts stored the leading raw; ConvertVersion converts it. The
    // checked truncation refuses a value beyond the integer range.
    const Integer leading = ppToMMThousandths(utMMThousandths, true, nullptr, aValue);
    // A negative leading is an error while loading, but outside loading it is raised to 0 further
    // down.
    if (leading < 0) throw EReadError(Format(msg::InvalidPropertyValueFor, {leading, "Leading"}));
    mmLeading_ = leading;
    return;
  }
  // Announced while mmLeading_ still holds the old value; repaint and layout follow the change.
  NotifyDesignerProperty("Leading");
  mmLeading_ = std::max<Integer>(ToMMThousandths(GetUnits(), true, aValue), 0);
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

Integer TppCustomMemo::GetspLeading() const {
  return static_cast<Integer>(std::trunc(ppFromMMThousandths(mmLeading_, utScreenPixels, true, nullptr)));
}

void TppCustomMemo::SetCharWrap(bool aValue) {
  if (aValue == charWrap_) return;
  NotifyDesignerProperty("CharWrap");
  charWrap_ = aValue;
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

TStrings* TppCustomMemo::GetTabStopPositions() const {
  // Loading fills the stored list directly, with no conversion, because the layout holds
  // thousandths.
  if (IsReadingOrLoading()) return tabStops_.get();
  if (ComponentState().Contains(csWriting)) {
    // Nothing to write when the ancestor holds the same stops.
    if (writeAncestor_ && writeAncestor_->tabStops_->Equals(*tabStops_)) {
      // An empty list stands for "same as the ancestor", so the stops are not stored twice.
      tabStopsInUnits_->Clear();
      return tabStopsInUnits_.get();
    }
    return tabStops_.get();
  }
  // The caller gets a converted copy that the next call overwrites. Editing it does not touch
  // tabStops_; the changed list has to go through SetTabStopPositions.
  tabStopsInUnits_->Assign(*tabStops_);
  ppStringsFromMMThousandths(tabStopsInUnits_.get(), GetUnits(), false, GetPrinter());
  return tabStopsInUnits_.get();
}

void TppCustomMemo::SetTabStopPositions(TStrings* aValue) {
  NotifyDesignerProperty("TabStopPositions");
  if (aValue != tabStops_.get()) {
    if (aValue) tabStops_->Assign(*aValue);
    else tabStops_->Clear();
  }
  // Values from a layout are already in thousandths, and converting them would scale them a second
  // time. Outside loading they arrive in Units and are converted in place below.
  if (IsReadingOrLoading()) return;
  ppStringsToMMThousandths(tabStops_.get(), GetUnits(), false, GetPrinter());
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

// ---- generation -------------------------------------------------------------------------------

void TppCustomMemo::GenerateContents() { WrapContents(); }

// Sets the printed lines, the space used, the overflow flag and the offset for the next page. For
// example, with 500 bytes of text and a first page that stops at byte 320, the offset becomes 320
// and overflow is set; the next page wraps from 320, reaches the end, and puts the offset back to
// 0.
void TppCustomMemo::WrapContents() {
  TObject* printer = GetPrinter();
  const TRect rect = GetPrintRect();

  TppTextWrapper wrapper;
  wrapper.Box = rect;
  wrapper.TextAlignment = GetTextAlignment();
  wrapper.AutoSize = false;
  wrapper.CharWrap = charWrap_;
  wrapper.Font = GetFont();
  wrapper.Leading = mmLeading_;
  wrapper.SetTabStops(tabStops_.get());
  wrapper.Printer = printer;

  // Stretching needs both the memo's own setting and a parent that can stretch; if either is
  // missing, the box keeps its height.
  if (!(GetStretch() && ParentCanStretch())) {
    // A fixed box: the lines that do not fit are dropped.
    continuationOffset_ = 0;
    wrapper.Text = GetText();
    wrapper.StartOffset = 0;
    wrapper.Wrap();
    printLines_->Assign(*wrapper.GetLines());
    // A fixed box takes up its full height, however few lines it holds.
    SetSpaceUsed(GetmmHeight());
    SetOverFlow(false);
    return;
  }

  // The offsets count bytes in this joined text, so continuing correctly relies on GetText giving
  // the same text on the next page.
  wrapper.Text = GetText();
  const Integer length = static_cast<Integer>(wrapper.Text.size());
  // Where this page's portion starts.
  const Integer start = continuationOffset_;
  // Wrap reports the end of the text as -1 or as an offset at or past the length. An empty text
  // has length 0, so it never counts as remaining.
  auto textRemains = [length](Integer aOffset) { return aOffset != -1 && aOffset < length; };

  wrapper.StartOffset = start;
  wrapper.Wrap();
  if (wrapper.GetLines()->GetCount() == 0 && textRemains(wrapper.StartOffset) && !ContentPrintedBefore()) {
    // Not one line fits although nothing printed before the memo on this
    // page: no later page offers more room. Place one line anyway so that
    // generation moves on.
    wrapper.Box.Bottom = wrapper.Box.Top + wrapper.GetLineHeight();
    // The first Wrap has moved StartOffset, so it is set back before the second attempt. With Top
    // at 10000 and a line height of 4200, the box now ends at 14200 and has room for one line.
    wrapper.StartOffset = start;
    wrapper.Wrap();
  }
  printLines_->Assign(*wrapper.GetLines());
  continuationOffset_ = wrapper.StartOffset;

  Integer lineHeight = 0;
  // Called only for the line height it returns in its last argument; the number of lines comes
  // from the wrapper.
  TppPlainText::CalcLinesThatFit(GetFont(), mmLeading_, rect.Bottom - rect.Top, printer, lineHeight);
  const Integer lineCount = printLines_->GetCount();

  if (!textRemains(continuationOffset_)) {
    // All text placed.
    SetOverFlow(false);
    // With no lines, the space used is left as it was.
    if (lineCount > 0) SetSpaceUsed(lineCount * lineHeight);
    continuationOffset_ = 0;
    // Clears the mark set below, so that a later text can be moved whole again.
    SetKeptTogether(false);
    return;
  }

  // Text remains for the next page.
  SetOverFlow(true);
  // Twelve lines of height 4200 use 50400.
  SetSpaceUsed(lineCount * lineHeight);
  if (ShouldKeepTogether()) {
    // Move whole to the next page (once).
    SetSpaceUsed(0);
    SetKeptTogether(true);
    // Undoes the progress made by Wrap. If a text of 500 bytes started at 0 and got to 320, the
    // offset returns to 0, the lines are cleared, and the next page begins with the whole text.
    continuationOffset_ = start;
    printLines_->Clear();
  } else if (lineCount == 0) {
    // Nothing placed here: the next page resumes where this one would have.
    continuationOffset_ = start;
  }
}

// ---- TppMemo ----------------------------------------------------------------------------------

TppMemo::TppMemo(TComponent* aOwner) : TppCustomMemo(aOwner) { SetDefaultPropName("Caption"); }

// Adds the designer and layout notices to the base class version, which only copies the lines and
// refreshes.
void TppMemo::SetLines(TStrings* aValue) {
  NotifyDesignerProperty("Lines");
  TppCustomMemo::SetLines(aValue);
  DesignChanged();
  LayoutChanged();
}

// ---- TppDBMemo --------------------------------------------------------------------------------

TppDBMemo::TppDBMemo(TComponent* aOwner) : TppCustomMemo(aOwner) {
  // Replaces the size set by the base constructor, making room for the two flags after the base
  // fields.
  SetCacheRecordSize(DBMemoRecordSize);
  SetDefaultPropName("DataField");
  SetDefaultPropEditType(peDataField);
}

void TppDBMemo::RefreshLines() {
  const bool handled = static_cast<bool>(onGetMemo_) || HasEventListener(evGetMemo);
  // With AutoDisplay off and nobody handling the event, the current lines stay untouched. A
  // handler or listener makes the reload happen even with AutoDisplay off.
  if (!autoDisplay_ && !handled) return;
  lines_->Clear();
  if (GetDataPipeline()) SetCaption(DataFieldDisplayName());
  // A handler takes precedence and the field is not read. Since DoOnGetMemo does nothing outside
  // printing, such a memo has no lines until then.
  if (handled) DoOnGetMemo();
  else if (IsDataValid()) lines_->SetText(GetDataPipeline()->GetFieldAsString(GetDataField()));
  TppCustomMemo::RefreshLines();
}

void TppDBMemo::DoOnGetMemo() {
  if (!IsPrinting()) return;
  // The handler must fill the list it is given. Calling GetLines or GetText on the memo would run
  // RefreshLines, and with it this handler, again.
  if (onGetMemo_) onGetMemo_(this, lines_.get());
  TraParamList params;
  params.DeclareParam("Lines", rkObject, TStrings::StaticClass());
  TStrings* lines = lines_.get();
  // Binds the address of the local pointer, which stays alive until SendEventNotify returns.
  // Listeners get the same list, with whatever the handler has put in it.
  params.BindParam(0, &lines);
  SendEventNotify(this, evGetMemo, &params);
}

void TppDBMemo::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomMemo::Notify(aCommunicator, aOperation);
  // Reloading would touch lines and pipeline while the component is being torn down.
  if (ComponentState().Contains(csDestroying)) return;
  const bool designNotices = (GetState() & (pstNoDesignNotice40 | pstNoDesignNotice80)) == 0;
  // Keeps the design view in step with the data. During printing, the text is fetched by GetText
  // when it is needed.
  if ((aOperation == noRemove || aOperation == noDataChange) && designNotices && !IsPrinting()) RefreshLines();
}

void TppDBMemo::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppCustomMemo::EventNotify(aCommunicator, aEventID, aParams);
  // The null test matters: without it, a null sender would match a memo that has no reset group.
  if (aEventID == evAfterGroupBreak && aCommunicator && aCommunicator == GetResetGroup()) {
    ClearRepeatState();
  } else if (aEventID == evRecordTraversed) {
    TppCustomReport* report = GetReport();
    // Record moves count only when they come from this report's own engine.
    if (report && aCommunicator == report->GetEngine()) CompareWithLast();
  }
}

void TppDBMemo::SetDataField(const std::string& aValue) {
  TppPrintable::SetDataField(aValue);
  // Runs after the base class has stored the name, so the reload reads the new field.
  RefreshLines();
  DesignChanged();
}

void TppDBMemo::SetSuppressRepeatedValues(bool aValue) {
  if (aValue == suppressRepeatedValues_) return;
  suppressRepeatedValues_ = aValue;
  LayoutChanged();
  DesignChanged();
  TppEventSet events = GetEventSet();
  // The event set selects record moves, while ResetGenerationState registers the memo with the
  // engine that sends them. Suppression needs both.
  if (aValue) events.Include(evRecordTraversed);
  else events.Exclude(evRecordTraversed);
  SetEventSet(events);
}

void TppDBMemo::ResetGenerationState() {
  TppCustomMemo::ResetGenerationState();
  ClearRepeatState();
  if (!suppressRepeatedValues_) return;
  TppCustomReport* report = GetReport();
  if (report && report->GetEngine()) report->GetEngine()->AddEventNotify(this);
}

void TppDBMemo::Clear() {
  TppPrintable::Clear();
  ClearRepeatState();
}

// After this the next text counts as new, unless it is empty, because the empty lastText_ equals
// it.
void TppDBMemo::ClearRepeatState() {
  printedOnce_ = false;
  lastText_.clear();
  repeated_ = false;
}

// Starting from a cleared state, the texts A, A, B set repeated_ to false, true, false.
// ResetOnCompute makes one comparison count as new even for an equal text, and is used up by it.
void TppDBMemo::CompareWithLast() {
  const std::string current = GetText();
  if (GetResetOnCompute() || current != lastText_) {
    lastText_ = current;
    repeated_ = false;
  } else {
    repeated_ = true;
  }
  SetResetOnCompute(false);
}

void TppDBMemo::GenerateContents() {
  // An overflow continues the same record on this page: it is no repeat,
  // and skipping it would lose the rest of the text.
  if (suppressRepeatedValues_ && !GetOverFlow()) {
    TppDataPipeline* pipeline = GetDataPipeline();
    // Decided from the flag of the previous comparison, before CompareWithLast changes it. On the
    // first record the text prints even if already marked as repeated, provided it has not printed
    // yet.
    const bool prints = !repeated_ || (pipeline && pipeline->GetFirstRecord() && !printedOnce_);
    if (prints) printedOnce_ = true;
    CompareWithLast();
    if (!prints) {
      // A suppressed value takes no space and is not drawn, and WrapContents is not reached.
      SetSpaceUsed(0);
      SetDrawComponent(false);
      return;
    }
  }
  WrapContents();
}

void TppDBMemo::WriteMemoRecord(TppCacheRecord& aRecord) const {
  TppCustomMemo::WriteMemoRecord(aRecord);
  aRecord.SetBoolean(kOffPrintedOnce, printedOnce_);
  aRecord.SetBoolean(kOffRepeated, repeated_);
  aRecord.SetBoolean(kOffResetOnCompute, GetResetOnCompute());
}

// lastText_ is fetched through GetText, which reloads the memo, so later comparisons depend on the
// record the pipeline stands on at this moment.
void TppDBMemo::ReadMemoRecord(const TppCacheRecord& aRecord) {
  TppCustomMemo::ReadMemoRecord(aRecord);
  printedOnce_ = aRecord.GetBoolean(kOffPrintedOnce);
  repeated_ = aRecord.GetBoolean(kOffRepeated);
  SetResetOnCompute(aRecord.GetBoolean(kOffResetOnCompute));
  // The last text is not part of the record: it is the current one.
  lastText_ = GetText();
}

// ---- script bridges ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppCustomMemoRTTI, TraTppStretchableRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppDBMemoRTTI, TraTppCustomMemoRTTI, nullptr)

const TraMemberTable& TraTppCustomMemoRTTI::Members() {
  using M = TppCustomMemo;
  // Built on the first call and shared by later ones. "Text" is added only as a listed name, with
  // no accessor in this table.
  static const TraMemberTable table =
      TraMembersOf<M>()
          .Property("CharWrap", &M::GetCharWrap, &M::SetCharWrap).Listed()
          .Property("Color", &M::GetColor, &M::SetColor).TypeName("TColor").Listed()
          .Property("Leading", &M::GetLeading, &M::SetLeading).Listed()
          .Property("Lines", &M::GetLines, &M::SetLines).Listed()
          .Property("TabStopPositions", &M::GetTabStopPositions, &M::SetTabStopPositions).Listed()
          .Property("MemoStream", &M::GetMemoStream).Listed()
          .Property("mmLeading", &M::GetmmLeading).Listed()
          .Property("PrintLines", &M::GetPrintLines).Listed()
          .Property("spLeading", &M::GetspLeading).Listed()
          .ListMember("Text")
          .Table();
  return table;
}

const TraMemberTable& TraTppDBMemoRTTI::Members() {
  using M = TppDBMemo;
  // The event declares the same "Lines" parameter as DoOnGetMemo; keep its name, kind and class
  // alike in both places.
  static const TraMemberTable table =
      TraMembersOf<M>()
          .Property("AutoDisplay", &M::GetAutoDisplay, &M::SetAutoDisplay).Listed()
          .Event("OnGetMemo", evGetMemo,
                 [](TraParamList& p) { p.DeclareParam("Lines", rkObject, TStrings::StaticClass()); })
          .Listed()
          .Table();
  return table;
}

// ---- registrations ---------------------------------------------------------------------------

namespace {
// The memos stream by name through their palette registration (ppPalette).
const TraRegistration<TraTppCustomMemoRTTI, TraTppDBMemoRTTI> gMemoRegistration;
}  // namespace
