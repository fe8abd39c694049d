#pragma once
// Shared helpers of the report engine: the border object of printables and
// draw commands, the streamed font class, off-screen and metafile canvases,
// the routines that put bitmaps on printer canvases, and the small text,
// page-list, version, system-variable, file, property and stream routines
// that many report classes share. Units of measure (ppUtilsUnits.h) and
// localized strings (ppUtilsStrings.h) are parts of the same unit and come
// with this header; the unique-name routines live with the communicator
// (ppComm.h).
//
// Nothing here keeps state except the background print count.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Filer.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/StringLists.h"
#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"

// ---- shared enumerations ---------------------------------------------------------

FOLIAN_ENUM(TppBorderPositionType, bpLeft, bpTop, bpRight, bpBottom)
using TppBorderPositionSet = TSet<TppBorderPositionType>;

// The texts a system variable prints.
FOLIAN_ENUM(TppVarType, vtDate, vtDateTime, vtDocumentName, vtPrintDateTime, vtPageCount,
            vtPageSet, vtPageSetDesc, vtPageNo, vtPageNoDesc, vtTime)
// The older system-calculation kinds (ctCustom has no system-variable text).
FOLIAN_ENUM(TppCalcType, ctDate, ctDateTime, ctPrintDateTime, ctPageCount, ctPageSet,
            ctPageSetDesc, ctPageNo, ctPageNoDesc, ctTime, ctCustom)

// ---- TppBorder ----------------------------------------------------------------------

// The border of a printable component or a draw command: which sides, the
// line colour, style and weight (points, 1/72 inch). A border grows inwards
// from the rectangle it is drawn around.
class TppBorder : public TPersistent {
  FOLIAN_CLASS(TppBorder, TPersistent)

 public:
  // aOwner is the printable that owns the border (it receives the designer
  // notices); nullptr for a draw command's border.
  explicit TppBorder(TComponent* aOwner = nullptr);

  // Copies positions, colour, style, visibility (after the positions, so the
  // source's Visible wins) and weight through the setters. A source that is
  // not a border raises EConvertError "Cannot assign a X to a TppBorder".
  void Assign(const TPersistent* aSource) override;

  TppBorderPositionSet GetBorderPositions() const { return positions_; }
  // Also makes the border visible for a non-empty set, invisible for [].
  void SetBorderPositions(TppBorderPositionSet aValue);
  // The set before the last change of BorderPositions.
  TppBorderPositionSet GetPreviousPositions() const { return previousPositions_; }
  // Sets the remembered set without a change notice (a text that re-anchors
  // itself after a change of BorderPositions marks the change as handled).
  void SetPreviousPositions(TppBorderPositionSet aValue) { previousPositions_ = aValue; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue);
  TPenStyle GetStyle() const { return style_; }
  void SetStyle(TPenStyle aValue);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool aValue);
  Single GetWeight() const { return weight_; }
  void SetWeight(Single aValue);

  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& aValue) { onChange_ = aValue; }
  TComponent* GetBorderOwner() const { return owner_; }

  // The weight in microns.
  Integer GetmmWeight() const;
  // Trunc(screen pixels per inch * Weight / 72), at least 1.
  Integer GetScreenWeight() const;

  // Draws the chosen sides inside aRect with the border's pen colour and
  // style, Round(resolution * Weight / 72) lines thick (at least one).
  void DrawOnCanvas(TCanvas* aCanvas, const TRect& aRect) const;

  // Moves the anchor (aX, aY) of text rotated by aAngle degrees off the
  // border's sides. aPrinter (a printer object or nullptr) gives the pixel
  // size of the weight; without a printer the screen weight applies.
  static void AdjustRotatedOrigin(const TppBorder* aBorder, Integer aAngle, TPoint& aOrigin,
                                  TObject* aPrinter, Integer aX, Integer aY);

 private:
  void Change(const char* aPropName);

  TppBorderPositionSet positions_;
  TppBorderPositionSet previousPositions_;
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  bool visible_ = false;
  Single weight_ = 0;
  TNotifyEvent onChange_;
  TComponent* owner_ = nullptr;
};

// ---- TppFont ------------------------------------------------------------------------

// A font that streams its point size (Size) rather than its pixel height,
// so layouts keep their sizes on every device.
class TppFont : public TFont {
  FOLIAN_CLASS(TppFont, TFont)

 public:
  TppFont() = default;
};

// ---- canvases -------------------------------------------------------------------------

// An off-screen drawing surface compatible with a reference canvas: a white
// bitmap of the given size whose canvas selects fonts at the reference
// canvas's vertical resolution (point sizes kept). RenderToDevice copies it
// into the reference canvas with a raster operation.
class TppDeviceCompatibleCanvas {
 public:
  // Raises EInvalidGraphic for a size beyond the bitmap limits.
  TppDeviceCompatibleCanvas(TCanvas* aReference, Integer aWidth, Integer aHeight);
  ~TppDeviceCompatibleCanvas();
  TppDeviceCompatibleCanvas(const TppDeviceCompatibleCanvas&) = delete;
  TppDeviceCompatibleCanvas& operator=(const TppDeviceCompatibleCanvas&) = delete;

  TCanvas* GetCanvas() const;
  TBitmap* GetBitmap() const { return bitmap_.get(); }
  TCanvas* GetReference() const { return reference_; }
  Integer GetWidth() const { return width_; }
  Integer GetHeight() const { return height_; }

  // Copies the whole surface into aRect of the reference canvas with aRop.
  void RenderToDevice(const TRect& aRect, TCopyMode aRop);

 private:
  TCanvas* reference_;
  Integer width_;
  Integer height_;
  std::unique_ptr<TBitmap> bitmap_;
};

// A metafile canvas that measures and selects fonts at the logical
// resolution of a reference canvas (the screen's without one), point sizes
// kept.
class TppMetaFileCanvas : public TMetafileCanvas {
  FOLIAN_CLASS(TppMetaFileCanvas, TMetafileCanvas)

 public:
  TppMetaFileCanvas(TMetafile* aMetafile, TCanvas* aReference);
  Integer GetPixelsPerInchX() const { return dpiX_; }
  Integer GetPixelsPerInchY() const { return dpiY_; }

 protected:
  void Changing() override;

 private:
  TppMetaFileCanvas(TMetafile* aMetafile, Integer aDpiX, Integer aDpiY);
  Integer dpiX_;
  Integer dpiY_;
};

// ---- bitmaps on devices -------------------------------------------------------------

// The header of the device-independent form in which a bitmap goes to a
// device: 16- and 32-bit (and device) pixels travel as 24-bit, the others
// with a colour table of 2^bits entries.
struct TppDIBHeader {
  Cardinal HeaderSize = 40;
  Integer Width = 0;
  Integer Height = 0;
  Word Planes = 1;
  Word BitCount = 0;
  Cardinal Compression = 0;  // none
  Cardinal ImageSize = 0;    // rows rounded up to 32-bit words, times |Height|
  Cardinal ColorCount = 0;   // entries of the colour table (4 bytes each)
};
TppDIBHeader ppGetDIBHeader(TBitmap* aBitmap);

// A copy of the graphic in its device-independent form (see TppDIBHeader).
std::unique_ptr<TBitmap> ppCreateDIBCopy(TGraphic* aGraphic);

// Stretches the graphic into aRect as a device-independent bitmap with the
// raster operation aRop; the canvas's copy mode is restored afterwards.
void ppStretchDrawDIB(TCanvas* aCanvas, const TRect& aRect, TGraphic* aGraphic, TCopyMode aRop);

// Draws the graphic with its white ($FFFFFF) parts left out (the target shows
// through them), on devices that can stretch bitmaps; others get
// ppStretchDrawDIB with aRop.
void ppDrawGraphicTransparent(TCanvas* aCanvas, const TRect& aRect, TGraphic* aGraphic,
                              TCopyMode aRop);

// The scale that fits aWidth x aHeight into the frame keeping the aspect
// ratio: 0 when either side is not above 0.
Single ppAspectFitScale(Integer aWidth, Integer aHeight, Integer aFrameWidth, Integer aFrameHeight);

// The bitmap resource aName of the program (a .bmp compiled into it), or
// nullptr when there is none.
std::unique_ptr<TBitmap> ppLoadBitmap(const std::string& aName);

// ---- text routines ----------------------------------------------------------------------

bool ppEqualText(const std::string& a, const std::string& b);
std::string ppStripChar(char aChar, const std::string& aText);
// Up to and including the last backslash; empty without one.
std::string ppExtractPath(const std::string& aPath);
// aText cut or padded with blanks to aLength characters (UTF-8 code points;
// a cut never splits one): alignment 0 pads after, 1 before, 2 half before
// (rounded down) and the rest after; any other alignment (or a negative
// length) gives an empty text.
std::string ppPadText(const std::string& aText, Integer aLength, Integer aAlignment);
// Clears aList and adds the comma-separated items (empty ones included; an
// empty rest after the last comma is not added).
void ppParseCommaText(const std::string& aText, TStrings* aList);
// In every line the first "." becomes the user's decimal separator.
void ppLocalizeDecimalSeparators(TStrings* aList);
// aStream is cleared and receives the lines, each ending CR LF.
void ppStringsToStream(TStrings* aList, TStream* aStream);
TDateTime ppStrToDateTime(const std::string& aText);
std::string ppClassNameWithoutT(const TObject* aObject);
std::string ppClassNameWithoutPrefix(const TObject* aObject);

// ---- page lists, versions -------------------------------------------------------------------

// The most pages a page list may name; a longer list raises EConvertError.
inline constexpr Integer ppMaxPageListCount = 1000000;

// Parses a page list such as "1,3,5-7" into aList: each page once, formatted
// "%8d", in ascending order; with aTrim without the leading blanks. A "-"
// right after a number opens a range that the next number closes (its inner
// pages are added; a descending range adds only its ends). Other characters
// only end numbers. A number beyond the 32-bit range raises EConvertError
// "'%s' is not a valid integer value"; more than ppMaxPageListCount pages
// raise EConvertError (see msg::PageListTooLong) and leave aList empty.
void ppTextToPageList(const std::string& aText, TStrings* aList, bool aTrim);

// The stored layout version as a number with three decimals: "10.09" gives
// 10090, "4.0" 4000, "4.21" 4210. Only the leading run of digits and points
// counts (at most 19 characters); without a point the digits are padded to
// two. A result that is not a 32-bit number raises EConvertError
// "'%s' is not a valid integer value".
Integer ppVersionToInteger(const std::string& aText);

// ---- system variables ---------------------------------------------------------------------

// The text of a system variable. When aKnown is false the page number and
// count count as 1 and the print time as now. aText is the document name for
// vtDocumentName (and stays as it is); every other type replaces it.
// aLanguageIndex is not used: the words come in the current language.
void ppFormatSystemVariable(TppVarType aVarType, Integer aPageNo, Integer aPageCount,
                            std::string& aText, bool aKnown, Integer aLanguageIndex,
                            TDateTime aPrintDateTime);
void ppGetSystemVariableText(TppVarType aVarType, Integer aPageNo, Integer aPageCount,
                             std::string& aText, bool aKnown, Integer aLanguageIndex,
                             TDateTime aPrintDateTime);
// TppCalcType order to TppVarType order (low seven bits; ctDate, ctCustom
// and anything else give vtDate).
TppVarType ppConvertCalcTypeToVarType(Integer aCalcType);
// A variable's calculation or reset moment (TppVarEventType order, low seven
// bits) to the event id it subscribes to; anything else is the record
// traversal.
Integer ppVarEventToEventID(Integer aEvent);

// ---- files and folders ---------------------------------------------------------------------

// The system's temporary-files folder, ending in "/": $TMPDIR when it names
// an existing folder, else /tmp.
std::string ppGetTempPath();
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// ending in "/"; raises EOSError when the user's home folder is not known.
std::string ppGetSystemDir();
// Creates a new empty file in aFolder (the temporary-files folder when
// empty) named aPrefix (its first three characters), four hexadecimal digits
// and ".tmp", exclusively (an existing file or link is never reused) and
// readable by the user only (see TTempFileStream); answers its path, or an
// empty text when no file could be made.
std::string ppGetTempFileName(const std::string& aFolder, const std::string& aPrefix);

// ---- published properties by name ------------------------------------------------------

bool ppHasPublishedProp(const TObject* aComponent, const std::string& aName);
// 0 / empty when there is no such property (or it is of another kind).
Int64 ppGetOrdPropValue(const TObject* aComponent, const std::string& aName);
std::string ppGetStrPropValue(const TObject* aComponent, const std::string& aName);
// Set the property when it exists; otherwise nothing.
void ppSetOrdPropValue(TObject* aComponent, const std::string& aName, Int64 aValue);
void ppSetMethodPropValue(TObject* aComponent, const std::string& aName, const TMethod& aMethod);
// The published method aName of aObject bound to it; empty when none.
TMethod ppGetMethodByName(TObject* aObject, const std::string& aName);
std::string ppGetEnumName(const TTypeInfo* aTypeInfo, Integer aValue);

// ---- streams -------------------------------------------------------------------------------------

// An integer property value; a floating-point value (old layouts) is
// truncated. A value outside the 32-bit range raises EReadError.
Integer ppReadIntegerValue(TReader& aReader);
// A size or count a stored layout asks for, answered as it is; one above
// aMax (a limit far beyond any real report) is a damaged or forged layout
// and raises EReadError naming the property aName.
Integer ppCheckStoredLimit(Integer aValue, Integer aMax, const char* aName);
inline TRect ppRect(Integer aLeft, Integer aTop, Integer aRight, Integer aBottom) {
  return TRect{aLeft, aTop, aRight, aBottom};
}

// Look-ahead into the property list of the object being read.
class TppHReaderUtils {
 public:
  // Skips properties until one named aName (case-sensitive), leaving the
  // reader at its value; false at the end of the property list.
  static bool SkipToProperty(TReader& aReader, const std::string& aName);
  // The identifier stored for aName among the remaining properties, without
  // any owner qualification ("Form1.Pipeline" gives "Pipeline"); empty when
  // absent or not an identifier. The reader position is always restored.
  static bool PeekIdentProperty(TReader& aReader, const std::string& aName, std::string& aIdent);
};

// ---- registration list -------------------------------------------------------------------------

class TppRegList;

// Told after each AddObject and Delete of a registration list.
class IppRegListObserver {
 public:
  virtual ~IppRegListObserver() = default;
  virtual void RegListChanged(TppRegList* aList) = 0;
};

// A string list that tells its observers (in the order they were added)
// about each AddObject and Delete, after its own change notice.
class TppRegList : public TStringList {
  FOLIAN_CLASS(TppRegList, TStringList)

 public:
  TppRegList() = default;
  Integer AddObject(const std::string& s, void* object) override;
  void Delete(Integer index) override;
  void AddObserver(IppRegListObserver* aObserver);
  void RemoveObserver(IppRegListObserver* aObserver);
  Integer ObserverCount() const { return static_cast<Integer>(observers_.size()); }

 private:
  void NotifyObservers();
  std::vector<IppRegListObserver*> observers_;
};

// ---- process-wide flags -------------------------------------------------------------------------

// Raised by the background print thread while it generates; never below 0.
void ppIncBackgroundPrintCount();
void ppDecBackgroundPrintCount();
Integer ppGetBackgroundPrintCount();
// True when the process-wide objects (shared printer, forms) may be used:
// a background job is running or the caller is the main thread.
bool ppIsSharedContext();
// The themed-system flag of the dialogs' up-down controls; this platform has
// no such system, so it is false and they paint their own arrows.
bool ppIsWindowsXP();

// ---- display formats ---------------------------------------------------------------------------

// aValue of aDataType formatted with a display-format text by the display
// formats (TppDisplayFormat::FormatValue); conversion errors pass through.
std::string ppFormatValue(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue);

// aMade as a T; when it is none, aMade is freed and nullptr answers (also
// for nothing made).
template <class T>
T* ppAsOrFree(TPersistent* aMade) {
  if (!aMade) return nullptr;
  if (auto* object = dynamic_cast<T*>(aMade)) return object;
  if (auto* component = dynamic_cast<TComponent*>(aMade)) component->Free();
  else delete aMade;
  return nullptr;
}

// A new object of aClass when it is a T; nullptr (nothing left behind)
// otherwise, also for no class at all.
template <class T>
T* ppCreateAs(TClass aClass, TComponent* aOwner) {
  return aClass ? ppAsOrFree<T>(aClass->Create(aOwner)) : nullptr;
}
