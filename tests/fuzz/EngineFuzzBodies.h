#pragma once
// The bodies of the engine's fuzz targets, shared by the libFuzzer programs
// in this folder and by the replay test that runs every kept input under
// ctest.
//
// FuzzEngine takes untrusted bytes as a layout in text form: read into a
// form that owns in-memory pipelines of the names the test layouts use, then
// printed in one job to a PDF, a delimited text, a report text and an archive
// device, each writing into memory (the archive stages its pages in a
// temporary file). An input whose first byte is kTemplateInput or
// kTemplateAfterHeader is a layout template instead (binary or text), loaded
// into a report of that form, as it is or behind a 16-byte header holding
// its position; a load that fails must leave the report as it was, one that
// succeeds prints as a layout does. FuzzReportStream takes them as a binary component stream
// of whatever class it names, read with every report, band, group,
// printable, page and draw command class registered, and writes what reads
// back out.
//
// An Exception-derived error is an accepted answer to bad input; any other
// exception escapes to the caller. A body answers an empty string when all
// went well, or else a description of the fault it saw. Everything a body
// makes is freed before it returns; the sanitizers see what is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Filer.h"
#include "report/barcode/ppBarCod.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/data/ppVarVariable.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/printables/ppPageBreak.h"
#include "report/generation/printables/ppRegion.h"
#include "report/generation/printables/ppRichTx.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/ppParameter.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/files/ppFilDevArchive.h"
#include "report/output/files/ppFilDevReportText.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace fuzz {

// Links the units whose start-up registers the engine's stream classes (a
// static library drops a unit nothing refers to), the barcodes (1D and 2D),
// the file devices and the PDF device, and sets up what printing needs once: the GUI system for
// fonts and images, and the screen at 96 dpi.
inline void PrepareEngine() {
  static const bool prepared = [] {
    for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppGroup::StaticClass(),
                     TppGroupHeaderBand::StaticClass(), TppLabel::StaticClass(), TppMemo::StaticClass(),
                     TppPageBreak::StaticClass(), TppRegion::StaticClass(), TppSubReport::StaticClass(), TppShape::StaticClass(),
                     TppRichText::StaticClass(), TppDBRichText::StaticClass(),
                     TppDBText::StaticClass(), TppSystemVariable::StaticClass(), TppVariable::StaticClass(),
                     TppParameterList::StaticClass(), TppPage::StaticClass(), TppDrawText::StaticClass(),
                     TppOutlineDrawCommand::StaticClass()})
      (void)c;
    ppBarCodeStartup();
    ppFileDevicesStartup();
    ppPDFStartup();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    return true;
  }();
  (void)prepared;
}

// The form a layout is read into, owning the pipelines the test layouts
// name: plRows (Region, Cust, Item, Amount), and plCustomers with its
// orders plOrders linked on CustNo.
class TEngineFuzzForm {
 public:
  TEngineFuzzForm() {
    owner->SetName("Form1");
    std::vector<std::vector<Variant>> rows;
    for (int r = 1; r <= 6; ++r)
      rows.push_back({Variant(std::string(r <= 3 ? "North" : "South")), Variant("g" + std::to_string((r + 1) / 2)),
                      Variant("r" + std::to_string(r)), Variant(r * 0.5)});
    pipelines.push_back(
        NewDataPipeline(owner.get(), "plRows", {{"Region"}, {"Cust"}, {"Item"}, {"Amount", dtDouble}}, rows));
    TMemoryPipeline* customers = NewDataPipeline(owner.get(), "plCustomers", {{"CustNo", dtInteger}, {"Name"}},
                                                 {{Variant(1), Variant(std::string("Alpha"))},
                                                  {Variant(2), Variant(std::string("Beta"))}});
    TMemoryPipeline* orders = NewDataPipeline(owner.get(), "plOrders", {{"CustNo", dtInteger}, {"OrderNo"}},
                                              {{Variant(1), Variant(std::string("O1"))},
                                               {Variant(2), Variant(std::string("O2"))},
                                               {Variant(2), Variant(std::string("O3"))}});
    orders->AddLink(customers, "CustNo", "CustNo");
    pipelines.push_back(customers);
    pipelines.push_back(orders);
  }

  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  std::vector<TppDataPipeline*> pipelines;
};

// The bookmarks still out on the form's pipelines ("" when none).
inline std::string BookmarksLeft(const TEngineFuzzForm& aForm) {
  std::string left;
  for (TppDataPipeline* p : aForm.pipelines)
    if (const auto* memory = static_cast<const TMemoryPipeline*>(p); memory->OutstandingBookmarks() != 0)
      left += (left.empty() ? "" : ", ") + p->GetName() + ": " + std::to_string(memory->OutstandingBookmarks());
  return left;
}

// A file device writing into a memory stream of its own.
template <class D>
struct TMemoryDevice {
  explicit TMemoryDevice(TppPublisher* aPublisher) {
    device->SetCreateFile(false);
    device->SetStream(&stream);
    device->SetPublisher(aPublisher);
  }
  ~TMemoryDevice() {
    device->SetPublisher(nullptr);
    device->SetStream(nullptr);
  }
  TMemoryDevice(const TMemoryDevice&) = delete;
  TMemoryDevice& operator=(const TMemoryDevice&) = delete;

  TMemoryStream stream;
  TComponentPtr<D> device{new D(nullptr)};
};

// The first byte of a template input: the rest loads as it is, or behind
// a header holding its position in the first four bytes.
inline constexpr uint8_t kTemplateInput = 1;
inline constexpr uint8_t kTemplateAfterHeader = 2;

// Prints the report to the four file devices at once.
inline void PrintToMemoryDevices(TppReport* aReport) {
  // The devices go before the report, so that they leave its publisher.
  TppPublisher* publisher = aReport->GetPublisher();
  TMemoryDevice<TppPDFDevice> pdf(publisher);
  TMemoryDevice<TppTextFileDevice> textFile(publisher);
  TMemoryDevice<TppReportTextFileDevice> reportText(publisher);
  TMemoryDevice<TppArchiveDevice> archive(publisher);
  for (TppDevice* d : std::initializer_list<TppDevice*>{pdf.device.get(), textFile.device.get(),
                                                        reportText.device.get(), archive.device.get()})
    d->GetPageRequest()->SetPageSetting(psAll);
  try {
    aReport->PrintToDevices();
  } catch (const Exception&) {
  }
}

// Untrusted bytes (after the selector byte) as a template loaded into a
// report of the form.
inline std::string FuzzTemplate(const uint8_t* data, size_t size) {
  TEngineFuzzForm form;
  auto* report = new TppReport(form.owner.get());
  report->SetName("ppReport1");
  report->CreateDefaultBands();
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == kTemplateAfterHeader) {
    const char header[16] = {16};
    bytes.insert(0, header, sizeof header);
  }
  const std::string before = BinaryInOwner(report);
  const Integer components = form.owner->ComponentCount();
  TMemoryStream in;
  in.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  in.SetPosition(0);
  try {
    report->GetTemplate()->LoadFromStream(&in);
  } catch (const Exception&) {
    if (report->GetState() & pstLoadingTemplate) return "a failed template load left the report loading";
    if (BinaryInOwner(report) != before) return "a failed template load changed the report";
    if (form.owner->ComponentCount() != components) return "a failed template load changed the form";
    report->Free();
    return BookmarksLeft(form).empty() ? "" : "bookmarks left by a template that did not load";
  }
  if (report->GetTemplate()->GetOffset() != 0) return "a template load kept the offset it found";
  PrintToMemoryDevices(report);
  report->Free();
  const std::string left = BookmarksLeft(form);
  if (!left.empty()) return "bookmarks left by a print run (" + left + ")";
  return {};
}

// Untrusted text as a layout, printed to the four file devices at once (or a
// template, by its first byte).
inline std::string FuzzEngine(const uint8_t* data, size_t size) {
  PrepareEngine();
  // No dialog may open, whichever user interface the program installed.
  TppUserInterfaceScope windowless(ppWindowlessUserInterface());
  if (size > 0 && (data[0] == kTemplateInput || data[0] == kTemplateAfterHeader)) return FuzzTemplate(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  TEngineFuzzForm form;
  TppReport* report = nullptr;
  try {
    report = ReadLayoutWithPipelines(text, form.pipelines);
  } catch (const Exception&) {
    return BookmarksLeft(form).empty() ? "" : "bookmarks left by a layout that did not read";
  }
  PrintToMemoryDevices(report);
  report->Free();
  const std::string left = BookmarksLeft(form);
  if (!left.empty()) return "bookmarks left by a print run (" + left + ")";
  return {};
}

inline std::string WriteComponentBytes(TComponent* aRoot) {
  TMemoryStream s;
  WriteComponent(s, aRoot);
  return StreamBytes(s);
}

// Reads aBinary as a component of the class the stream names; nullptr, with
// the read error in aError, when it does not read.
inline TComponentPtr<TComponent> ReadStreamed(const std::string& aBinary, std::string& aError) {
  TMemoryStream s;
  s.WriteBuffer(aBinary.data(), static_cast<Int64>(aBinary.size()));
  s.SetPosition(0);
  try {
    return TComponentPtr<TComponent>(ReadComponent(s, nullptr));
  } catch (const Exception& e) {
    aError = e.Message();
    return TComponentPtr<TComponent>(nullptr);
  }
}

// Untrusted bytes as a report or page stream: what reads must write, what
// it writes must read again, and from the second copy on write the very
// same bytes.
inline std::string FuzzReportStream(const uint8_t* data, size_t size) {
  PrepareEngine();
  TppUserInterfaceScope windowless(ppWindowlessUserInterface());
  std::string error;
  TComponentPtr<TComponent> root = ReadStreamed(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!root) return {};
  std::string written[3];
  try {
    written[0] = WriteComponentBytes(root.get());
  } catch (const Exception& e) {
    return "a component read from the stream does not write: " + e.Message();
  }
  root.reset();
  for (int i = 1; i < 3; ++i) {
    TComponentPtr<TComponent> copy = ReadStreamed(written[i - 1], error);
    if (!copy) return "a written component does not read again: " + error;
    try {
      written[i] = WriteComponentBytes(copy.get());
    } catch (const Exception& e) {
      return "a component read again does not write: " + e.Message();
    }
  }
  if (written[2] != written[1]) return "a written component writes differently once read again";
  return {};
}

}  // namespace fuzz
