#pragma once
// Image lists: numbered images of one size (toolbar and menu glyphs), drawn
// with their transparent parts left out, and the change links through which
// their users hear of a change.
#include <memory>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"

class TCustomImageList;

// One user's registration for an image list's changes.
class TChangeLink {
 public:
  TChangeLink() = default;
  virtual ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;

  TCustomImageList* GetSender() const { return sender_; }
  void SetSender(TCustomImageList* v) { sender_ = v; }
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& v) { onChange_ = v; }
  // Runs OnChange with the list as sender.
  virtual void Change();

 private:
  TCustomImageList* sender_ = nullptr;
  TNotifyEvent onChange_;
};

class TImageListData;

class TCustomImageList : public TComponent {
  FOLIAN_CLASS(TCustomImageList, TComponent)

 public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;

  // The size of every image (16 x 16 by default). A new size clears the list.
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer v);
  Integer GetHeight() const { return height_; }
  void SetHeight(Integer v);
  Integer GetCount() const;

  // Adds an image; pixels where the mask (a bitmap of the same size, black
  // for the image and white for the background) is white stay transparent.
  // Without a mask the image is opaque. Images are cut or padded to the
  // list's size. Answers the new image's index.
  Integer Add(TBitmap* image, TBitmap* mask);
  // Adds an image whose pixels of the colour `transparent` are transparent.
  Integer AddMasked(TBitmap* image, TColor transparent);
  // Adds a strip of images side by side, each the list's width.
  Integer AddStripMasked(TBitmap* strip, TColor transparent);
  void Delete(Integer index);
  void Clear();

  // Draws image `index` with its top left at (x, y). A disabled image is
  // drawn in grey, lighter, with the same transparent parts. Indexes outside
  // the list draw nothing.
  void Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled = true) const;
  // The image drawn over what the bitmap holds (its transparent parts keep
  // the bitmap's pixels), and its mask (black where the image is, white
  // elsewhere); the bitmaps take the list's size.
  void GetBitmap(Integer index, TBitmap* image) const;
  void GetMask(Integer index, TBitmap* mask) const;

  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& v) { onChange_ = v; }

 protected:
  // Tells every registered link, then OnChange.
  virtual void Change();

 private:
  Integer width_ = 16;
  Integer height_ = 16;
  std::unique_ptr<TImageListData> data_;
  std::vector<TChangeLink*> links_;
  TNotifyEvent onChange_;
};

class TImageList : public TCustomImageList {
  FOLIAN_CLASS(TImageList, TCustomImageList)

 public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
