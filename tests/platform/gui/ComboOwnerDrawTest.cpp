// Owner-drawn combo boxes: the control draws the edit part and each entry of
// the drop-down list on its Canvas, ItemHeight high.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/ControlImpl.h"

namespace {

// The draw handler indexes this with the entry number unchecked, so it needs a colour for each
// entry that SetUp adds.
const TColor kEntryColors[] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue (BGR)

// One record per handler call. Tests clear the list before each painting, so its size is the
// number of calls that painting made.
struct Drawn {
  Integer index;
  TRect rect;
  TOwnerDrawState state;
  TColor brush;  // the canvas brush the handler was given
};

// The handler both records its arguments and fills the rectangle with the entry's own colour, so a
// test can check the call and the resulting pixels separately.
class ComboOwnerDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetBounds(0, 0, 300, 100);
    // The form owns the combo, so this raw pointer is valid only while the form lives.
    combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 200, 22);
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemHeight(20);
    for (const char* s : {"first", "second", "third"}) combo->GetItems()->Add(s);
    combo->SetOnDrawItem([this](TWinControl* control, Integer index, TRect rect, TOwnerDrawState state) {
      EXPECT_EQ(control, combo);
      TCanvas* canvas = combo->GetCanvas();
      // The brush is read before the next line recolours it, so the record holds the colour the
      // control prepared.
      drawn.push_back({index, rect, state, canvas->GetBrush()->GetColor()});
      canvas->GetBrush()->SetColor(kEntryColors[index]);
      canvas->FillRect(rect);
    });
    form->Show();
    Application()->ProcessMessages();
  }
  QComboBox* Box() const { return qobject_cast<QComboBox*>(combo->Impl()->Widget()); }
  // Masking drops the alpha byte: opaque green 0xFF00FF00 becomes 0x00FF00.
  QRgb Pixel(const QImage& image, QPoint p) const { return image.pixel(p) & 0xFFFFFF; }
  // Draws list entry `row` into a 200 x 20 picture as the open list does.
  QImage PaintEntry(int row, bool selected) {
    QImage image(200, 20, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the picture needs a known background before anything
    // is compared.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    // Calling the delegate directly paints an entry without opening the drop-down list.
    Box()->view()->itemDelegate()->paint(&painter, option, Box()->model()->index(row, 0));
    return image;
  }

  TComponentPtr<TForm> form{new TForm(nullptr)};
  TComboBox* combo = nullptr;
  std::vector<Drawn> drawn;
};

TEST_F(ComboOwnerDraw, TheEditPartShowsTheChosenEntryAsTheControlDrawsIt) {
  combo->SetItemIndex(1);
  // Drops any record made by changing the selection, so the count below belongs to grab() alone.
  drawn.clear();
  const QImage image = Box()->grab().toImage();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].index, 1);
  EXPECT_TRUE(drawn[0].state.Contains(odComboBoxEdit));
  // The entry fills the edit field, inside the box's frame and left of the arrow.
  const TRect r = drawn[0].rect;
  EXPECT_GT(r.Left, 0);
  // The box is 200 wide, so the field must end before x = 192.
  EXPECT_LT(r.Right, 200 - 8);
  EXPECT_GT(r.Width(), 100);
  const QPoint inside((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(Pixel(image, inside), QColor(0, 255, 0).rgb() & 0xFFFFFF);
  // No entry chosen: the field is only filled; the handler is not asked.
  combo->SetItemIndex(-1);
  drawn.clear();
  const QImage empty = Box()->grab().toImage();
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(Pixel(empty, inside), QColor(Qt::white).rgb() & 0xFFFFFF);  // clWindow
}

TEST_F(ComboOwnerDraw, ListEntriesAreItemHeightHighAndSelectedOnesGetHighlightColours) {
  EXPECT_EQ(Box()->view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), Box()->model()->index(0, 0)).height(), 20);
  combo->SetItemHeight(16);
  EXPECT_EQ(Box()->view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), Box()->model()->index(0, 0)).height(), 16);
  // Rows 0 and 2 are red and blue, which would trade places if the byte order were mixed up; green
  // would not show it.
  struct Case {
    int row;
    bool selected;
    TColor brush;
  } cases[] = {{0, false, combo->GetColor()}, {2, true, clHighlight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    drawn.clear();
    const QImage image = PaintEntry(c.row, c.selected);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].index, c.row);
    EXPECT_EQ(drawn[0].state.Contains(odSelected), c.selected);
    EXPECT_FALSE(drawn[0].state.Contains(odComboBoxEdit));
    EXPECT_EQ(drawn[0].brush, c.brush);
    EXPECT_TRUE(drawn[0].rect == Rect(0, 0, 200, 20));
    // TColor keeps red in the low byte. For row 2, 0xFF0000 splits into red 0, green 0, blue 255,
    // which is the pixel 0x0000FF.
    const QColor expected(GetRValue(ColorToRGB(kEntryColors[c.row])), GetGValue(ColorToRGB(kEntryColors[c.row])),
                          GetBValue(ColorToRGB(kEntryColors[c.row])));
    EXPECT_EQ(Pixel(image, QPoint(100, 10)), expected.rgb() & 0xFFFFFF);
  }
}

TEST_F(ComboOwnerDraw, OtherStylesLeaveTheDrawingToTheSystem) {
  combo->SetItemIndex(0);
  // The handler stays assigned, so the style alone must keep it from being called.
  combo->SetStyle(csDropDownList);
  drawn.clear();
  // Both routes are tried: the closed box through grab() and a list entry through the delegate.
  Box()->grab();
  PaintEntry(1, false);
  EXPECT_TRUE(drawn.empty());
  // Owner-drawn again without a handler: the entry's text on the background.
  combo->SetStyle(csOwnerDrawFixed);
  combo->SetOnDrawItem(nullptr);
  const QImage image = PaintEntry(1, false);
  // Counts pixels darker than mid-grey in the left 60 columns, where the text starts. More than 10
  // means text was drawn, whatever the font's exact shapes.
  int dark = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 20; ++y)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 10) << "the text";
  // x = 190 lies far to the right of the short text, so it shows plain background.
  EXPECT_EQ(Pixel(image, QPoint(190, 10)), QColor(Qt::white).rgb() & 0xFFFFFF);
}

}  // namespace
