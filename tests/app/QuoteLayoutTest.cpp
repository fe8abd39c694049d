// The quote layout ppReport1 as read with the main form from its resource.
// Every component is compared with tests/data/quote/quote-components.tsv, the
// table resources/make_quote_layout.py wrote the resource from; the report's
// settings, its bands, the grid of item rows and the logo are checked on
// their own.
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/graphics/Jpeg.h"
#include "platform/io/Streams.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppParameter.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/settings/ppOutlineReportSettings.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestData.h"
#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;
using QuoteLayout = Wizard;

// One row of the layout table: column name -> cell.
using TableRow = std::map<std::string, std::string>;

std::vector<TableRow> ReadLayoutTable() {
  std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/quote/quote-components.tsv");
  std::vector<TableRow> rows;
  std::string line;
  if (!std::getline(in, line)) return rows;
  std::vector<std::string> header;
  auto split = [](const std::string& s) {
    std::vector<std::string> cells;
    std::stringstream ss(s);
    std::string cell;
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    if (!s.empty() && s.back() == '\t') cells.emplace_back();
    return cells;
  };
  header = split(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = split(line);
    TableRow row;
    for (size_t i = 0; i < header.size(); ++i) row[header[i]] = i < cells.size() ? cells[i] : std::string();
    rows.push_back(std::move(row));
  }
  return rows;
}

// "7.938" -> 7938.
Integer Thousandths(const std::string& mm) { return static_cast<Integer>(std::lround(std::stod(mm) * 1000)); }

std::string AlignmentName(TppTextAlignment a) {
  switch (a) {
    case taLeftJustified: return "taLeftJustified";
    case taRightJustified: return "taRightJustified";
    case taCentered: return "taCentered";
    case taFullJustified: return "taFullJustified";
  }
  return "?";
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes the picture keeps for its JPEG file.
std::vector<unsigned char> JpegBytes(TJPEGImage& jpeg) {
  TMemoryStream stream;
  jpeg.SaveToStream(stream);
  const auto* p = static_cast<const unsigned char*>(stream.GetMemory());
  return {p, p + stream.GetSize()};
}

// The segments of a JPEG file up to its first scan: marker -> offset of the
// segment's first byte after its length (the last one of each marker).
std::map<int, size_t> SegmentsBeforeScan(const std::vector<unsigned char>& b) {
  std::map<int, size_t> segments;
  size_t i = 2;
  while (i + 4 <= b.size() && b[i] == 0xFF) {
    const int marker = b[i + 1];
    segments[marker] = i + 4;
    if (marker == 0xDA) break;
    i += 2 + (size_t{b[i + 2]} << 8 | b[i + 3]);
  }
  return segments;
}

TEST(QuoteLayoutTable, HoldsTheWholeLayoutOnce) {
  const std::vector<TableRow> rows = ReadLayoutTable();
  ASSERT_EQ(rows.size(), 330u);
  std::set<std::string> names;
  std::map<std::string, int> classes;
  for (const TableRow& r : rows) {
    EXPECT_TRUE(names.insert(r.at("name")).second) << r.at("name");
    ++classes[r.at("class")];
  }
  EXPECT_EQ(classes["TppLabel"], 323);
  EXPECT_EQ(classes["TppMemo"], 1);
  EXPECT_EQ(classes["TppImage"], 1);
  EXPECT_EQ(classes["TppLine"], 4);
  EXPECT_EQ(classes["TppSystemVariable"], 1);
  for (int n = 1; n <= 323; ++n) EXPECT_EQ(names.count("ppLabel" + std::to_string(n)), 1u) << n;
}

// The table itself against the layout's rules for its labels, so that a slip
// in the one table that both the resource and the comparison below come from
// shows: the report's name for ppLabelN, which labels are transparent, the
// grand-total line's larger size, and the stored extents of the item rows.
TEST(QuoteLayoutTable, LabelsFollowTheLayoutsRules) {
  std::map<std::string, TableRow> byName;
  for (const TableRow& r : ReadLayoutTable()) byName[r.at("name")] = r;
  auto extent = [](int n) -> std::pair<const char*, const char*> {
    if (n >= 262 && n <= 319) return {"14.563", "4.064"};
    if (n >= 6 && n <= 10) return {"10.626", "4.064"};
    if (n >= 11 && n <= 100)
      return std::set<int>{11, 12, 15, 16, 20, 22, 66}.count(n) ? std::pair{"12.700", "3.969"}
                                                                  : std::pair{"12.594", "4.064"};
    if (n >= 101 && n <= 237)
      return n == 156 || n == 214 ? std::pair{"14.552", "3.969"} : std::pair{"14.563", "4.064"};
    return {nullptr, nullptr};
  };
  for (int n = 1; n <= 323; ++n) {
    SCOPED_TRACE("ppLabel" + std::to_string(n));
    const auto found = byName.find("ppLabel" + std::to_string(n));
    ASSERT_NE(found, byName.end());
    const TableRow& r = found->second;
    const int userNumber = n == 1 ? 254 : n <= 254 ? n - 1 : n;
    EXPECT_EQ(r.at("user_name"), "Label" + std::to_string(userNumber));
    EXPECT_EQ(r.at("transparent"), n <= 5 || n >= 255 ? "1" : "0");
    EXPECT_EQ(r.at("font_size"), n >= 252 && n <= 254 ? "11" : "10");
    EXPECT_EQ(r.at("alignment"), "taLeftJustified");
    const auto [width, height] = extent(n);
    if (width) {
      EXPECT_EQ(r.at("width"), width);
      EXPECT_EQ(r.at("height"), height);
    }
  }
  EXPECT_EQ(byName.at("ppSystemVariable1").at("transparent"), "1");
  EXPECT_EQ(byName.at("ppMemo1").at("alignment"), "taCentered");
}

// Every component of the table, as loaded: class, band, name for the
// report, geometry in thousandths of a millimetre exactly as stored (nothing
// measured again on loading), caption, font, colours, visibility, alignment.
TEST_F(QuoteLayout, EveryComponentLoadsAsTheTableStoresIt) {
  const std::vector<TableRow> rows = ReadLayoutTable();
  ASSERT_EQ(rows.size(), 330u);
  for (const TableRow& r : rows) {
    const std::string& name = r.at("name");
    SCOPED_TRACE(name);
    auto* c = dynamic_cast<TppComponent*>(F().FindComponent(name));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), r.at("class"));
    ASSERT_NE(c->GetBand(), nullptr);
    EXPECT_EQ(c->GetBand()->GetName(), r.at("band"));
    EXPECT_EQ(c->GetReport(), F().ppReport1);
    EXPECT_EQ(c->GetUserName(), r.at("user_name"));
    EXPECT_EQ(c->GetmmLeft(), Thousandths(r.at("left")));
    EXPECT_EQ(c->GetmmTop(), Thousandths(r.at("top")));
    EXPECT_EQ(c->GetmmWidth(), Thousandths(r.at("width")));
    EXPECT_EQ(c->GetmmHeight(), Thousandths(r.at("height")));
    EXPECT_EQ(c->GetVisible(), r.at("visible") == "1");
    // The wizard reads Top in millimetres: the stored value over 1000.
    EXPECT_FLOAT_EQ(c->GetTop(), static_cast<Single>(Thousandths(r.at("top")) / 1000.0));
    EXPECT_FALSE(c->GetBorder() && c->GetBorder()->GetVisible());

    const std::string& cls = r.at("class");
    if (cls == "TppLabel") {
      const int n = std::stoi(name.substr(7));
      EXPECT_EQ(F().ppLabel[n], c);
      EXPECT_EQ(c->GetCaption(), r.at("caption"));
      EXPECT_TRUE(c->GetAutoSize());
      EXPECT_FALSE(c->GetWordWrap());
    }
    if (cls == "TppMemo") {
      auto* memo = dynamic_cast<TppMemo*>(c);
      ASSERT_NE(memo, nullptr);
      std::string text;
      for (Integer i = 0; i < memo->GetLines()->GetCount(); ++i)
        text += (i ? "\\n" : "") + memo->GetLines()->Get(i);
      EXPECT_EQ(memo->GetLines()->GetCount(), 12);
      EXPECT_EQ(text, r.at("caption"));
    }
    if (cls == "TppLabel" || cls == "TppMemo" || cls == "TppSystemVariable") {
      TppFont* font = c->GetFont();
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->GetName(), "Arial");
      EXPECT_EQ(font->GetCharset(), DEFAULT_CHARSET);
      EXPECT_EQ(font->GetColor(), clBlack);
      EXPECT_EQ(font->GetSize(), std::stoi(r.at("font_size")));
      EXPECT_EQ(font->GetStyle(), r.at("bold") == "1" ? TFontStyles{fsBold} : TFontStyles{});
      EXPECT_EQ(AlignmentName(c->GetTextAlignment()), r.at("alignment"));
      EXPECT_EQ(c->GetTransparent(), r.at("transparent") == "1");
      // An opaque text component paints white behind its text.
      EXPECT_EQ(c->GetColor(), clWhite);
    }
  }
}

TEST_F(QuoteLayout, FormHoldsExactlyTheLayoutsComponents) {
  std::map<std::string, int> classes;
  std::set<std::string> inTable;
  for (const TableRow& r : ReadLayoutTable()) inTable.insert(r.at("name"));
  for (Integer i = 0; i < F().ComponentCount(); ++i) {
    TComponent* c = F().Components(i);
    if (c->ClassName().rfind("Tpp", 0) != 0) continue;
    ++classes[c->ClassName()];
    if (dynamic_cast<TppComponent*>(c)) {
      EXPECT_EQ(inTable.count(c->GetName()), 1u) << c->GetName();
    }
  }
  EXPECT_EQ(classes, (std::map<std::string, int>{{"TppLabel", 323},
                                                  {"TppMemo", 1},
                                                  {"TppImage", 1},
                                                  {"TppLine", 4},
                                                  {"TppSystemVariable", 1},
                                                  {"TppReport", 1},
                                                  {"TppDetailBand", 1},
                                                  {"TppFooterBand", 1},
                                                  {"TppParameterList", 1}}));
}

TEST_F(QuoteLayout, ReportSettingsAreTheStoredOnes) {
  TppReport* report = F().ppReport1;
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetUnits(), utMillimeters);
  TppPrinterSetup* setup = report->GetPrinterSetup();
  EXPECT_EQ(setup->GetPrinterName(), "Default");
  // The stored paper "A4" (code 9) reads back under the printer's own name for it.
  EXPECT_EQ(setup->GetPaperName().rfind("A4", 0), 0u) << setup->GetPaperName();
  EXPECT_EQ(setup->GetPaperSize(), 9);
  EXPECT_EQ(setup->GetPageDef()->GetmmWidth(), 210000);
  EXPECT_EQ(setup->GetPageDef()->GetmmHeight(), 297000);
  EXPECT_EQ(setup->GetPageDef()->GetmmMarginTop(), 6350);
  EXPECT_EQ(setup->GetPageDef()->GetmmMarginBottom(), 6350);
  EXPECT_EQ(setup->GetPageDef()->GetmmMarginLeft(), 6350);
  EXPECT_EQ(setup->GetPageDef()->GetmmMarginRight(), 6350);
  EXPECT_EQ(setup->GetBinName(), "Automatically Select");
  EXPECT_EQ(setup->GetDocumentName(), "Report");
  EXPECT_EQ(setup->GetOrientation(), poPortrait);
  EXPECT_EQ(setup->GetCopies(), 1);
  EXPECT_TRUE(setup->GetCollation());
  EXPECT_EQ(setup->GetDuplex(), dpNone);
  EXPECT_EQ(report->GetDeviceType(), "Screen");
  EXPECT_TRUE(report->GetAllowPrintToFile());
  EXPECT_TRUE(report->GetCachePages());
  EXPECT_EQ(report->GetEmailSettings()->GetReportFormat(), "PDF");
  EXPECT_FALSE(report->GetEmailSettings()->GetEnabled());
  TppOutlineReportSettings* outline = report->GetOutlineSettings();
  EXPECT_TRUE(outline->GetCreateNode());
  EXPECT_TRUE(outline->GetCreatePageNodes());
  EXPECT_TRUE(outline->GetEnabled());
  EXPECT_TRUE(outline->GetVisible());
  TppTextSearchSettings* search = report->GetTextSearchSettings();
  EXPECT_TRUE(search->GetEnabled());
  EXPECT_EQ(search->GetDefaultString(), "<FindText>");
  EXPECT_TRUE(search->GetShowAll());
  EXPECT_TRUE(search->GetSearchFromCurrentPage());
  EXPECT_FALSE(search->GetVisible());
  EXPECT_FALSE(search->GetCaseSensitive());
  EXPECT_FALSE(search->GetWholeWord());
  EXPECT_EQ(report->GetTextFileType(), ftTab);
  EXPECT_FALSE(report->GetTemplate()->GetFileName().empty());
  EXPECT_EQ(report->GetTemplate()->GetFormat(), ftASCII);
  EXPECT_EQ(report->GetmmColumnWidth(), 197300);
  EXPECT_EQ(report->GetVersion(), "10.09");
  // Left at the engine's defaults.
  EXPECT_TRUE(report->GetShowPrintDialog());
  EXPECT_TRUE(report->GetShowCancelDialog());
  EXPECT_TRUE(report->GetModalPreview());
  EXPECT_TRUE(report->GetModalCancelDialog());
  EXPECT_TRUE(report->GetAutoStop());
  EXPECT_FALSE(report->GetAllowPrintToArchive());
  EXPECT_FALSE(report->GetSavePrinterSetup());
  EXPECT_FALSE(report->GetShowAutoSearchDialog());
  EXPECT_FALSE(report->GetSaveAsTemplate());
  EXPECT_EQ(report->GetNoDataBehaviors(), TppNoDataBehaviors{ndBlankPage});
  EXPECT_EQ(report->GetLanguage(), lgDefault);
  EXPECT_EQ(report->GetColumns(), 1);
  EXPECT_EQ(report->GetPassSetting(), psOnePass);
  EXPECT_EQ(report->GetPageLimit(), 0);
  EXPECT_EQ(report->GetDataPipeline(), nullptr);
  EXPECT_EQ(report->GetGroupCount(), 0);
  ASSERT_NE(report->GetParameterList(), nullptr);
  EXPECT_EQ(report->GetParameterList(), F().ppParameterList1);
  EXPECT_EQ(report->GetParameterList()->GetCount(), 0);
}

TEST_F(QuoteLayout, HasTheDetailAndFooterBandsOnly) {
  TppReport* report = F().ppReport1;
  ASSERT_EQ(report->GetBandCount(), 2);
  TppDetailBand* detail = F().ppDetailBand1;
  TppFooterBand* footer = F().ppFooterBand1;
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(report->GetDetailBand(), detail);
  EXPECT_EQ(report->GetFooterBand(), footer);
  EXPECT_EQ(detail->GetmmHeight(), 504297);
  EXPECT_EQ(detail->GetPrintHeight(), phDynamic);
  EXPECT_TRUE(detail->GetSave());
  EXPECT_EQ(detail->GetmmBottomOffset(), 0);
  EXPECT_EQ(detail->GetmmPrintPosition(), 0);
  EXPECT_EQ(detail->GetObjectCount(), 329);
  EXPECT_EQ(footer->GetmmHeight(), 13229);
  EXPECT_EQ(footer->GetPrintHeight(), phStatic);
  EXPECT_TRUE(footer->GetPrintOnFirstPage());
  EXPECT_TRUE(footer->GetPrintOnLastPage());
  EXPECT_FALSE(footer->GetSave());
  ASSERT_EQ(footer->GetObjectCount(), 1);
  EXPECT_EQ(footer->GetObject(0), F().ppLabel[255]);
}

// ppLabel240 and ppLabel243 store extents narrower than their captions
// measure, so a loader that measured AutoSize labels again would be caught by
// the table comparison above. Measuring happens on a caption change only.
TEST_F(QuoteLayout, StoredExtentsAreNotTheMeasuredOnes) {
  for (int n : {240, 243}) {
    TppLabel* l = F().ppLabel[n];
    const Integer stored = l->GetmmWidth();
    const std::string caption = l->GetCaption();
    l->SetCaption(caption);
    EXPECT_EQ(l->GetmmWidth(), stored) << n;
    l->SetCaption(caption + " ");
    l->SetCaption(caption);
    EXPECT_GT(l->GetmmWidth(), stored + 10000) << n;
  }
}

// Row k at 80 + 6(k-1) mm: name ppLabel(4k+2) at 7.938 mm, size ppLabel(4k+3)
// at 65, quantity ppLabel(4k+5) at 100, price ppLabel(4k+4) at 132, total
// ppLabel(261+k) at 162; row 1's name at 8 mm and its size, price and
// quantity at 79.904 mm. All hidden; only the totals are transparent.
TEST_F(QuoteLayout, ItemRowsFormTheirGrid) {
  for (int k = 1; k <= 58; ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    const Integer top = 80000 + 6000 * (k - 1);
    const struct {
      int label;
      Integer left;
    } cells[] = {{4 * k + 2, k == 1 ? 8000 : 7938}, {4 * k + 3, 65000}, {4 * k + 5, 100000},
                 {4 * k + 4, 132000}, {261 + k, 162000}};
    for (const auto& cell : cells) {
      TppLabel* l = F().ppLabel[cell.label];
      ASSERT_NE(l, nullptr) << cell.label;
      const bool lowered = k == 1 && cell.label >= 7 && cell.label <= 9;
      EXPECT_EQ(l->GetmmTop(), lowered ? 79904 : top) << cell.label;
      EXPECT_EQ(l->GetmmLeft(), cell.left) << cell.label;
      EXPECT_FALSE(l->GetVisible()) << cell.label;
      EXPECT_EQ(l->GetTransparent(), cell.label >= 262) << cell.label;
    }
  }
}

TEST_F(QuoteLayout, ComponentSpecificsAreStored) {
  TppMemo* memo = F().ppMemo1;
  EXPECT_TRUE(memo->GetStretch());
  EXPECT_TRUE(memo->GetKeepTogether());
  EXPECT_FALSE(memo->GetCharWrap());
  EXPECT_EQ(memo->GetmmLeading(), 0);

  for (TppLine* line : {F().ppLine1, F().ppLine2, F().ppLine3, F().ppLine4}) {
    SCOPED_TRACE(line->GetName());
    EXPECT_FLOAT_EQ(line->GetWeight(), 0.75f);
    EXPECT_EQ(line->GetPosition(), lpTop);
    EXPECT_EQ(line->GetStyle(), lsSingle);
  }

  TppSystemVariable* date = F().ppSystemVariable1;
  EXPECT_EQ(date->GetVarType(), vtDate);
  EXPECT_EQ(date->GetDisplayFormat(), "d-mmm-yyyy");
  EXPECT_TRUE(date->GetSave());
  EXPECT_EQ(date->GetSaveOrder(), 0);

  TppImage* image = F().ppImage1;
  EXPECT_TRUE(image->GetStretch());
  EXPECT_FALSE(image->GetMaintainAspectRatio());
}

// The logo is kept byte for byte as the resource holds it: a progressive
// colour JPEG of 914 x 888 pixels, the file resources/quote/logo.jpg.
TEST_F(QuoteLayout, LogoIsTheProgressiveJpegAsStored) {
  auto* jpeg = dynamic_cast<TJPEGImage*>(F().ppImage1->GetPictureObject()->GetGraphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->GetWidth(), 914);
  EXPECT_EQ(jpeg->GetHeight(), 888);
  const std::vector<unsigned char> bytes = JpegBytes(*jpeg);
  EXPECT_EQ(bytes.size(), 118861u);
  EXPECT_EQ(bytes, ReadFile(std::string(FOLIAN_TEST_DATA) + "/../../resources/quote/logo.jpg"));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  const std::map<int, size_t> segments = SegmentsBeforeScan(bytes);
  ASSERT_EQ(segments.count(0xC2), 1u);  // a progressive frame ...
  EXPECT_EQ(segments.count(0xC0), 0u);  // ... and no baseline one
  EXPECT_EQ(segments.count(0xDA), 1u);
  // Frame header: precision, height, width, then three colour components.
  const size_t frame = segments.at(0xC2);
  ASSERT_LT(frame + 5, bytes.size());
  EXPECT_EQ(bytes[frame + 1] << 8 | bytes[frame + 2], 888);
  EXPECT_EQ(bytes[frame + 3] << 8 | bytes[frame + 4], 914);
  EXPECT_EQ(bytes[frame + 5], 3);
  TBitmap* bitmap = jpeg->GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 914);
  EXPECT_EQ(bitmap->GetHeight(), 888);
}

}  // namespace
