#pragma once
// The tool glyph list: one process-wide list of 16 x 16 glyphs, keyed by the
// bitmap resource name each came from, from which the preview toolbar, the
// report toolbars, the outline menu and the search pane take their button
// images. A glyph is loaded the first time its name is asked for.
#include <string>
#include <vector>

#include "platform/graphics/ImgList.h"

class TppToolImageList : public TImageList {
  FOLIAN_CLASS(TppToolImageList, TImageList)

 public:
  explicit TppToolImageList(TComponent* aOwner);
  ~TppToolImageList() override;

  // Position of aName in the name list (ignoring letter case, as resource
  // names do), -1 when absent.
  Integer IndexOfImageName(const std::string& aName) const;
  // The index of the glyph loaded from the bitmap resource aName, loading
  // it on first use (cut or padded to the list's size, its bottom-left pixel
  // the transparent colour); -1 when there is no such resource.
  Integer FindImageIndex(const std::string& aName);
  // As FindImageIndex, but a name without resource gets the "PPNOBITMAP"
  // glyph, recorded under that name (an empty glyph when even that
  // resource is missing).
  Integer GetImageIndex(const std::string& aName);

 private:
  Integer AddGlyph(TBitmap* aBitmap, const std::string& aName);

  std::vector<std::string> imageNames_;  // parallel to the images
};

// The shared tool glyph list, created on first call and freed at exit.
TppToolImageList* ppGetToolImageList();
