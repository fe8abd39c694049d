// Every caption and design-time text of the wizard's form shows whole at the
// width its control was designed with: the form was laid out for the narrow
// Windows dialog face, and the installed face that stands in for it must not
// push a label into its neighbour or cut a check box's, radio button's,
// field's or button's text.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <map>
#include <sstream>

#include "platform/graphics/Bitmaps.h"
#include "platform/io/Resources.h"
#include "platform/rtti/ObjectText.h"
#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;
using wiz::WidgetOf;

// The Width each object of the form resource was designed with, by name. A
// label that sizes itself stores the width of its caption in the designer's
// face, so that is the room its caption had.
std::map<std::string, Integer> DesignedWidths() {
  const TResourceData* res = FindResource("TFORM1", "DFM");
  EXPECT_NE(res, nullptr);
  std::map<std::string, Integer> widths;
  if (!res) return widths;
  // The program carries the form as a binary stream: read as its text.
  TResourceStream binary("TFORM1", "DFM");
  TStringStream text;
  ObjectBinaryToText(binary, text);
  std::istringstream in(text.GetDataString());
  std::vector<std::string> open;
  for (std::string line; std::getline(in, line);) {
    const size_t from = line.find_first_not_of(" \t");
    if (from == std::string::npos) continue;
    const std::string s = line.substr(from, line.find_last_not_of(" \t\r") + 1 - from);
    if (s.rfind("object ", 0) == 0) {
      open.push_back(s.substr(7, s.find(':') - 7));
    } else if (s == "end") {
      if (!open.empty()) open.pop_back();
    } else if (s.rfind("Width = ", 0) == 0 && !open.empty()) {
      widths.emplace(open.back(), std::stoi(s.substr(8)));
    }
  }
  return widths;
}

// A text's width in a control's font, as the platform canvas lays it out
// (labels draw through it) and, for the widgets Qt draws itself, as Qt lays
// it out too; the wider counts.
Integer TextWidthIn(const TControl* c, const std::string& text, bool drawnByQt) {
  static TBitmap bitmap;
  if (bitmap.GetWidth() == 0) bitmap.SetSize(1, 1);
  TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetFont()->Assign(c->GetFont());
  Integer w = canvas->TextWidth(text);
  QWidget* widget = drawnByQt && c->Impl() ? c->Impl()->Widget() : nullptr;
  if (widget)
    w = std::max<Integer>(w, QFontMetrics(widget->font()).horizontalAdvance(QString::fromStdString(text)));
  return w;
}

// The room a check box or radio button leaves its text beside the indicator.
Integer TextRoomBesideIndicator(QAbstractButton* b, bool radio) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b)
      .width();
}

// The room a one-line field shows its text in: inside the frame, less the
// field's own margin on either side.
Integer TextRoomInField(QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->rect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  opt.state |= QStyle::State_Sunken;
  const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
  return r.width() - 2 * 2;  // the field's fixed horizontal margin
}

Integer TextRoomOnButton(QPushButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
}

struct Misfit {
  std::string where, text;
  Integer width, room;
};

TEST_F(Wizard, EveryCaptionFitsTheWidthItWasDesignedFor) {
  const std::map<std::string, Integer> designed = DesignedWidths();
  std::vector<Misfit> misfits;
  int checked = 0;
  auto check = [&](const std::string& where, const TControl* c, const std::string& text, Integer room) {
    if (text.empty()) return;
    ++checked;
    const Integer w = TextWidthIn(c, text, !dynamic_cast<const TLabel*>(c));
    if (w > room) misfits.push_back({where, text, w, room});
  };
  for (Integer i = 0; i < F().ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(F().Components(i));
    if (!c || !designed.count(c->GetName())) continue;
    const Integer width = designed.at(c->GetName());
    const std::string name = c->GetName();
    if (auto* label = dynamic_cast<TLabel*>(c)) {
      check(name, label, label->GetCaption(), width);
    } else if (auto* box = dynamic_cast<TCheckBox*>(c)) {
      auto* w = WidgetOf<QAbstractButton>(box);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_EQ(box->GetWidth(), width) << name;
      check(name, box, box->GetCaption(), TextRoomBesideIndicator(w, false));
    } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
      auto* w = WidgetOf<QAbstractButton>(radio);
      ASSERT_NE(w, nullptr) << name;
      check(name, radio, radio->GetCaption(), TextRoomBesideIndicator(w, true));
    } else if (auto* group = dynamic_cast<TRadioGroup*>(c)) {
      for (Integer k = 0; k < group->GetItems()->GetCount(); ++k) {
        auto* w = qobject_cast<QAbstractButton*>(group->ButtonWidget(k));
        ASSERT_NE(w, nullptr) << name << " item " << k;
        check(name + " item " + std::to_string(k), group, group->GetItems()->Get(k), TextRoomBesideIndicator(w, true));
      }
    } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
      auto* w = WidgetOf<QLineEdit>(edit);
      ASSERT_NE(w, nullptr) << name;
      check(name, edit, edit->GetText(), TextRoomInField(w));
    } else if (auto* button = dynamic_cast<TButton*>(c)) {
      auto* w = WidgetOf<QPushButton>(button);
      ASSERT_NE(w, nullptr) << name;
      check(name, button, button->GetCaption(), TextRoomOnButton(w));
    }
  }
  // 62 labels, 5 check boxes, 6 radio groups, 242 fields and 8 buttons.
  EXPECT_GT(checked, 300);
  for (const Misfit& m : misfits)
    ADD_FAILURE() << m.where << " \"" << m.text << "\" is " << m.width << " px wide in " << m.room << " px";
}

}  // namespace
