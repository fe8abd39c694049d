// Writes the seed inputs of the engine's fuzz targets from the test layouts
// and the quote's layout:
// - <out>/engine: every report layout of tests/data/generation, the
//   quote's report from resources/TForm1.dfm cut down to a seed's size (its
//   logo swapped for the small progressive JPEG, its first labels only),
//   and small layouts of the later components (nested subreports of each
//   print behaviour, a region beside a section, rich text over pages and
//   per record, barcodes per record); and three of them saved as templates
//   (binary, text, and binary behind the header that holds its position),
//   after their selector byte;
// - <out>/report-stream: a few of those layouts as binary streams, and the
//   pages the archive device stores for them, each as its own stream (a
//   page carries the time it was printed, so each run writes them anew).
//
//   fuzz_engine_seeds <source root> tests/data/fuzz
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/ByteOrder.h"
#include "tests/fuzz/EngineFuzzBodies.h"
#include "tests/report/generation/report/SubReportLayouts.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

namespace fs = std::filesystem;

std::string Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Save(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
}

// The lines of a text, without their line ends (the form file's are CR LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

// The lines from `from` to the "end" at its indent.
std::vector<std::string> Block(const std::vector<std::string>& lines, size_t from) {
  std::vector<std::string> block;
  const size_t indent = Indent(lines[from]);
  for (size_t i = from; i < lines.size(); ++i) {
    block.push_back(lines[i]);
    if (i > from && Indent(lines[i]) == indent && lines[i].substr(indent) == "end") break;
  }
  return block;
}

// The quote's report: its logo's data replaced by `picture` (the lines of a
// "Picture.Data = { ... }" block), labels after the first `labels` dropped.
std::string QuoteSeed(const std::string& form, const std::vector<std::string>& picture, int labels) {
  const std::vector<std::string> lines = Lines(form);
  size_t from = 0;
  while (from < lines.size() && lines[from] != "  object ppReport1: TppReport") ++from;
  const std::vector<std::string> report = Block(lines, from);
  std::string out;
  int seen = 0;
  for (size_t i = 0; i < report.size(); ++i) {
    const std::string& line = report[i];
    const size_t indent = Indent(line);
    if (line.find(": TppLabel") != std::string::npos && ++seen > labels) {
      i += Block(report, i).size() - 1;
      continue;
    }
    if (line.substr(indent) == "Picture.Data = {") {
      for (const std::string& p : picture) out += std::string(indent - 2, ' ') + p + "\n";
      while (report[i].find('}') == std::string::npos) ++i;
      continue;
    }
    out += line.substr(2) + "\n";
  }
  return out;
}

// The "Picture.Data = { ... }" lines of the progressive JPEG fixture, at no
// indent.
std::vector<std::string> PictureData(const std::string& fixture) {
  std::vector<std::string> block;
  bool in = false;
  for (const std::string& line : Lines(fixture)) {
    const size_t indent = Indent(line);
    if (line.substr(indent) == "Picture.Data = {") in = true;
    if (!in) continue;
    block.push_back(line.substr(std::min(indent, size_t{2})));
    if (line.find('}') != std::string::npos) break;
  }
  return block;
}

// The page streams of the archive the layout prints to.
std::vector<std::string> ArchivedPages(const std::string& layout) {
  fuzz::TEngineFuzzForm form;
  TppReport* report = ReadLayoutWithPipelines(layout, form.pipelines);
  std::string archive;
  {
    fuzz::TMemoryDevice<TppArchiveDevice> device(report->GetPublisher());
    device.device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    archive = StreamBytes(device.stream);
  }
  report->Free();
  std::vector<std::string> pages;
  const Integer data = static_cast<Integer>(LoadLE32(archive.data()));
  const Integer count = (data - 4) / 8;
  for (Integer p = 0; p < count; ++p) {
    const Integer start = data + static_cast<Integer>(LoadLE32(archive.data() + 4 + 8 * p));
    const Integer end = p + 1 < count ? data + static_cast<Integer>(LoadLE32(archive.data() + 4 + 8 * (p + 1)))
                                      : static_cast<Integer>(archive.size());
    pages.push_back(archive.substr(start, end - start));
  }
  return pages;
}

// Layouts of the later components over the fuzz form's pipelines (plRows:
// Region, Cust, Item, Amount; plCustomers: CustNo, Name; plOrders: CustNo,
// OrderNo, linked to the customers), on the subreport tests' short page.
std::vector<std::pair<std::string, std::string>> ComponentLayouts() {
  using namespace subreportlayouts;
  std::vector<std::pair<std::string, std::string>> layouts;
  const std::string customer = DBText("Name", "plCustomers", "Name", 0);
  // A customer's orders in a subreport of each behaviour, each order with
  // the rows in a child subreport nested in it.
  const std::string rows =
      SubReport("Rows", "mmHeight = 5000\nmmLeft = 0\nmmTop = 5000\nmmWidth = 190000\n", "plRows",
                DBText("Item", "plRows", "Item", 0, 40000));
  const struct {
    const char* name;
    std::string settings;
  } behaviours[] = {
      {"child", "KeepTogether = True\nmmHeight = 5000\n"},
      {"fixed", "PrintBehavior = pbFixed\nTraverseAllData = True\nmmHeight = 30000\n"},
      {"section", "PrintBehavior = pbSection\nNewPrintJob = False\nResetPageNo = False\nmmHeight = 5000\n"},
  };
  for (const auto& b : behaviours)
    layouts.emplace_back(
        std::string("subreport-nested-") + b.name,
        Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
               customer + SubReport("Orders", b.settings + "mmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n", "plOrders",
                                    DBText("OrderNo", "plOrders", "OrderNo", 0, 20000) + rows,
                                    "", "", "PrintHeight = phDynamic\n")));
  // A region with a stretching memo beside a section of the orders.
  const std::string region =
      "object ppRegion1: TppRegion\n  UserName = 'Region1'\n  Caption = 'Region1'\n  KeepTogether = True\n"
      "  Stretch = True\n  Brush.Color = clSilver\n  Pen.Width = 2\n  mmHeight = 20000\n  mmLeft = 0\n"
      "  mmTop = 0\n  mmWidth = 90000\n" +
      subreportlayouts::Indent(customer, 2) +
      "  object ppMemo1: TppMemo\n    UserName = 'Memo1'\n    Lines.Strings = (\n      'One'\n      'Two'\n"
      "      'Three'\n      'Four'\n    )\n    Stretch = True\n    mmHeight = 5000\n    mmLeft = 2000\n"
      "    mmTop = 6000\n    mmWidth = 60000\n  end\nend\n";
  layouts.emplace_back(
      "region-beside-section",
      Report("PrintHeight = phDynamic\nmmHeight = 22000\n",
             region + SubReport("Orders", "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 100000\nmmTop = 0\n"
                                          "mmWidth = 90000\n",
                                "plOrders", DBText("OrderNo", "plOrders", "OrderNo", 0, 20000))));
  // Rich text running over pages (no data), with a page break below it;
  // and a field's rich text per record.
  std::string paragraphs;
  for (int i = 1; i <= 40; ++i)
    paragraphs += "Paragraph " + std::to_string(i) + (i % 3 ? "" : " \\b bold\\b0") + "\\par ";
  layouts.emplace_back(
      "rich-text-pages",
      "object ppReport1: TppReport\n  Version = '10.09'\n" + subreportlayouts::Indent(kPage, 2) +
          "  object ppDetailBand1: TppDetailBand\n    PrintHeight = phDynamic\n    mmHeight = 20000\n"
          "    object ppRichText1: TppRichText\n      UserName = 'RichText1'\n      KeepTogether = False\n"
          "      RichText = '{\\rtf1\\ansi " + paragraphs + "}'\n      Stretch = True\n      mmHeight = 5000\n"
          "      mmLeft = 0\n      mmTop = 0\n      mmWidth = 150000\n    end\n"
          "    object ppPageBreak1: TppPageBreak\n      UserName = 'PageBreak1'\n      ShiftRelativeTo = ppRichText1\n"
          "      mmTop = 10000\n    end\n  end\nend\n");
  layouts.emplace_back(
      "rich-text-per-record",
      "object ppReport1: TppReport\n  DataPipeline = plRows\n  Version = '10.09'\n" +
          subreportlayouts::Indent(kPage, 2) +
          "  object ppDetailBand1: TppDetailBand\n    PrintHeight = phDynamic\n    mmHeight = 8000\n"
          "    object ppDBRichText1: TppDBRichText\n      UserName = 'DBRichText1'\n      DataField = 'Item'\n"
          "      DataPipeline = plRows\n      Stretch = True\n      mmHeight = 5000\n      mmLeft = 0\n"
          "      mmTop = 0\n      mmWidth = 100000\n    end\n  end\nend\n");
  // A barcode of each kind per record, a static one with an add-on in the
  // header, a MaxiCode in the summary.
  layouts.emplace_back(
      "barcode-per-record",
      "object ppReport1: TppReport\n  DataPipeline = plRows\n  Version = '10.09'\n" +
          subreportlayouts::Indent(kPage, 2) +
          "  object ppHeaderBand1: TppHeaderBand\n    mmHeight = 20000\n"
          "    object ppBarCode1: TppBarCode\n      UserName = 'BarCode1'\n      BarCodeType = bcEAN_13\n"
          "      AddOnCode = '12345'\n      Data = '501234567890'\n      mmLeft = 0\n      mmTop = 0\n    end\n"
          "  end\n"
          "  object ppDetailBand1: TppDetailBand\n    mmHeight = 25000\n"
          "    object ppDBBarCode1: TppDBBarCode\n      UserName = 'DBBarCode1'\n      BarCodeType = bcCode128\n"
          "      AutoEncode = True\n      DataField = 'Item'\n      DataPipeline = plRows\n      mmLeft = 0\n"
          "      mmTop = 0\n    end\n"
          "    object ppDB2DBarCode1: TppDB2DBarCode\n      UserName = 'DB2DBarCode1'\n      BarCodeType = bcPDF417\n"
          "      DataField = 'Cust'\n      DataPipeline = plRows\n      mmLeft = 80000\n      mmTop = 0\n    end\n"
          "  end\n"
          "  object ppSummaryBand1: TppSummaryBand\n    mmHeight = 40000\n"
          "    object ppMaxiCode1: Tpp2DBarCode\n      UserName = 'MaxiCode1'\n      BarCodeType = bcMaxicode\n"
          "      Mode = cmMode4\n      Data = 'Summary'\n      mmLeft = 0\n      mmTop = 0\n    end\n"
          "    object ppBarCode2: TppBarCode\n      UserName = 'BarCode2'\n      BarCodeType = bcInt2of5\n"
          "      BearerBars = True\n      Orientation = orTopToBottom\n      Data = '12345670'\n      mmLeft = 80000\n"
          "      mmTop = 0\n    end\n  end\nend\n");
  return layouts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_engine_seeds <source root> <folder>\n");
    return 2;
  }
  const fs::path root = argv[1], out = argv[2];
  fs::create_directories(out / "engine");
  fs::create_directories(out / "report-stream");
  fuzz::PrepareEngine();

  std::vector<std::pair<std::string, std::string>> layouts;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root / "tests/data/generation"))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string text = Load(file);
    if (text.rfind("object ppReport1: TppReport\n", 0) == 0) layouts.emplace_back(file.stem().string(), text);
  }
  layouts.emplace_back("quote", QuoteSeed(Load(root / "resources/TForm1.dfm"),
                                          PictureData(Load(root / "tests/data/generation/image-progressive.txt")), 12));
  for (auto& layout : ComponentLayouts()) layouts.push_back(std::move(layout));
  for (const auto& [name, text] : layouts) Save(out / "engine" / ("seed-" + name + ".txt"), text);
  for (const auto& [name, text] : layouts) {
    TppFormatType format = ftBinary;
    uint8_t selector = fuzz::kTemplateInput;
    if (name == "quote")
      format = ftASCII;
    else if (name == "grouped-sums")
      selector = fuzz::kTemplateAfterHeader;
    else if (name != "one-page")
      continue;
    fuzz::TEngineFuzzForm form;
    TppReport* report = ReadLayoutWithPipelines(text, form.pipelines);
    report->GetTemplate()->SetFormat(format);
    TMemoryStream stored;
    report->GetTemplate()->SaveToStream(&stored);
    report->Free();
    Save(out / "engine" / ("seed-template-" + name + (format == ftASCII ? ".txt" : ".bin")),
         std::string(1, static_cast<char>(selector)) + StreamBytes(stored));
  }

  // The streams: a plain layout, groups, master and detail, a stretching
  // memo and the quote, with the pages each prints.
  for (const auto& [name, text] : layouts) {
    if (name != "one-page" && name != "grouped-sums" && name != "master-detail" && name != "stretching-memo" &&
        name != "quote")
      continue;
    Save(out / "report-stream" / ("seed-" + name + ".bin"), TextToBinary(text));
    const std::vector<std::string> pages = ArchivedPages(text);
    for (size_t p = 0; p < pages.size() && p < 2; ++p)
      Save(out / "report-stream" / ("seed-" + name + "-page" + std::to_string(p + 1) + ".bin"), pages[p]);
  }
  return 0;
}
