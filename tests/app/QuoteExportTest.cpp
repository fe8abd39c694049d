// The quote printed to files from the preview's print dialog, as the user
// does it: Print in the preview, "print to file", a file type, a file name,
// OK. The text file holds the saved date record, the report text file the
// page as text with the amounts, the archive the preview's pages, the PDF
// file every text of the pages. Each file is also read by
// tests/app/export_check.py, which knows only the formats.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "report/generation/report/ppReport.h"
#include "report/output/devices/ppDevice.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "tests/app/QuoteTesting.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;
using quotetest::QuoteWizard;

// What one print to a file from the preview saw.
struct TExport {
  bool printed = false;                             // the print from the preview ended
  std::vector<std::string> fileTypes;               // the dialog's file types
  std::vector<TComponentPtr<TppPage>> cachedPages;  // copies of the preview's pages after the print
  std::vector<std::string> cachedStreams;           // those pages streamed (the copies' printer
                                                    // setups are not exact)
  std::string dateText;                             // the date as the quote prints it
  std::vector<std::string> messages;                // the message boxes shown
};

std::string ReadFile(const std::string& aName) {
  std::ifstream in(aName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page as a component stream: its published facts and its commands.
std::string Streamed(TppPage* aPage) {
  TStringStream out;
  WriteComponent(out, aPage);
  return out.GetDataString();
}

int32_t LittleEndian32(const std::string& aBytes, size_t aAt) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(aBytes.at(aAt + i));
  return static_cast<int32_t>(v);
}

// The lines (0-based, split at CRLF) of aText where aToken stands with no
// letter or digit right before or after it, once per place.
std::vector<size_t> LinesWithToken(const std::string& aText, const std::string& aToken) {
  std::vector<size_t> found;
  size_t line = 0;
  size_t start = 0;
  while (true) {
    const size_t end = aText.find("\r\n", start);
    const std::string s = aText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (size_t at = s.find(aToken); at != std::string::npos; at = s.find(aToken, at + 1)) {
      const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(s[at - 1]));
      const bool after = at + aToken.size() == s.size() || !std::isalnum(static_cast<unsigned char>(s[at + aToken.size()]));
      if (before && after) found.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 2;
    ++line;
  }
  return found;
}

bool Lists(const std::vector<std::string>& aTypes, const std::string& aType) {
  return std::find(aTypes.begin(), aTypes.end(), aType) != aTypes.end();
}

size_t LineCount(const std::string& aText) {
  size_t n = 1;
  for (size_t at = aText.find("\r\n"); at != std::string::npos; at = aText.find("\r\n", at + 2)) ++n;
  return n;
}

// The output of a shell command (its error output dropped); empty when it
// fails.
std::string CommandOutput(const std::string& aCommand) {
  FILE* pipe = ::popen((aCommand + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}

// aText with every run of white space made one blank.
std::string Collapsed(const std::string& aText) {
  std::string out;
  for (char c : aText) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The program's link holds the file devices: the producer and the print
// dialog find them by name only, so a device that the linker left out would
// be missing without any error. The PDF writer joins them when a producer
// (the quote's report) is made.
TEST(FileDevices, AreRegisteredInTheProgram) {
  ppUnRegisterDevice(ppGetDeviceClass("PDF"));
  TComponentPtr<TppReport> report(new TppReport(nullptr));
  for (const char* name : {"TextFile", "ReportTextFile", "ArchiveFile", "PDF"}) {
    TClass c = ppGetDeviceClass(name);
    ASSERT_NE(c, nullptr) << name;
    // By class name: naming the class here would itself pull it into the link.
    bool fileDevice = false;
    for (TClass p = c; p; p = p->ClassParent()) fileDevice = fileDevice || p->ClassName() == "TppFileDevice";
    EXPECT_TRUE(fileDevice) << name;
  }
}

class QuoteExport : public QuoteWizard {
 protected:
  void SetUp() override {
    QuoteWizard::SetUp();
    std::string pattern = (fs::temp_directory_path() / "quote-export-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ + "/tmp");
    // The archive's staging file goes to the temporary-files folder: a
    // private one, to see that nothing is left there.
    if (const char* v = std::getenv("TMPDIR")) savedTmp_ = v;
    ::setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
  }
  void TearDown() override {
    if (savedTmp_) ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    QuoteWizard::TearDown();
  }

  // One piece each of catalogue rows 1..aCatalogueRows.
  void EnterQuote(int aCatalogueRows) { EnterCatalogueQuote(std::vector<std::string>(aCatalogueRows, "1")); }

  // Prints the quote from its preview into aFile as the file type aType:
  // Print, then in the print dialog "print to file", the type, the name, OK.
  // Unless aFails, no message box may show.
  TExport Export(const std::string& aType, const std::string& aFile, bool aFails = false) {
    TExport result;
    const quotetest::TPrintRun run = Print([&](TppPrintPreview& preview) {
      auto* plugIn = dynamic_cast<TppPreview*>(preview.GetPlugIn());
      ASSERT_NE(plugIn, nullptr);
      // The dialog is answered once it shows and has listed the file types.
      result.printed = quotetest::PrintFromPreview(*plugIn, *F().ppReport1, [&](TppPrintDialog& aDialog) {
        TStrings* types = aDialog.GetFileTypeCombo()->GetItems();
        if (types->GetCount() == 0) return false;
        for (Integer i = 0; i < types->GetCount(); ++i) result.fileTypes.push_back(types->Get(i));
        // A type the dialog does not offer: Cancel, so that the dialog
        // does not stay open and the test fails on what it lists.
        if (types->IndexOf(aType) < 0) {
          Click(aDialog.GetCancelButton());
          return true;
        }
        aDialog.GetPrintToFileBox()->SetChecked(true);
        TComboBox* combo = aDialog.GetFileTypeCombo();
        combo->SetItemIndex(types->IndexOf(aType));
        combo->UserChoseItem();
        aDialog.GetFileNameEdit()->SetText(aFile);
        Click(aDialog.GetOKButton());
        return true;
      });
      // The preview's pages as they are after the print.
      const TppPublisher* publisher = F().ppReport1->GetPublisher();
      for (Integer i = 0; i < publisher->GetCachedPageCount(); ++i) {
        TComponentPtr<TppPage> copy(new TppPage(nullptr));
        copy->Assign(publisher->GetCachedPage(i));
        for (Integer c = 0; c < copy->DrawCommandCount(); ++c)
          if (auto* t = dynamic_cast<TppDrawText*>(copy->DrawCommands(c)))
            if (t->GetSourceComponent() == F().ppSystemVariable1) result.dateText = t->GetText();
        result.cachedPages.push_back(std::move(copy));
        result.cachedStreams.push_back(Streamed(publisher->GetCachedPage(i)));
      }
    });
    EXPECT_TRUE(run.previewOpened);
    EXPECT_TRUE(result.printed) << "the print from the preview did not end";
    for (const TMessageBoxRequest& box : Boxes().Shown()) result.messages.push_back(box.Text);
    if (!aFails) {
      EXPECT_TRUE(result.messages.empty()) << result.messages.front();
    }
    return result;
  }

  // Runs the format checker on a file; true when it accepts it.
  static bool Checked(const std::string& aArguments) {
    const std::string script = std::string(FOLIAN_TEST_DATA) + "/../app/export_check.py";
    const int status = std::system((kPython + " '" + script + "' " + aArguments).c_str());
    return status == 0;
  }
  static std::string Quoted(const std::string& aText) { return "'" + aText + "'"; }

  // The names in the private folder (the temporary-files folder apart) and
  // in the temporary-files folder.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "tmp") names.push_back(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(dir_ + "/tmp")) names.push_back("tmp/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  std::optional<std::string> savedTmp_;
};

// The quote saves one text, its date: the text file is that record alone.
// On a quote of two pages the date stands on the first page, whose last
// record ends with CRLF, and the second page saves nothing. The dialog
// offers the two text kinds, not the archive.
TEST_F(QuoteExport, TextFileHoldsTheDateRecord) {
  struct Case {
    int catalogueRows;
    size_t pages;
    const char* end;
  } cases[] = {{0, 1, ""}, {25, 2, "\r\n"}};
  std::vector<std::string> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalogueRows);
    Recreate();
    EnterQuote(c.catalogueRows);
    const std::string file = dir_ + "/quote" + std::to_string(c.pages) + ".txt";
    const TExport e = Export("Text File", file);
    EXPECT_TRUE(Lists(e.fileTypes, "Text File"));
    EXPECT_TRUE(Lists(e.fileTypes, "Report Emulation Text File"));
    EXPECT_FALSE(Lists(e.fileTypes, "Archive File"));
    ASSERT_EQ(e.cachedPages.size(), c.pages);
    ASSERT_FALSE(e.dateText.empty());
    EXPECT_EQ(ReadFile(file), e.dateText + c.end);
    EXPECT_TRUE(Checked("text " + Quoted(file) + " " + Quoted(e.dateText) + " " + std::to_string(c.pages)));
    files.push_back(fs::path(file).filename().string());
    EXPECT_EQ(Leftovers(), files);
  }
}

// The report text file lays each page out as text: the amounts of the
// example quote stand on their lines in the order of the page, each as
// often as the page prints it; every page has as many lines.
TEST_F(QuoteExport, ReportTextFileShowsTheAmountsOnTheirLines) {
  EnterQuote(0);
  ASSERT_EQ(F().Edit94->GetText(), "52100");
  const std::string file = dir_ + "/quote.txt";
  const TExport e = Export("Report Emulation Text File", file);
  ASSERT_EQ(e.cachedPages.size(), 1u);
  const std::string text = ReadFile(file);
  ASSERT_FALSE(text.empty());
  const size_t linesPerPage = LineCount(text);
  EXPECT_GT(linesPerPage, 40u);
  size_t previousLine = 0;
  Integer previousTop = -1;
  // Each amount with what the file shows of it. The VAT share is wider in
  // the grid's cells than in its printed font: "dinara", placed a blank
  // after its printed end, follows its last digit without the blank.
  struct Amount {
    const char* amount;
    const char* shown;
  };
  for (const Amount& a : {Amount{"9000", "9000"}, Amount{"5018.64406779661", "5018.64406779661dinara"},
                          Amount{"52100", "52100"}}) {
    const std::string amount = a.amount;
    SCOPED_TRACE(amount);
    std::vector<Integer> tops;
    TppPage* page = e.cachedPages[0].get();
    for (Integer c = 0; c < page->DrawCommandCount(); ++c)
      if (auto* t = dynamic_cast<TppDrawText*>(page->DrawCommands(c)))
        if (t->GetText() == amount) tops.push_back(t->GetTop());
    ASSERT_FALSE(tops.empty());
    const std::vector<size_t> lines = LinesWithToken(text, a.shown);
    ASSERT_EQ(lines.size(), tops.size()) << text;
    // Lower on the page is further down the file.
    const Integer top = *std::min_element(tops.begin(), tops.end());
    if (previousTop >= 0) {
      EXPECT_EQ(top > previousTop, lines.front() > previousLine) << text;
    }
    previousTop = top;
    previousLine = lines.front();
  }
  EXPECT_TRUE(Checked("reporttext " + Quoted(file) + " " + std::to_string(linesPerPage) +
                      " 9000 5018.64406779661dinara 52100"));

  // Two pages: the second starts with the 11-point bold total line, wider
  // than the first page's cells, and keeps the job's grid all the same: both
  // pages have as many lines as the one-page quote.
  Recreate();
  EnterQuote(25);
  const std::string two = dir_ + "/quote2.txt";
  const TExport e2 = Export("Report Emulation Text File", two);
  ASSERT_EQ(e2.cachedPages.size(), 2u);
  const std::string text2 = ReadFile(two);
  const size_t lines2 = LineCount(text2);
  EXPECT_EQ(lines2, 2 * linesPerPage);
  const std::vector<size_t> date = LinesWithToken(text2, e2.dateText);
  ASSERT_EQ(date.size(), 1u);
  EXPECT_LT(date[0], linesPerPage) << "the date on the first page";
  const std::vector<size_t> total = LinesWithToken(text2, "Ukupna cena kaljeve peci sa PDV-om");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_GE(total[0], linesPerPage) << "the total on the second page";
  EXPECT_TRUE(Checked("reporttext " + Quoted(two) + " " + std::to_string(lines2)));
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"quote.txt", "quote2.txt"}));
}

// The archive holds the preview's pages: read back, each page equals the
// cached one, the outline entry kept by the last page only. The quote's
// layout does not offer the archive; it is switched on here, on the loaded
// report, to print the quote's pages through it.
TEST_F(QuoteExport, ArchiveHoldsThePreviewsPages) {
  EnterQuote(25);
  F().ppReport1->SetAllowPrintToArchive(true);
  const std::string file = dir_ + "/quote.raf";
  const TExport e = Export("Archive File", file);
  EXPECT_TRUE(Lists(e.fileTypes, "Archive File"));
  ASSERT_EQ(e.cachedPages.size(), 2u);
  const std::string bytes = ReadFile(file);
  ASSERT_GE(bytes.size(), 4u + 8 * 2);
  const int32_t d = LittleEndian32(bytes, 0);
  ASSERT_EQ(d, 4 + 8 * 2);
  for (size_t i = 0; i < e.cachedPages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const int32_t start = LittleEndian32(bytes, 4 + 8 * i);
    const int32_t end = i + 1 < e.cachedPages.size() ? LittleEndian32(bytes, 4 + 8 * (i + 1)) : bytes.size() - d;
    EXPECT_EQ(LittleEndian32(bytes, 8 + 8 * i), static_cast<int32_t>(i + 1)) << "the page's number";
    ASSERT_LE(start, end);
    ASSERT_LE(static_cast<size_t>(d + end), bytes.size());
    TStringStream in(bytes.substr(d + start, end - start));
    TComponentPtr<TppPage> read(new TppPage(nullptr));
    ReadComponent(in, read.get());
    EXPECT_EQ(in.GetPosition(), in.GetSize()) << "the stream holds the page and nothing else";

    // The cached page read back the same way, without its outline entry
    // unless it is the last page.
    TStringStream cachedIn(e.cachedStreams[i]);
    TComponentPtr<TppPage> cachedPage(new TppPage(nullptr));
    ReadComponent(cachedIn, cachedPage.get());
    TppPage* cached = cachedPage.get();
    const bool last = i + 1 == e.cachedPages.size();
    ASSERT_NE(cached->GetOutlineDrawCommand(), nullptr) << "the preview's pages keep their outline entries";
    if (!last) cached->GetOutlineDrawCommand()->Free();
    EXPECT_EQ(read->GetOutlineDrawCommand() != nullptr, last);
    EXPECT_EQ(quotetest::PageText(*read), quotetest::PageText(*cached));
    EXPECT_EQ(Streamed(read.get()), Streamed(cached));
  }
  EXPECT_TRUE(Checked("archive " + Quoted(file) + " 1 2"));
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"quote.raf"}));
}

// The PDF file holds the preview's pages: qpdf finds nothing wrong, and
// each page's text (pdftotext) shows every text the page draws, the wrapped
// ones line by line, the amounts among them.
TEST_F(QuoteExport, PDFFileShowsEveryTextOfThePreviewsPages) {
  for (const int catalogueRows : {0, 25}) {
    SCOPED_TRACE(catalogueRows);
    Recreate();
    EnterQuote(catalogueRows);
    const std::string file = dir_ + "/quote" + std::to_string(catalogueRows) + ".pdf";
    const TExport e = Export("PDF File", file);
    EXPECT_TRUE(Lists(e.fileTypes, "PDF File"));
    const size_t pages = e.cachedPages.size();
    ASSERT_EQ(pages, catalogueRows ? 2u : 1u);
    std::vector<std::string> amounts;
    if (!catalogueRows) amounts = {"9000", "52100", e.dateText};
    std::string arguments = "pdf " + Quoted(file) + " " + std::to_string(pages);
    for (const std::string& a : amounts) arguments += " " + Quoted(a);
    EXPECT_TRUE(Checked(arguments));
    for (size_t p = 0; p < pages; ++p) {
      SCOPED_TRACE(p + 1);
      const std::string number = std::to_string(p + 1);
      const std::string text =
          Collapsed(CommandOutput("pdftotext -layout -f " + number + " -l " + number + " " + Quoted(file) + " -"));
      ASSERT_FALSE(text.empty());
      TppPage* page = e.cachedPages[p].get();
      Integer texts = 0;
      for (Integer c = 0; c < page->DrawCommandCount(); ++c) {
        auto* t = dynamic_cast<TppDrawText*>(page->DrawCommands(c));
        if (!t) continue;
        std::vector<std::string> lines;
        if (TStrings* wrapped = t->GetWrappedText(); wrapped && wrapped->GetCount() > 0)
          for (Integer i = 0; i < wrapped->GetCount(); ++i) lines.push_back(wrapped->Get(i));
        else
          lines.push_back(t->GetText());
        for (const std::string& line : lines) {
          const std::string shown = Collapsed(line);
          if (shown.empty() || shown == " ") continue;
          ++texts;
          EXPECT_NE(text.find(shown), std::string::npos) << "'" << shown << "' in:\n" << text;
        }
      }
      EXPECT_GE(texts, 3);
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{fs::path(file).filename().string()});
    std::error_code ec;
    fs::remove(file, ec);
  }
}

// The words pdftotext finds on a page, with their boxes (points).
struct TPdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

std::vector<TPdfWord> PdfWords(const std::string& aFile, int aPage) {
  const std::string page = std::to_string(aPage);
  const std::string html = CommandOutput("pdftotext -bbox -f " + page + " -l " + page + " '" + aFile + "' -");
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<TPdfWord> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

// The summary's amounts as the closing step shows them, each followed by
// "dinara": one longer than its box (the example's VAT share has 15
// significant digits; one of ten billion pieces has a grand total of 12
// digits) pushes its "dinara" to a blank after it, one that fits leaves it
// where the layout has it. In the PDF every digit stands, as one word, with
// a blank before "dinara"; the two labels' boxes do not overlap; after the
// print "dinara" is back at its place in the layout.
TEST_F(QuoteExport, SummaryAmountsStandWholeBeforeTheirUnit) {
  struct Line {
    int amount, unit;
    TEdit* TForm1::*edit;
  };
  const Line vat{250, 251, &TForm1::Edit89}, total{253, 254, &TForm1::Edit94};
  struct Case {
    const char* quantity;  // of catalogue row 1 ("" for the example quote)
    Line line;
    bool moves;
  } cases[] = {
      {"", vat, true}, {"", total, false}, {"10000000000", vat, true}, {"10000000000", total, true},
  };
  std::string entered = "-";
  TExport e;
  std::string file;
  std::map<int, Integer> designLeft;  // of the unit labels, as the layout has them
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " / " + std::to_string(c.line.amount));
    if (entered != c.quantity) {
      Recreate();
      if (*c.quantity) {
        EnterCatalogueQuote({c.quantity});
        if (HasFatalFailure()) return;
      } else {
        EnterExampleQuote();
      }
      for (int unit : {251, 254}) designLeft[unit] = F().ppLabel[unit]->GetmmLeft();
      file = dir_ + "/summary" + std::string(c.quantity) + ".pdf";
      e = Export("PDF File", file);
      ASSERT_EQ(e.cachedPages.size(), 1u);
      for (int unit : {251, 254}) EXPECT_EQ(F().ppLabel[unit]->GetmmLeft(), designLeft[unit]) << "after the print";
      entered = c.quantity;
    }
    const std::string amount = (F().*c.line.edit)->GetText();
    if (c.line.amount == 250) {
      size_t digits = 0;
      for (char ch : amount) digits += std::isdigit(static_cast<unsigned char>(ch)) ? 1 : 0;
      EXPECT_GE(digits, 13u) << amount;
    }
    TppLabel* amountLabel = F().ppLabel[c.line.amount];
    TppLabel* unitLabel = F().ppLabel[c.line.unit];

    // The page: the amount's text as shown, its box ending before the unit's.
    const TppDrawText* amountText = nullptr;
    const TppDrawText* unitText = nullptr;
    TppPage* page = e.cachedPages[0].get();
    for (Integer i = 0; i < page->DrawCommandCount(); ++i)
      if (auto* t = dynamic_cast<const TppDrawText*>(page->DrawCommands(i))) {
        if (t->GetSourceComponent() == amountLabel) amountText = t;
        if (t->GetSourceComponent() == unitLabel) unitText = t;
      }
    ASSERT_TRUE(amountText && unitText);
    EXPECT_EQ(amountText->GetText(), amount);
    EXPECT_EQ(unitText->GetText(), "dinara");
    // (The page's positions are the band's plus the page margin.)
    const Integer margin = amountText->GetLeft() - amountLabel->GetmmLeft();
    EXPECT_LT(amountText->GetLeft() + amountText->GetWidth(), unitText->GetLeft());
    if (c.moves) {
      EXPECT_GT(unitText->GetLeft() - margin, designLeft[c.line.unit]);
    } else {
      EXPECT_EQ(unitText->GetLeft() - margin, designLeft[c.line.unit]);
    }

    // The PDF: the amount is one word, "dinara" the next, apart from it.
    const std::vector<TPdfWord> words = PdfWords(file, 1);
    ASSERT_FALSE(words.empty());
    size_t at = 0;
    while (at < words.size() && words[at].text != amount) ++at;
    ASSERT_LT(at + 1, words.size()) << amount << " is no word of the page";
    const TPdfWord& shown = words[at];
    const TPdfWord& unit = words[at + 1];
    EXPECT_EQ(unit.text, "dinara");
    EXPECT_GT(unit.xMin, shown.xMax);
    // Moved, it stands about a blank after the digits (a blank is under 3
    // points), not further.
    if (c.moves) {
      EXPECT_LT(unit.xMin - shown.xMax, 6.0);
    }
    EXPECT_LT(std::abs(unit.yMin - shown.yMin), 1.0);
    const std::string layout = Collapsed(CommandOutput("pdftotext -layout '" + file + "' -"));
    EXPECT_NE(layout.find(" " + amount + " dinara"), std::string::npos) << layout;
  }
}

// A file that cannot be made (its folder does not exist) stops the print
// with the error naming it, for every file type; no file, partial or
// temporary, is left in either folder.
TEST_F(QuoteExport, AFileInAMissingFolderIsReportedAndNothingIsLeft) {
  EnterQuote(0);
  F().ppReport1->SetAllowPrintToArchive(true);
  for (const char* type : {"Text File", "Report Emulation Text File", "Archive File", "PDF File"}) {
    SCOPED_TRACE(type);
    Boxes().Clear();
    const std::string kind = type;
    const std::string ext = kind == "Archive File" ? "raf" : kind == "PDF File" ? "pdf" : "txt";
    const std::string file = dir_ + "/missing/quote." + ext;
    const TExport e = Export(type, file, true);
    EXPECT_EQ(e.messages, std::vector<std::string>{"Unable to open file: " + file + ". No such file or directory."});
    EXPECT_FALSE(fs::exists(dir_ + "/missing"));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

}  // namespace
