#pragma once
// A page of mixed content drawn by the screen device in the viewer's
// screenshots and its redraw benchmark: a title and a subtitle in two fonts,
// a four-line memo, a filled ellipse, a line, a JPEG image and a rotated
// text, laid out in pixels of a 96 dpi page at 100 %.
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Jpeg.h"
#include "platform/io/Streams.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"

namespace samplepage {

struct Box {
  Integer x, y, w, h;
};
inline const Box Title{60, 50, 420, 40};
inline const Box Subtitle{60, 110, 420, 30};
inline const Box Memo{60, 170, 300, 110};
inline const Box Ellipse{450, 170, 200, 120};
inline const Box Line{60, 320, 600, 20};
inline const Box Image{60, 380, 240, 160};
inline const Box Rotated{700, 170, 40, 320};

inline const TColor LineColor = clGreen;
inline const TColor SubtitleColor = clMaroon;
inline const TColor JpegColor = 0x0080FF;  // orange (0x00BBGGRR)

// Microns that give exactly aPixels at 96 dpi and 100 %.
inline Integer Microns(Integer aPixels) { return static_cast<Integer>(aPixels * 25400 / 96) + 1; }

inline void Place(TppDrawCommand* aCommand, const Box& aBox) {
  aCommand->SetLeft(Microns(aBox.x));
  aCommand->SetTop(Microns(aBox.y));
  aCommand->SetWidth(Microns(aBox.w));
  aCommand->SetHeight(Microns(aBox.h));
}

// A transparent text in the box.
inline TppDrawText* Text(const Box& aBox, const char* aFont, Integer aSize, TColor aColor,
                         const std::string& aText) {
  auto* text = new TppDrawText(nullptr);
  Place(text, aBox);
  text->SetTransparent(true);
  text->GetFont()->SetName(aFont);
  text->GetFont()->SetSize(aSize);
  text->GetFont()->SetColor(aColor);
  text->SetText(aText);
  return text;
}

// A 120 x 80 JPEG, orange with a blue corner, encoded and decoded again.
inline void MakeJpeg(TJPEGImage& aJpeg) {
  TBitmap bitmap;
  bitmap.SetSize(120, 80);
  bitmap.GetCanvas()->GetBrush()->SetStyle(bsSolid);
  bitmap.GetCanvas()->GetBrush()->SetColor(JpegColor);
  bitmap.GetCanvas()->FillRect(Rect(0, 0, 120, 80));
  bitmap.GetCanvas()->GetBrush()->SetColor(clBlue);
  bitmap.GetCanvas()->FillRect(Rect(0, 0, 30, 20));
  TJPEGImage encoder;
  encoder.Assign(&bitmap);
  TMemoryStream bytes;
  encoder.SaveToStream(bytes);
  bytes.SetPosition(0);
  aJpeg.LoadFromStream(bytes);
}

// Adds the page's seven draw commands; the title names the page's number,
// the ellipse is filled with aEllipseColor.
inline void AddPageContent(TppPage* aPage, TJPEGImage* aJpeg, TColor aEllipseColor) {
  TppDrawText* title = Text(Title, "Liberation Sans", 20, clBlack,
                            "Stove quote, page " + std::to_string(aPage->GetAbsolutePageNo()));
  title->GetFont()->SetStyle(TFontStyles{fsBold});
  aPage->AddDrawCommand(title);
  TppDrawText* subtitle = Text(Subtitle, "Liberation Serif", 14, SubtitleColor, "Heating and installation");
  subtitle->GetFont()->SetStyle(TFontStyles{fsItalic});
  aPage->AddDrawCommand(subtitle);

  TppDrawText* memo = Text(Memo, "Liberation Sans", 11, clBlack, "");
  memo->SetIsMemo(true);
  memo->SetWordWrap(true);
  for (const char* line : {"The stove is delivered", "on a pallet and set up", "by two fitters within", "one working day."})
    memo->GetWrappedText()->Add(line);
  aPage->AddDrawCommand(memo);

  auto* ellipse = new TppDrawShape(nullptr);
  Place(ellipse, Ellipse);
  ellipse->SetShapeType(stEllipse);
  ellipse->GetBrush()->SetColor(aEllipseColor);
  ellipse->GetPen()->SetColor(clBlack);
  aPage->AddDrawCommand(ellipse);

  auto* line = new TppDrawLine(nullptr);
  Place(line, Line);
  line->SetLinePosition(lpTop);
  line->SetWeight(3);
  line->GetPen()->SetColor(LineColor);
  aPage->AddDrawCommand(line);

  auto* image = new TppDrawImage(nullptr);
  Place(image, Image);
  image->SetStretch(true);
  image->GetPicture()->SetGraphic(aJpeg);
  aPage->AddDrawCommand(image);

  TppDrawText* rotated = Text(Rotated, "Liberation Sans", 16, clBlack, "ROTATED 90");
  rotated->GetFont()->SetStyle(TFontStyles{fsBold});
  rotated->SetAngle(90);
  aPage->AddDrawCommand(rotated);
}

}  // namespace samplepage
