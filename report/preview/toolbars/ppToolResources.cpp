#include "report/preview/toolbars/ppToolResources.h"

#include <memory>

#include "platform/core/TextUtils.h"
#include "report/model/types/ppUtils.h"

FOLIAN_IMPLEMENT_CLASS(TppToolImageList, TImageList, nullptr)

namespace {

// The glyph that stands in for every name without a bitmap resource.
constexpr const char* kNoBitmapName = "PPNOBITMAP";

}  // namespace

TppToolImageList::TppToolImageList(TComponent* aOwner) : TImageList(aOwner) {}

TppToolImageList::~TppToolImageList() = default;

Integer TppToolImageList::IndexOfImageName(const std::string& aName) const {
  for (size_t i = 0; i < imageNames_.size(); ++i)
    if (SameText(imageNames_[i], aName)) return static_cast<Integer>(i);
  return -1;
}

Integer TppToolImageList::AddGlyph(TBitmap* aBitmap, const std::string& aName) {
  aBitmap->SetWidth(GetWidth());
  aBitmap->SetHeight(GetHeight());
  const Integer index = AddMasked(aBitmap, aBitmap->GetCanvas()->GetPixels(0, aBitmap->GetHeight() - 1));
  // Only a glyph that made it into the list gets its name.
  if (index >= 0) imageNames_.push_back(aName);
  return index;
}

Integer TppToolImageList::FindImageIndex(const std::string& aName) {
  const Integer known = IndexOfImageName(aName);
  if (known >= 0) return known;
  std::unique_ptr<TBitmap> bitmap = ppLoadBitmap(aName);
  if (!bitmap) return -1;
  return AddGlyph(bitmap.get(), aName);
}

Integer TppToolImageList::GetImageIndex(const std::string& aName) {
  const Integer found = FindImageIndex(aName);
  if (found >= 0) return found;
  std::unique_ptr<TBitmap> bitmap = ppLoadBitmap(kNoBitmapName);
  // Without the stand-in's resource the glyph stays empty: a bitmap of one
  // colour, all of it transparent.
  if (!bitmap) bitmap = std::make_unique<TBitmap>();
  return AddGlyph(bitmap.get(), aName);
}

TppToolImageList* ppGetToolImageList() {
  static const std::unique_ptr<TppToolImageList> list = std::make_unique<TppToolImageList>(nullptr);
  return list.get();
}
