#include "platform/graphics/Jpeg.h"

#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/internal/CanvasQt.h"

namespace {

// ---- libjpeg glue --------------------------------------------------------------------------
// libjpeg reports fatal errors through error_exit, which must not return.
// It jumps back (longjmp) to the one function that runs the codec; that
// function and the callbacks hold no C++ objects with destructors, so the
// jump skips no destructor. Everything C++ lives in the callers.

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are ignored except those of data that ends too soon: a truncated
// file is an error here, not a picture with a grey bottom.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

void SetupErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.message[0] = '\0';
}

void CopyMessage(char* dst, const char* src) {
  std::snprintf(dst, JMSG_LENGTH_MAX, "%s", src);
}

// A progressive file may split its coefficients into any number of scans,
// and every scan walks all the image's blocks again, so a small file of
// thousands of tiny scans costs time and memory out of all proportion to its
// size. libjpeg's own progression scripts use about ten scans, and a script
// that sends every coefficient of a gray image on its own, bit by bit, needs
// about 700; like libjpeg-turbo's "max scans" limit, more than this is taken
// for a hostile file.
constexpr int MaxJpegScans = 1000;

// The scans together may walk at most this many 8 x 8 blocks: what a scan
// costs grows with the frame, so a thousand scans over a large frame take
// seconds where a thousand over a small one take nothing. libjpeg's ten-scan
// script over the largest picture allowed (MaxImagePixels, three full-size
// components) walks about 29 million blocks; a file that would walk more is
// refused, before the scan that crosses the bound is decoded, within a
// fraction of a second.
constexpr Int64 MaxJpegScanBlocks = Int64{1} << 25;

// The blocks walked by the scans read so far, kept beside libjpeg's progress
// record (which comes first, so libjpeg's pointer to it reaches the rest).
struct ScanBudget {
  jpeg_progress_mgr pub;
  int lastScan;
  Int64 blocks;
};

[[noreturn]] void RefuseScans(j_common_ptr cinfo, int limit) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(err->message, JMSG_LENGTH_MAX, msg::JpegTooManyScans, limit);
  std::longjmp(err->jump, 1);
}

// Called by libjpeg while it reads the scans, each time before it decodes
// more of one; ends the decoding, through the error jump, once the file has
// more scans than allowed or its scans would walk more blocks than allowed.
// A scan has been set up (its components and MCUs known) when it is first
// seen here, and none of its data is decoded yet.
void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* budget = reinterpret_cast<ScanBudget*>(cinfo->progress);
  const int scan = d->input_scan_number;
  if (scan == budget->lastScan) return;
  budget->lastScan = scan;
  if (scan > MaxJpegScans) RefuseScans(cinfo, MaxJpegScans);
  // A scan walks its MCUs, of blocks_in_MCU blocks each (one block of its
  // component when the scan has one).
  const Int64 blocks = Int64{d->MCUs_per_row} * d->MCU_rows_in_scan * d->blocks_in_MCU;
  budget->blocks += blocks;
  if (budget->blocks > MaxJpegScanBlocks) RefuseScans(cinfo, scan - 1);
}

struct DecodeJob {
  // in
  const unsigned char* data;
  unsigned long size;
  int scaleDenom;
  bool grayscale;
  // Gives the buffer for the decoded rows (w x h pixels of `components`
  // bytes, rows `stride` apart), nullptr when it cannot; must not throw.
  unsigned char* (*allocate)(void* ctx, int w, int h, int components, size_t* stride);
  void* ctx;
  // out
  int fullWidth, fullHeight;
  int components;
  bool adobeCmyk;
  bool tooLarge;
  char message[JMSG_LENGTH_MAX];
};

bool DimensionsAllowed(Int64 w, Int64 h, Int64 dataSize) {
  if (w <= 0 || h <= 0 || w > MaxImageSide || h > MaxImageSide || w * h > MaxImagePixels) return false;
  // Huffman-coded data spends at least a bit on every 8 x 8 block of the
  // luminance, so a file cannot hold more than 512 pixels a byte; allow eight
  // times that before calling the size a lie.
  return w * h <= std::max<Int64>(Int64{1} << 24, dataSize * 4096);
}

bool RunDecode(DecodeJob* job) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);  // destroying a struct never created is then harmless
  ErrorManager err;
  SetupErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    CopyMessage(job->message, err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  ScanBudget budget{};
  budget.pub.progress_monitor = LimitScans;
  cinfo.progress = &budget.pub;
  jpeg_mem_src(&cinfo, job->data, job->size);
  jpeg_read_header(&cinfo, TRUE);
  job->fullWidth = static_cast<int>(cinfo.image_width);
  job->fullHeight = static_cast<int>(cinfo.image_height);
  if (!DimensionsAllowed(cinfo.image_width, cinfo.image_height, static_cast<Int64>(job->size))) {
    job->tooLarge = true;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(job->scaleDenom);
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    cinfo.out_color_space = JCS_CMYK;
  } else if (job->grayscale || cinfo.num_components == 1) {
    cinfo.out_color_space = JCS_GRAYSCALE;
  } else {
    cinfo.out_color_space = JCS_EXT_BGR;
  }
  jpeg_start_decompress(&cinfo);
  job->components = cinfo.output_components;
  job->adobeCmyk = cinfo.saw_Adobe_marker;
  size_t stride = 0;
  unsigned char* base = job->allocate(job->ctx, static_cast<int>(cinfo.output_width),
                                      static_cast<int>(cinfo.output_height), cinfo.output_components, &stride);
  if (!base) {
    CopyMessage(job->message, msg::OutOfMemory);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = base + static_cast<size_t>(cinfo.output_scanline) * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      CopyMessage(job->message, "Premature end of JPEG file");
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// The encoder's output goes to a growing buffer owned by the caller.
struct Output {
  jpeg_destination_mgr pub;
  std::vector<unsigned char>* buffer;
};

void InitDestination(j_compress_ptr cinfo) {
  auto* out = reinterpret_cast<Output*>(cinfo->dest);
  bool failed = false;
  try {
    out->buffer->resize(65536);
  } catch (...) {
    failed = true;
  }
  if (failed) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  out->pub.next_output_byte = out->buffer->data();
  out->pub.free_in_buffer = out->buffer->size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* out = reinterpret_cast<Output*>(cinfo->dest);
  const size_t used = out->buffer->size();
  bool failed = false;
  try {
    out->buffer->resize(used * 2);
  } catch (...) {
    failed = true;
  }
  if (failed) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  out->pub.next_output_byte = out->buffer->data() + used;
  out->pub.free_in_buffer = out->buffer->size() - used;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* out = reinterpret_cast<Output*>(cinfo->dest);
  out->buffer->resize(out->buffer->size() - out->pub.free_in_buffer);
}

struct EncodeJob {
  const unsigned char* rows;  // top row first
  size_t stride;
  int width, height;
  bool gray;
  int quality;
  Output* output;
  char message[JMSG_LENGTH_MAX];
};

bool RunEncode(EncodeJob* job) {
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  ErrorManager err;
  SetupErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    CopyMessage(job->message, err.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  job->output->pub.init_destination = InitDestination;
  job->output->pub.empty_output_buffer = EmptyOutputBuffer;
  job->output->pub.term_destination = TermDestination;
  cinfo.dest = &job->output->pub;
  cinfo.image_width = static_cast<JDIMENSION>(job->width);
  cinfo.image_height = static_cast<JDIMENSION>(job->height);
  cinfo.input_components = job->gray ? 1 : 3;
  cinfo.in_color_space = job->gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job->quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(job->rows + static_cast<size_t>(cinfo.next_scanline) * job->stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

unsigned char* AllocateImage(void* ctx, int w, int h, int components, size_t* stride) {
  auto* img = static_cast<QImage*>(ctx);
  const QImage::Format f = components == 1 ? QImage::Format_Grayscale8
                           : components == 3 ? QImage::Format_BGR888
                                             : QImage::Format_RGB32;  // 4 CMYK bytes a pixel
  *img = QImage(w, h, f);  // a null image when memory runs out; QImage does not throw
  if (img->isNull()) return nullptr;
  *stride = static_cast<size_t>(img->bytesPerLine());
  return img->bits();
}

int ScaleDenom(TJPEGScale s) {
  switch (s) {
    case jsHalf: return 2;
    case jsQuarter: return 4;
    case jsEighth: return 8;
    default: return 1;
  }
}

[[noreturn]] void Fail(const char* message) {
  throw EInvalidGraphic(message[0] ? message : msg::InvalidJpeg);
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TJPEGImage, TGraphic, nullptr)

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(const TPersistent* source) {
  if (!source) {
    data_.clear();
    bitmap_.reset();
    width_ = height_ = 0;
    Changed();
    return;
  }
  if (const auto* j = dynamic_cast<const TJPEGImage*>(source)) {
    if (j == this) return;
    data_ = j->data_;
    width_ = j->width_;
    height_ = j->height_;
    quality_ = j->quality_;
    grayscale_ = j->grayscale_;
    performance_ = j->performance_;
    scale_ = j->scale_;
    bitmap_.reset();
    if (j->bitmap_) {
      bitmap_ = std::make_unique<TBitmap>();
      bitmap_->Assign(j->bitmap_.get());
    }
    Changed();
    return;
  }
  if (const auto* b = dynamic_cast<const TBitmap*>(source)) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(b);
    data_.clear();
    width_ = copy->GetWidth();
    height_ = copy->GetHeight();
    bitmap_ = std::move(copy);
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::AssignTo(TPersistent* dest) const {
  if (auto* b = dynamic_cast<TBitmap*>(dest)) {
    if (GetEmpty()) {
      b->Assign(nullptr);
      return;
    }
    const_cast<TJPEGImage*>(this)->DIBNeeded();
    b->Assign(bitmap_.get());
    return;
  }
  TGraphic::AssignTo(dest);
}

bool TJPEGImage::GetEmpty() const { return data_.empty() && (!bitmap_ || bitmap_->GetEmpty()); }

Integer TJPEGImage::GetWidth() const {
  if (data_.empty()) return bitmap_ ? bitmap_->GetWidth() : 0;
  const int d = ScaleDenom(scale_);
  return (width_ + d - 1) / d;
}

Integer TJPEGImage::GetHeight() const {
  if (data_.empty()) return bitmap_ ? bitmap_->GetHeight() : 0;
  const int d = ScaleDenom(scale_);
  return (height_ + d - 1) / d;
}

void TJPEGImage::SetCompressionQuality(Integer v) { quality_ = std::clamp(v, 1, 100); }

void TJPEGImage::SetGrayscale(bool v) {
  if (v == grayscale_) return;
  grayscale_ = v;
  if (!data_.empty()) bitmap_.reset();
  Changed();
}

void TJPEGImage::SetScale(TJPEGScale v) {
  if (v == scale_) return;
  scale_ = v;
  if (!data_.empty()) bitmap_.reset();
  Changed();
}

void TJPEGImage::Decode() {
  QImage img;
  DecodeJob job{};
  job.data = data_.data();
  job.size = static_cast<unsigned long>(data_.size());
  job.scaleDenom = ScaleDenom(scale_);
  job.grayscale = grayscale_;
  job.allocate = AllocateImage;
  job.ctx = &img;
  if (!RunDecode(&job)) {
    if (job.tooLarge) throw EInvalidGraphic(Format(msg::ImageTooLarge, {job.fullWidth, job.fullHeight}));
    Fail(job.message);
  }
  if (job.components == 4) {
    // CMYK (Adobe files store it inverted) to RGB.
    QImage rgb(img.width(), img.height(), QImage::Format_BGR888);
    if (rgb.isNull()) throw EOutOfMemory(msg::OutOfMemory);
    for (int y = 0; y < img.height(); ++y) {
      const uchar* s = img.constScanLine(y);
      uchar* d = rgb.scanLine(y);
      for (int x = 0; x < img.width(); ++x) {
        int c = s[4 * x], m = s[4 * x + 1], ye = s[4 * x + 2], k = s[4 * x + 3];
        if (!job.adobeCmyk) {
          c = 255 - c;
          m = 255 - m;
          ye = 255 - ye;
          k = 255 - k;
        }
        d[3 * x] = static_cast<uchar>(ye * k / 255);
        d[3 * x + 1] = static_cast<uchar>(m * k / 255);
        d[3 * x + 2] = static_cast<uchar>(c * k / 255);
      }
    }
    img = rgb;
    // libjpeg decodes CMYK only as CMYK: gray comes from the colours.
    if (grayscale_) {
      img = img.convertToFormat(QImage::Format_Grayscale8);
      if (img.isNull()) throw EOutOfMemory(msg::OutOfMemory);
    }
  }
  auto bmp = std::make_unique<TBitmap>();
  if (img.format() == QImage::Format_Grayscale8) {
    QList<QRgb> gray;
    for (int i = 0; i < 256; ++i) gray.append(qRgb(i, i, i));
    // Grayscale8 bytes are the gray levels: they serve as the indexes.
    QImage idx(img.width(), img.height(), QImage::Format_Indexed8);
    if (idx.isNull()) throw EOutOfMemory(msg::OutOfMemory);
    idx.setColorTable(gray);
    for (int y = 0; y < img.height(); ++y) std::memcpy(idx.scanLine(y), img.constScanLine(y), img.width());
    SetBitmapImage(*bmp, std::move(idx), true);
  } else {
    SetBitmapImage(*bmp, std::move(img), true);
  }
  width_ = job.fullWidth;
  height_ = job.fullHeight;
  bitmap_ = std::move(bmp);
}

void TJPEGImage::DIBNeeded() {
  if (!bitmap_ && !data_.empty()) Decode();
}

TBitmap* TJPEGImage::GetBitmap() {
  DIBNeeded();
  return bitmap_.get();
}

void TJPEGImage::Compress() {
  if (!bitmap_ || bitmap_->GetEmpty()) return;
  QImage src = BitmapImage(*bitmap_);
  const bool gray = grayscale_;
  QImage rows;
  if (gray) {
    rows = src.convertToFormat(QImage::Format_Grayscale8);
  } else {
    rows = src.convertToFormat(QImage::Format_BGR888);
  }
  if (rows.isNull()) throw EOutOfMemory(msg::OutOfMemory);
  std::vector<unsigned char> buffer;
  Output out{};
  out.buffer = &buffer;
  EncodeJob job{};
  job.rows = rows.constBits();
  job.stride = static_cast<size_t>(rows.bytesPerLine());
  job.width = rows.width();
  job.height = rows.height();
  job.gray = gray;
  job.quality = quality_;
  job.output = &out;
  if (!RunEncode(&job)) Fail(job.message);
  data_ = std::move(buffer);
  width_ = rows.width();
  height_ = rows.height();
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& r) {
  DIBNeeded();
  if (bitmap_) bitmap_->Draw(canvas, r);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  const Int64 avail = stream.GetSize() - stream.GetPosition();
  if (avail <= 0 || avail > (Int64{1} << 30)) throw EInvalidGraphic(msg::InvalidJpeg);
  std::vector<unsigned char> data(static_cast<size_t>(avail));
  stream.ReadBuffer(data.data(), avail);
  data_ = std::move(data);
  bitmap_.reset();
  try {
    Decode();
  } catch (...) {
    data_.clear();
    bitmap_.reset();
    width_ = height_ = 0;
    throw;
  }
  Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) {
  if (data_.empty()) Compress();
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
}
