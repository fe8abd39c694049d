#pragma once
// Fixtures shared by the device and publisher tests: a device that records
// what reaches it, a printer device that prints onto a bitmap and logs the
// job, and a producer that answers the publisher's requests with synthetic
// pages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppTypes.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppPage.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/devices/ppPrnDev.h"

// One line per call, shared by several devices: "A start", "A page 2 R",
// "B end" ... A received page shows R when it was requested and P when it
// was preliminary for the device.
using TCallLog = std::vector<std::string>;

class TRecordingDevice : public TppDevice {
  FOLIAN_CLASS(TRecordingDevice, TppDevice)

 public:
  explicit TRecordingDevice(TComponent* aOwner) : TppDevice(aOwner) {}
  TRecordingDevice(const std::string& aName, TCallLog* aLog, bool aFinalPagesOnly = true)
      : TppDevice(nullptr), name(aName), log(aLog), finalPagesOnly(aFinalPagesOnly) {}

  void StartJob() override {
    Record("start");
    TppDevice::StartJob();
  }
  void EndJob() override {
    Record("end");
    TppDevice::EndJob();
  }
  void CancelJob() override {
    Record("cancel");
    TppDevice::CancelJob();
  }
  void Reset() override {
    Record("reset");
    TppDevice::Reset();
  }
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    std::string line = "page " + std::to_string(aPage->GetAbsolutePageNo());
    if (GetPageIsRequested() || GetPageIsPreliminary()) line += " ";
    if (GetPageIsRequested()) line += "R";
    if (GetPageIsPreliminary()) line += "P";
    Record(line);
  }
  bool RenderCommand(TppDrawCommand* aCommand) override {
    rendered.push_back(aCommand);
    return true;
  }
  bool FinalPagesOnly() const override { return finalPagesOnly; }

  std::string name;
  TCallLog* log = nullptr;
  bool finalPagesOnly = true;
  std::vector<TppDrawCommand*> rendered;

 private:
  void Record(const std::string& aWhat) {
    if (log) log->push_back(name + " " + aWhat);
  }
};

// Answers the publisher's requests the way a report does: it publishes the
// requested pages of a run of pageCount pages, in order. Page counts are what
// a one-pass run knows when it makes a page (the page's own number), so that
// the publisher has to back-patch them. Like the engine, it fills one page
// object again and again and only lends it.
class TFakeProducer {
 public:
  TFakeProducer(TppPublisher* aPublisher, Integer aPageCount) : publisher(aPublisher), pageCount(aPageCount) {
    publisher->SetOnPageRequest([this](TObject*, TppPageRequest* aRequest) { Generate(aRequest); });
  }
  ~TFakeProducer() { publisher->SetOnPageRequest(nullptr); }
  TFakeProducer(const TFakeProducer&) = delete;
  TFakeProducer& operator=(const TFakeProducer&) = delete;

  // The requests the publisher passed on: "all", "list 2,5", "single 3",
  // "first", "last", "range".
  std::vector<std::string> requests;
  Integer calls() const { return static_cast<Integer>(requests.size()); }

  // Hands page aPageNo of the run to the publisher (as the report does when
  // a page is complete).
  void Publish(Integer aPageNo) {
    page->Clear();
    page->SetAbsolutePageNo(aPageNo);
    page->SetAbsolutePageCount(aPageNo);
    page->SetPageNo(aPageNo);
    page->SetPageCount(aPageNo);
    page->SetFirstPage(aPageNo == 1);
    page->SetLastPage(aPageNo == pageCount);
    page->SetFinal(true);
    if (onPage) onPage(page.get());
    publisher->PublishPage(page.get());
  }

  TppPublisher* publisher;
  Integer pageCount;
  TComponentPtr<TppPage> page{new TppPage(nullptr)};
  // Called on the lent page before it is published (to add draw commands).
  std::function<void(TppPage*)> onPage;
  // Called after the pages of a request were published.
  std::function<void()> afterRequest;

 private:
  void Generate(TppPageRequest* aRequest) {
    std::vector<Integer> pages;
    std::string text;
    switch (aRequest->GetPageSetting()) {
      case psAll:
        text = "all";
        for (Integer i = 1; i <= pageCount; ++i) pages.push_back(i);
        break;
      case psPageList:
        text = "list ";
        for (Integer i = 0; i < aRequest->GetPageList()->GetCount(); ++i) {
          const std::string entry = aRequest->GetPageList()->Get(i);
          text += (i ? "," : "") + entry;
          pages.push_back(std::stoi(entry));
        }
        break;
      case psSinglePage:
        text = "single " + std::to_string(aRequest->GetPageRequested());
        pages.push_back(std::min(aRequest->GetPageRequested(), pageCount));
        break;
      case psFirstPage:
        text = "first";
        pages.push_back(1);
        break;
      case psLastPage:
        text = "last";
        pages.push_back(pageCount);
        break;
      case psPageRange:
        text = "range";
        break;
    }
    requests.push_back(text);
    for (Integer pageNo : pages) Publish(pageNo);
    if (afterRequest) afterRequest();
  }
};

// Sets a device's request to one page, a list of pages or all pages.
inline void RequestSingle(TppDevice* aDevice, Integer aPageNo) {
  aDevice->GetPageRequest()->SetPageSetting(psSinglePage);
  aDevice->GetPageRequest()->SetPageRequested(aPageNo);
}
inline void RequestList(TppDevice* aDevice, std::initializer_list<const char*> aPages) {
  aDevice->GetPageRequest()->SetPageSetting(psPageList);
  aDevice->GetPageRequest()->GetPageList()->Clear();
  for (const char* p : aPages) aDevice->GetPageRequest()->GetPageList()->Add(p);
}

// A printer device that prints onto a bitmap and logs the job into a shared
// log: "doc", PageLine() for each printed page ("print N"), "enddoc" or
// "abort". With failStart or failEnd the spooler refuses the document.
class TLoggingPrinterDevice : public TppPrinterDevice {
 public:
  TLoggingPrinterDevice(TComponent* aOwner, std::vector<std::string>* aLog) : TppPrinterDevice(aOwner), log(aLog) {
    bitmap.SetSize(50, 50);
  }
  void ReceivePage(TppPage* aPage) override {
    current = aPage->GetAbsolutePageNo();
    TppPrinterDevice::ReceivePage(aPage);
  }
  std::vector<std::string>* log;
  TBitmap bitmap;
  Integer current = 0;
  bool failStart = false;
  bool failEnd = false;

 protected:
  // The log line of a printed page.
  virtual std::string PageLine() { return "print " + std::to_string(current); }

  void PrinterStartDoc() override {
    log->push_back("doc");
    if (failStart) throw EPrintError("The printer is out of reach.");
  }
  void PrinterEndDoc() override {
    log->push_back("enddoc");
    if (failEnd) throw EPrintError("The spooler refused the job.");
  }
  void PrinterAbortDoc() override { log->push_back("abort"); }
  void PrinterStartPage() override { log->push_back(PageLine()); }
  void PrinterEndPage() override {}
  TCanvas* PrinterCanvas() override { return bitmap.GetCanvas(); }
  TRect PrinterPageOffset() override { return Rect(0, 0, 0, 0); }
};
