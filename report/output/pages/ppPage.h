#pragma once
// TppPage: one generated page - its numbering facts, its own copy of the page
// setup, and the ordered draw commands that are its children. The engine fills
// one page at a time, the publisher caches copies and hands pages to the
// devices, and the archive device streams pages with their commands.
//
// TppPageRequest says which pages a device wants; TppDeviceSubstitutions maps
// screen fonts to printable ones.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/StringLists.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/ppRelatv.h"
#include "report/model/types/ppTypes.h"

class IppDrawTarget;
class TppDrawCommand;
class TppPageDef;
class TppPrinterSetup;

// A second outline draw command offered to a page.
FOLIAN_DECLARE_EXCEPTION(EOutlineError, EFolianError)

// Which pages a request asks for.
FOLIAN_ENUM(TppPageSettingType, psAll, psPageList, psSinglePage, psFirstPage, psLastPage, psPageRange)
// Which of the requested pages remain: all, the odd or the even ones.
FOLIAN_ENUM(TppPageRangeType, prAll, prOddPages, prEvenPages)

class TppPage : public TppRelative {
  FOLIAN_CLASS(TppPage, TppRelative)

 public:
  explicit TppPage(TComponent* aOwner);
  // Frees the draw commands, then the lists and the printer setup.
  ~TppPage() override;

  // ---- draw commands --------------------------------------------------------------
  // Joins aCommand to the children (and to the dependent and clickable lists
  // as it qualifies); the page becomes its owner. A second outline draw
  // command raises EOutlineError and leaves the page unchanged. Normally
  // reached through TppDrawCommand::SetPage.
  void AddDrawCommand(TppDrawCommand* aCommand);
  // Takes aCommand off the children and the lists; each list is freed once
  // empty.
  void RemoveDrawCommand(TppDrawCommand* aCommand);
  // The children in order; EListError for an index out of bounds.
  TppDrawCommand* DrawCommands(Integer aIndex) const;
  Integer DrawCommandCount() const { return GetChildCount(); }
  // The clickable list (nullptr and 0 without one).
  TppDrawCommand* GetClickableCommand(Integer aIndex) const;
  Integer GetClickableCommandCount() const;
  bool HasDependentCommands() const { return dependentCommands_ != nullptr; }
  // Calls Recalculate of every dependent command in list order; when aDevice
  // is given and a command answers True, the device redraws it.
  void RecalcDependentCommands(IppDrawTarget* aDevice);
  // The first child that is a TppOutlineDrawCommand (or a descendant);
  // nullptr when none.
  TppDrawCommand* GetOutlineDrawCommand() const;
  void FreeDrawCommands();
  // Frees the draw commands and resets the numbering facts, Calculation,
  // Final, LastPage and DocumentName. FirstPage, PassSetting, PrintDateTime,
  // Color and the setup keep their values.
  void Clear();

  // "Page 3 of 12" in the page's language.
  std::string GetPageNoDesc() const;
  // "Page 3".
  std::string GetPageCaption() const;

  // Copies the page facts, the report reference and the printer setup, then
  // replaces the commands by new commands of the source's classes assigned
  // from the source's. A source that is not a page raises the assignment
  // error.
  void Assign(const TPersistent* aSource) override;
  // Rebuilds the clickable and dependent lists (a stream sets a command's
  // properties only after it joined the page), then the inherited Loaded.
  void Loaded() override;
  // A draw command joining or leaving the children also joins or leaves the
  // page's lists; AddChild and InsertChild refuse a second outline command
  // and anything that is not a draw command (EFolianError).
  void AddChild(TppRelative* aChild) override;
  void InsertChild(Integer aIndex, TppRelative* aChild) override;
  Integer RemoveChild(TppRelative* aChild) override;

  // ---- published -------------------------------------------------------------------
  Integer GetAbsolutePageNo() const { return absolutePageNo_; }
  void SetAbsolutePageNo(Integer aValue) { absolutePageNo_ = aValue; }
  Integer GetAbsolutePageCount() const { return absolutePageCount_; }
  void SetAbsolutePageCount(Integer aValue) { absolutePageCount_ = aValue; }
  bool GetCalculation() const { return calculation_; }
  void SetCalculation(bool aValue) { calculation_ = aValue; }
  Integer GetColor() const { return color_; }
  void SetColor(Integer aValue) { color_ = aValue; }
  Integer GetControlGroupBreakNo() const { return controlGroupBreakNo_; }
  void SetControlGroupBreakNo(Integer aValue) { controlGroupBreakNo_ = aValue; }
  const std::string& GetDocumentName() const { return documentName_; }
  void SetDocumentName(const std::string& aValue) { documentName_ = aValue; }
  bool GetFinal() const { return final_; }
  void SetFinal(bool aValue) { final_ = aValue; }
  bool GetFirstPage() const { return firstPage_; }
  void SetFirstPage(bool aValue) { firstPage_ = aValue; }
  Integer GetLanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer aValue) { languageIndex_ = aValue; }
  bool GetLastPage() const { return lastPage_; }
  void SetLastPage(bool aValue) { lastPage_ = aValue; }
  // The printer setup's page definition (read-only).
  TppPageDef* GetPageDef() const;
  Integer GetPageNo() const { return pageNo_; }
  void SetPageNo(Integer aValue) { pageNo_ = aValue; }
  Integer GetPageCount() const { return pageCount_; }
  void SetPageCount(Integer aValue) { pageCount_ = aValue; }
  TppPassSettingType GetPassSetting() const { return passSetting_; }
  void SetPassSetting(TppPassSettingType aValue) { passSetting_ = aValue; }
  TDateTime GetPrintDateTime() const { return printDateTime_; }
  void SetPrintDateTime(TDateTime aValue) { printDateTime_ = aValue; }
  TppPrinterSetup* GetPrinterSetup() const { return printerSetup_.get(); }
  // Copies aValue; nothing for nullptr.
  void SetPrinterSetup(TppPrinterSetup* aValue);

  // ---- not published ---------------------------------------------------------------
  // The report generating into the page (a reference, never dereferenced here).
  TComponent* GetReport() const { return report_; }
  void SetReport(TComponent* aValue) { report_ = aValue; }

 private:
  // Raises EOutlineError when aCommand is an outline draw command and the
  // page holds another one.
  void CheckOutline(const TppDrawCommand* aCommand) const;
  // Files a command that just joined the children in the lists it qualifies
  // for; Detach takes it off them.
  void Attach(TppDrawCommand* aCommand);
  void Detach(TppDrawCommand* aCommand);
  void RebuildLists();

  Integer absolutePageNo_ = 0;
  Integer absolutePageCount_ = 0;
  bool calculation_ = false;
  std::unique_ptr<std::vector<TppDrawCommand*>> clickableCommands_;
  Integer color_ = 0xFFFFFF;
  Integer controlGroupBreakNo_ = 0;
  std::string documentName_;
  bool final_ = false;
  bool firstPage_ = false;
  Integer languageIndex_ = 0;
  bool lastPage_ = false;
  Integer pageNo_ = 0;
  Integer pageCount_ = 0;
  TppPassSettingType passSetting_ = psOnePass;
  TDateTime printDateTime_ = 0;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  std::unique_ptr<std::vector<TppDrawCommand*>> dependentCommands_;
  TComponent* report_ = nullptr;
};

// Which pages a device wants.
class TppPageRequest : public TPersistent {
  FOLIAN_CLASS(TppPageRequest, TPersistent)

 public:
  TppPageRequest();
  ~TppPageRequest() override;
  TppPageRequest(const TppPageRequest&) = delete;
  TppPageRequest& operator=(const TppPageRequest&) = delete;

  // Copies PageList, PageRequested, PageSetting and PageRange from another
  // request; any other source is ignored.
  void Assign(const TPersistent* aSource) override;
  // Empty PageList, prAll, page 1, psAll.
  void Reset();
  // True when aPage is wanted. For psSinglePage this first lowers
  // PageRequested to the run's page count when the last page arrives.
  bool IsRequested(const TppPage* aPage);
  // True when aPage completes the request.
  bool IsLastRequested(const TppPage* aPage) const;
  // Widens this request so that it also covers aOther's pages (the publisher
  // merges the requests of its devices this way).
  void Merge(const TppPageRequest* aOther);

  // ---- published -------------------------------------------------------------------
  // Absolute page numbers as decimal texts (psPageList).
  TStringList* GetPageList() const { return pageList_.get(); }
  // Copies the lines; nothing for nullptr.
  void SetPageList(TStringList* aValue);
  Integer GetPageRequested() const { return pageRequested_; }
  void SetPageRequested(Integer aValue) { pageRequested_ = aValue; }
  TppPageSettingType GetPageSetting() const { return pageSetting_; }
  void SetPageSetting(TppPageSettingType aValue) { pageSetting_ = aValue; }
  TppPageRangeType GetPageRange() const { return pageRange_; }
  void SetPageRange(TppPageRangeType aValue) { pageRange_ = aValue; }

 private:
  std::unique_ptr<TStringList> pageList_;
  Integer pageRequested_ = 1;
  TppPageSettingType pageSetting_ = psAll;
  TppPageRangeType pageRange_ = prAll;
};

// Maps screen font names to printable ones (exact, case-sensitive names).
class TppDeviceSubstitutions {
 public:
  // "Courier" and "MS Serif" -> "Courier New"; "Fixedsys", "Modern", "MS Sans
  // Serif", "Small Fonts", "System" and "Terminal" -> "Arial"; any other
  // name unchanged.
  static std::string SubstituteFontName(const std::string& aName);
};

// Script bridge of TppPage: "DrawCommandCount" (read-only), the indexed
// "DrawCommands" (parameter "Index", result "Result") and the method
// "RemoveDrawCommand" (parameter "aDrawCommand"), then the component members.
class TraTppPageRTTI : public TraTableRTTI<TraTppPageRTTI, TppPage, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTppPageRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members();
};
