// How fast the report engine turns rows of data into a PDF file, measured on
// the same content as bench/qt/QtDocumentPdfBench (Qt's rich-text document
// printed with Qt's PDF writer), so that the two can be run side by side:
//
//   build/bench/ReportSpeedBench --benchmark_filter='ReportToPdf/10000/'
//   build/bench/QtDocumentPdfBench --benchmark_filter='QtDocumentPdf/10000/'
//
// ReportToPdf/<rows>: the rows report (tests/report/generation/RowsReport.h)
// printed to a PDF file in a private temporary folder.
// One iteration is the whole job, from the first page request to the closed
// file. Counters: pages, pages per second, the wall time of one job, the
// file size and the process's peak resident memory (VmHWM). VmHWM is the
// high-water mark of the whole process: measure each row count in its own
// process, e.g. --benchmark_filter='ReportToPdf/100000/'.
//
// ZlibFloor/<rows>: how long zlib alone takes to deflate the page contents of
// that job, the least time any writer of the same file would need. The job
// runs as above, then once more with its page contents stored uncompressed
// (zlib's level 0: stored blocks, read back here without zlib); each
// content is then deflated again at the report's compression level, one
// after another in one thread, with the stream the PDF device compresses
// with. The deflated contents must be the very bytes of the job's file, else
// the floor would measure other work and the benchmark fails. Counters:
// floor_s (the fastest of three passes), the job's job_s, job_per_floor,
// pages and the uncompressed content in MiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/graphics/GuiSystem.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/output/files/ppZLib.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/RowsReport.h"

namespace {

using benchsupport::ProcStatusKiB;
using benchsupport::TScratchFolder;

// What one job did: the wall time from the first page request to the
// closed file, the pages, and the report's own compression level.
struct TJob {
  double seconds = 0;
  int pages = 0;
  TppCompressionLevel level = TppCompressionLevel::clDefault;
};

// One job: the rows report printed to the PDF file aPath, its page contents
// stored uncompressed when aStoreContents. Answers an error message, empty
// on success.
std::string PrintRows(int aRows, const std::string& aPath, bool aStoreContents, TJob& aJob) {
  TComponent form(nullptr);
  TppReport* report = ReadRowsReport(form, aRows);
  if (!report) return "the layout holds no report";
  report->SetTextFileName(aPath);
  aJob.level = report->GetPDFSettings()->GetCompressionLevel();
  if (aStoreContents) report->GetPDFSettings()->SetCompressionLevel(TppCompressionLevel::clNone);
  int lastPage = 0;
  report->SetOnEndPage([&](TObject*) { lastPage = std::max(lastPage, report->GetEngine()->GetAbsolutePageNo()); });
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  try {
    report->PrintReport();
  } catch (const Exception& e) {
    error = e.Message();
  }
  aJob.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  aJob.pages = lastPage;
  report->Free();
  return error;
}

// Starts the units a job needs; false (the benchmark stopped with an error)
// when there is no scratch folder for its files.
bool Prepare(benchmark::State& aState, const TScratchFolder& aFolder) {
  EnsureGuiSystem();
  ppPDFStartup();
  if (!aFolder.path.empty()) return true;
  aState.SkipWithError("no temporary folder");
  return false;
}

void ReportToPdf(benchmark::State& aState) {
  const int rows = static_cast<int>(aState.range(0));
  TScratchFolder folder("report-speed-");
  if (!Prepare(aState, folder)) return;
  const std::string path = folder.path + "/rows.pdf";
  TJob job;
  for (auto _ : aState) {
    const std::string error = PrintRows(rows, path, false, job);
    if (!error.empty()) {
      aState.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  aState.counters["pages"] = job.pages;
  aState.counters["pages_per_s"] = job.seconds > 0 ? job.pages / job.seconds : 0;
  aState.counters["job_s"] = job.seconds;
  aState.counters["file_KiB"] = static_cast<double>(size) / 1024;
  aState.counters["VmHWM_MiB"] = ProcStatusKiB("VmHWM") / 1024;
}

// ---- the zlib floor --------------------------------------------------------------------

std::string ReadFileBytes(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The data of every page's content stream in the PDF file aPdf, in page
// order (the objects as the PDF device writes them: "N 0 obj", then
// "<< /Length L", the dictionary, "stream" and L bytes of data).
std::vector<std::string> PageContents(const std::string& aPdf) {
  std::map<long, std::string> streams;
  const std::string head = " 0 obj\r\n<< /Length ";
  for (size_t at = aPdf.find(head); at != std::string::npos; at = aPdf.find(head, at + 1)) {
    size_t number = at;
    while (number > 0 && aPdf[number - 1] >= '0' && aPdf[number - 1] <= '9') --number;
    const long length = std::strtol(aPdf.c_str() + at + head.size(), nullptr, 10);
    const size_t data = aPdf.find(">>\r\nstream\r\n", at);
    if (data == std::string::npos) break;
    streams[std::strtol(aPdf.c_str() + number, nullptr, 10)] = aPdf.substr(data + 12, static_cast<size_t>(length));
  }
  std::vector<std::string> contents;
  const std::string reference = "/Contents ";
  for (size_t at = aPdf.find(reference); at != std::string::npos; at = aPdf.find(reference, at + 1)) {
    const auto stream = streams.find(std::strtol(aPdf.c_str() + at + reference.size(), nullptr, 10));
    if (stream != streams.end()) contents.push_back(stream->second);
  }
  return contents;
}

// The data a zlib stream of stored blocks holds (what level 0 writes: a
// two-byte header, blocks of a header byte, LEN, NLEN and LEN bytes, and
// the four-byte checksum); false for anything else.
bool UnstoreZlib(const std::string& aZlib, std::string& aData) {
  const auto byte = [&](size_t aAt) { return static_cast<unsigned>(static_cast<unsigned char>(aZlib[aAt])); };
  aData.clear();
  if (aZlib.size() < 2 || (byte(0) & 0x0F) != 8) return false;
  size_t at = 2;
  bool last = false;
  while (!last) {
    if (at + 5 > aZlib.size() || (byte(at) & ~1u) != 0) return false;
    last = byte(at) & 1;
    const unsigned length = byte(at + 1) | byte(at + 2) << 8;
    const unsigned complement = byte(at + 3) | byte(at + 4) << 8;
    if ((length ^ 0xFFFF) != complement || at + 5 + length > aZlib.size()) return false;
    aData.append(aZlib, at + 5, length);
    at += 5 + length;
  }
  return at + 4 == aZlib.size();
}

void ZlibFloor(benchmark::State& aState) {
  const int rows = static_cast<int>(aState.range(0));
  TScratchFolder folder("report-speed-");
  if (!Prepare(aState, folder)) return;
  const std::string jobPath = folder.path + "/rows.pdf";
  const std::string storedPath = folder.path + "/rows-stored.pdf";
  TJob job, storedJob;
  std::string error = PrintRows(rows, jobPath, false, job);
  if (error.empty()) error = PrintRows(rows, storedPath, true, storedJob);
  const std::vector<std::string> compressed = PageContents(ReadFileBytes(jobPath));
  const std::vector<std::string> stored = PageContents(ReadFileBytes(storedPath));
  std::vector<std::string> contents(stored.size());
  for (size_t i = 0; error.empty() && i < stored.size(); ++i)
    if (!UnstoreZlib(stored[i], contents[i])) error = "a page content is not stored uncompressed";
  if (error.empty() && (compressed.size() != stored.size() || static_cast<int>(compressed.size()) != job.pages))
    error = "the two files hold other pages";
  if (!error.empty()) {
    aState.SkipWithError(error.c_str());
    return;
  }
  double floor = 0;
  double contentBytes = 0;
  for (auto _ : aState) {
    std::vector<std::unique_ptr<TMemoryStream>> deflated;
    deflated.reserve(contents.size());
    for (int pass = 0; pass < 3; ++pass) {
      deflated.clear();
      const auto start = std::chrono::steady_clock::now();
      for (const std::string& content : contents) {
        deflated.push_back(std::make_unique<TMemoryStream>());
        TppCompressionStream zlib(job.level, *deflated.back());
        zlib.WriteBuffer(content.data(), static_cast<Int64>(content.size()));
        zlib.Finish();
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      floor = pass == 0 ? seconds : std::min(floor, seconds);
    }
    for (size_t i = 0; i < contents.size(); ++i) {
      TMemoryStream& bytes = *deflated[i];
      if (compressed[i] != std::string(static_cast<const char*>(bytes.GetMemory()), bytes.GetSize())) {
        aState.SkipWithError(("page " + std::to_string(i + 1) + " deflates to other bytes than the job wrote").c_str());
        return;
      }
    }
  }
  for (const std::string& content : contents) contentBytes += static_cast<double>(content.size());
  aState.counters["pages"] = job.pages;
  aState.counters["floor_s"] = floor;
  aState.counters["job_s"] = job.seconds;
  aState.counters["job_per_floor"] = floor > 0 ? job.seconds / floor : 0;
  aState.counters["content_MiB"] = contentBytes / (1024 * 1024);
}

BENCHMARK(ReportToPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ZlibFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
