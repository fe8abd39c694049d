#pragma once
// The layouts a document keeps between calls: its paragraphs laid out at a
// device resolution and width, so that measuring page after page does not
// lay out the whole document each time. Private to platform/richtext; the
// document drops it whenever its text or formats change.
#include <memory>

class TRichTextLayoutCache {
 public:
  TRichTextLayoutCache();
  ~TRichTextLayoutCache();
  TRichTextLayoutCache(const TRichTextLayoutCache&) = delete;
  TRichTextLayoutCache& operator=(const TRichTextLayoutCache&) = delete;

  struct TImpl;
  TImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<TImpl> impl_;
};
