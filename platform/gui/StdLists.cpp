// List boxes and combo boxes with their item lists.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <algorithm>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/StdCtrlsPrivate.h"

namespace {

// Sorted position for `s`: after the lines that sort before it or equal it.
Integer SortedPosition(const TStrings& list, const std::string& s) {
  // The list must already be sorted. Walking from the end stops at the first line not greater than
  // s: for "c" in a, c, c, d it passes d and returns 3. An empty list gives 0.
  Integer i = list.GetCount();
  while (i > 0 && list.CompareStrings(list.Get(i - 1), s) > 0) --i;
  return i;
}

// Draws one entry of an owner-drawn combo box with `painter`: the control
// draws on its Canvas, a focused entry gets the focus frame on top.
void PaintComboEntry(TCustomComboBox* combo, QPainter* painter, const QWidget* widget, int index, const QRect& r,
                     TOwnerDrawState state) {
  TCanvas* canvas = combo->GetCanvas();
  // Keeps the clip and whatever the drawing code changes on the painter from reaching the next
  // entry. The restore comes before the focus frame, so the frame is drawn without the clip.
  painter->save();
  painter->setClipRect(r);
  SetCanvasTarget(*canvas, MakePainterTarget(painter));
  // QRect::right() and bottom() name the last pixel inside, while the control's rectangles end one
  // past it. A 100 by 16 entry at 0, 0 has right() 99 and is passed as 0, 0, 100, 16.
  RunHandler([&] { combo->DrawEntry(index, Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), state); });
  // The painter lives only for the current paint event, so the canvas must not keep pointing at
  // it.
  SetCanvasTarget(*canvas, nullptr);
  painter->restore();
  if (state.Contains(odFocused)) {
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = r;
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
}

// The drop-down list's entries of an owner-drawn combo box, ItemHeight high.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(TCustomComboBox* combo, QObject* parent) : QStyledItemDelegate(parent), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TOwnerDrawState state;
    if (option.state & QStyle::State_Selected) state.Include(odSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(odFocused);
    if (!(option.state & QStyle::State_Enabled)) state.Include(odDisabled);
    // The option may carry no widget, but the focus frame needs one for its style, so the combo
    // box itself stands in.
    PaintComboEntry(combo_, painter, option.widget ? option.widget : combo_->Impl()->Widget(), index.row(),
                    option.rect, state);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The height is read from the control at each call, so a new ItemHeight shows once the view
    // lays out its items again, which SetItemHeight asks for.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->GetItemHeight());
  }

 private:
  TCustomComboBox* combo_;
};

// The widget behind TCustomComboBox. It reports the opening of the list to its owner and hands the
// drawing over in the owner-drawn styles; ownerDraw_ being set is what paintEvent goes by.
class ComboWidget : public QComboBox {
 public:
  explicit ComboWidget(TCustomComboBox* owner) : owner_(owner) {}
  void showPopup() override {
    // Runs before the list is built and shown, so an OnDropDown handler can still fill the items.
    owner_->DroppingDown();
    QComboBox::showPopup();
  }
  // Switches the list's entries between Qt's drawing and the control's.
  void SetOwnerDrawn(bool on) {
    if (on && !ownerDraw_) {
      plainDelegate_ = itemDelegate();
      ownerDraw_ = new OwnerDrawDelegate(owner_, this);
      setItemDelegate(ownerDraw_);
    } else if (!on && ownerDraw_) {
      if (plainDelegate_) setItemDelegate(plainDelegate_);
      delete ownerDraw_;
      ownerDraw_ = nullptr;
    }
    // The closed box is painted differently in the two modes, so it is redrawn as well.
    update();
  }

 protected:
  // The edit part of an owner-drawn box: the frame and arrow as the style
  // draws them, the chosen entry drawn by the control.
  void paintEvent(QPaintEvent* e) override {
    if (!ownerDraw_) {
      QComboBox::paintEvent(e);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // The part inside the frame and beside the arrow, so the control's drawing cannot cover them.
    const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // odComboBoxEdit lets a drawing handler tell the closed box from an entry of the list.
    TOwnerDrawState state{odComboBoxEdit};
    if (hasFocus()) state = state + TOwnerDrawState{odSelected, odFocused};
    if (!isEnabled()) state.Include(odDisabled);
    // currentIndex() is -1 with nothing chosen; DrawEntry then only fills the background.
    PaintComboEntry(owner_, &painter, this, currentIndex(), r, state);
  }

 private:
  TCustomComboBox* owner_;
  QPointer<QAbstractItemDelegate> plainDelegate_;
  OwnerDrawDelegate* ownerDraw_ = nullptr;
};

// Item objects ride along in the items' user data.
QVariant ObjectData(void* object) { return QVariant::fromValue(reinterpret_cast<quintptr>(object)); }
// The reverse of ObjectData. An item without data yields zero and so a null pointer. The lists
// store these pointers but never delete what they point to.
void* DataObject(const QVariant& v) { return reinterpret_cast<void*>(v.value<quintptr>()); }

}  // namespace

// ---- TCustomComboBox -------------------------------------------------------------------------------

// A combo box's items, kept in its widget. Inserting and deleting keep the
// chosen item (deleting it leaves none chosen) and a typed text.
class TComboBoxStrings : public TStrings {
  FOLIAN_CLASS(TComboBoxStrings, TStrings)

 public:
  explicit TComboBoxStrings(TCustomComboBox* combo) : combo_(combo) {}

  Integer GetCount() const override { return Box()->count(); }
  std::string Get(Integer index) const override {
    Check(index, GetCount());
    return FromQt(Box()->itemText(index));
  }
  // The item stays at its index even in a sorted box; only Add and AddObject look for the sorted
  // position.
  void Put(Integer index, const std::string& s) override {
    Check(index, GetCount());
    Box()->setItemText(index, ToQt(s));
  }
  void* GetObject(Integer index) const override {
    Check(index, GetCount());
    return DataObject(Box()->itemData(index));
  }
  void PutObject(Integer index, void* object) override {
    Check(index, GetCount());
    Box()->setItemData(index, ObjectData(object));
  }
  void Insert(Integer index, const std::string& s) override { InsertObject(index, s, nullptr); }
  void InsertObject(Integer index, const std::string& s, void* object) override {
    Check(index, GetCount() + 1);
    QComboBox* box = Box();
    // Taken before the insertion, as the widget may change both: inserting into an empty box that
    // is not editable makes the new item current.
    const int before = box->currentIndex();
    const QString text = box->currentText();
    box->insertItem(index, ToQt(s), ObjectData(object));
    // An item inserted at or before the chosen one pushes it down. With item 2 chosen, inserting
    // at 1 gives 3 and inserting at 3 leaves 2. With none chosen it stays at -1.
    Restore(before < 0 ? -1 : (index <= before ? before + 1 : before), text);
  }
  Integer Add(const std::string& s) override { return AddObject(s, nullptr); }
  Integer AddObject(const std::string& s, void* object) override {
    // Sorted decides the place here alone; Insert and InsertObject put the item where they are
    // told.
    const Integer index = combo_->GetSorted() ? SortedPosition(*this, s) : GetCount();
    InsertObject(index, s, object);
    return index;
  }
  void Delete(Integer index) override {
    Check(index, GetCount());
    QComboBox* box = Box();
    const int before = box->currentIndex();
    const QString text = box->currentText();
    box->removeItem(index);
    // With item 2 chosen, deleting 1 gives 1, deleting 2 gives -1 and deleting 3 leaves 2.
    Restore(index == before ? -1 : (index < before ? before - 1 : before), text);
  }
  void Clear() override { Box()->clear(); }

 private:
  static void Check(Integer index, Integer limit) {
    if (index < 0 || index >= limit) IndexError(index);
  }
  QComboBox* Box() const { return qobject_cast<QComboBox*>(combo_->Impl()->Widget()); }
  // The widget moves its current item on its own when items come and go.
  void Restore(int index, const QString& text) {
    QComboBox* box = Box();
    // The index comes first because making an item current writes its text into the edit field;
    // the typed text is then put back over it.
    if (box->currentIndex() != index) box->setCurrentIndex(index);
    if (box->isEditable() && box->currentText() != text) box->setEditText(text);
  }
  TCustomComboBox* combo_;
};

FOLIAN_IMPLEMENT_CLASS(TComboBoxStrings, TStrings, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCustomComboBox, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TComboBox, TCustomComboBox, [](TClassBuilder<TComboBox>& b) {
  b.Property("Style", &TComboBox::GetStyle, &TComboBox::SetStyle).Default(csDropDown);
  b.Property("Color", &TComboBox::GetColor, &TComboBox::SetColor)
      .Type(ColorTypeInfo()).Default(clWindow).Stored(&TCustomComboBox::IsColorStored);
  b.Property("DropDownCount", &TComboBox::GetDropDownCount, &TComboBox::SetDropDownCount).Default(8);
  b.Property("ItemHeight", &TComboBox::GetItemHeight, &TComboBox::SetItemHeight).Default(16);
  // Items stands further down this list, so an index can arrive while there are no items yet.
  // SetItemIndex therefore holds it back during loading.
  b.Property("ItemIndex", &TComboBox::GetItemIndex, &TComboBox::SetItemIndex).Default(-1);
  b.Property("MaxLength", &TComboBox::GetMaxLength, &TComboBox::SetMaxLength).Default(0);
  b.Property("Sorted", &TComboBox::GetSorted, &TComboBox::SetSorted).Default(0);
  b.Property("TabStop", &TComboBox::GetTabStop, &TComboBox::SetTabStop).Default(1);
  b.Property("Text", &TComboBox::GetText, &TComboBox::SetText);
  b.Property("OnChange", &TComboBox::GetOnChange, &TComboBox::SetOnChange);
  b.Property("OnDropDown", &TComboBox::GetOnDropDown, &TComboBox::SetOnDropDown);
  b.Property("OnDrawItem", &TComboBox::GetOnDrawItem, &TComboBox::SetOnDrawItem);
  b.Property("OnSelect", &TComboBox::GetOnSelect, &TComboBox::SetOnSelect);
  b.Property("Items", &TComboBox::GetItems, &TComboBox::SetItems);
})

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {
  auto* box = new ComboWidget(this);
  // By default Qt adds a typed text to the items when Enter is pressed; here the items change only
  // through Items.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(dropDownCount_);
  Impl()->Attach(box);
  Impl()->NativeClicks = true;
  // activated comes only from a choice by the user, even of the item already chosen, and not from
  // setCurrentIndex. Setting ItemIndex or Text in code therefore runs no handler.
  QObject::connect(box, &QComboBox::activated, box, [this] { RunHandler([this] { UserChoseItem(); }); });
  items_ = std::make_unique<TComboBoxStrings>(this);
  // SetStyle returns at once if the style is unchanged. Starting from another style makes the next
  // call do its work, which is to create the edit field and connect it.
  style_ = csDropDownList;
  SetStyle(csDropDown);
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  // Comes before the editable test, since two styles can differ in who draws the entries and agree
  // on having no edit field.
  if (auto* combo = dynamic_cast<ComboWidget*>(Impl()->Widget())) combo->SetOwnerDrawn(IsOwnerDrawn());
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  const bool editable = v == csDropDown || v == csSimple;
  if (!box || box->isEditable() == editable) return;
  box->setEditable(editable);
  // Each switch to an editable style creates a new line edit, so the length limit and the
  // connection have to be made again.
  if (QLineEdit* edit = box->lineEdit()) {
    edit->setMaxLength(maxLength_ > 0 ? maxLength_ : INT_MAX);
    // textEdited is sent for typing only, not for setEditText, so texts set by the program do not
    // arrive as user edits.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { RunHandler([this] { UserEditedText(); }); });
  }
  UpdateAccessibleName(box);
}

namespace {

// The item showing `text` (ignoring case), the current one first; -1 if none.
int ItemOfText(const QComboBox* box, const QString& text) {
  // The current item is tried first because of duplicates: with "a", "a" and the second one
  // chosen, the answer stays 1 and does not jump to 0.
  const int current = box->currentIndex();
  if (current >= 0 && box->itemText(current).compare(text, Qt::CaseInsensitive) == 0) return current;
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

// In an editable box, typing a text that equals an item, in any case, makes that item's index the
// result without a choice from the list; any other text gives -1.
Integer TCustomComboBox::GetItemIndex() const {
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!box) return -1;
  // With a text field the chosen item is the one the text shows.
  return box->isEditable() ? ItemOfText(box, box->currentText()) : box->currentIndex();
}

void TCustomComboBox::SetItemIndex(Integer v) {
  if (Loading(this)) {
    // Kept for Loaded(), when the items are there.
    pendingIndex_ = v;
    return;
  }
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!box) return;
  // An index out of range chooses nothing and raises no error.
  if (v < 0 || v >= box->count()) v = -1;
  box->setCurrentIndex(v);
  // setCurrentIndex does nothing if the index is already v, and a different typed text would then
  // stay in the field.
  if (box->isEditable()) box->setEditText(v >= 0 ? box->itemText(v) : QString());
}

std::string TCustomComboBox::GetText() const {
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  return box ? FromQt(box->currentText()) : std::string();
}

void TCustomComboBox::SetText(const std::string& v) {
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!box) return;
  const QString text = ToQt(v);
  const int item = ItemOfText(box, text);
  if (box->isEditable()) {
    // The list's current item follows the text, so that the arrow keys
    // step on from it.
    if (box->currentIndex() != item) box->setCurrentIndex(item);
    // Choosing the item has put its own spelling into the field. With an item "Apple", setting
    // "apple" makes that item current but still shows "apple".
    if (box->currentText() != text) box->setEditText(text);
  } else if (item >= 0) {
    // Without an edit field only an item's text can be shown; a text that matches none leaves the
    // choice as it is.
    box->setCurrentIndex(item);
  }
}

void TCustomComboBox::SetItemHeight(Integer v) {
  itemHeight_ = v;
  if (auto* box = qobject_cast<QComboBox*>(Impl()->Widget()); box && IsOwnerDrawn()) {
    // Makes the view ask the delegate for the entry sizes again.
    box->view()->doItemsLayout();
    box->update();
  }
}

void TCustomComboBox::DrawEntry(Integer index, const TRect& rect, TOwnerDrawState state) {
  // The same canvas serves every entry, so font and brush are set anew each time; otherwise
  // colours left by the last entry or by a handler would carry over.
  canvas_->GetFont()->Assign(GetFont());
  canvas_->GetBrush()->SetStyle(bsSolid);
  canvas_->GetBrush()->SetColor(GetColor());
  // An empty box keeps the normal colours even with the focus, because there is no entry to
  // highlight.
  if (index >= 0 && state.Contains(odSelected)) {
    canvas_->GetBrush()->SetColor(clHighlight);
    canvas_->GetFont()->SetColor(clHighlightText);
  }
  if (index >= 0) DrawItem(index, rect, state);
  else canvas_->FillRect(rect);
}

void TCustomComboBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  // A handler replaces the default drawing entirely, including the background. The brush and font
  // colours set by DrawEntry are ready for it.
  if (onDrawItem_) {
    onDrawItem_(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  if (index < items_->GetCount()) canvas_->TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}

void TCustomComboBox::SetDropDownCount(Integer v) {
  dropDownCount_ = v;
  // The property keeps the value as given, while the widget gets at least one row.
  if (auto* box = qobject_cast<QComboBox*>(Impl()->Widget())) box->setMaxVisibleItems(std::max<Integer>(v, 1));
}

void TCustomComboBox::SetMaxLength(Integer v) {
  // Zero or less means no limit. Without an edit field the value is only stored; SetStyle applies
  // it when a field is created.
  maxLength_ = std::max<Integer>(v, 0);
  if (auto* box = qobject_cast<QComboBox*>(Impl()->Widget()); box && box->lineEdit())
    box->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : INT_MAX);
}

void TCustomComboBox::SetSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  // Switching off leaves the order as it is. With fewer than two items there is nothing to sort,
  // but the flag is already set for later calls of Add.
  if (!v || !box || box->count() < 2) return;
  // Sort the items there are, keeping the chosen one chosen.
  struct Item {
    QString text;
    QVariant data;
    // Marks the chosen item by itself, as its index and even its text may not identify it after
    // sorting.
    bool current;
  };
  std::vector<Item> items;
  for (int i = 0; i < box->count(); ++i) items.push_back({box->itemText(i), box->itemData(i), i == box->currentIndex()});
  // A stable sort keeps equal items in their order, which agrees with SortedPosition placing a new
  // item after its equals.
  std::stable_sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    return items_->CompareStrings(FromQt(a.text), FromQt(b.text)) < 0;
  });
  // Saved before the rewriting below, which can replace the edit field's content when it reaches
  // the current row.
  const QString text = box->currentText();
  int current = -1;
  for (int i = 0; i < box->count(); ++i) {
    // The rows stay and only their texts and data are rewritten, so no items come or go in the
    // widget.
    box->setItemText(i, items[static_cast<size_t>(i)].text);
    box->setItemData(i, items[static_cast<size_t>(i)].data);
    if (items[static_cast<size_t>(i)].current) current = i;
  }
  box->setCurrentIndex(current);
  if (box->isEditable()) box->setEditText(text);
}

void TCustomComboBox::Loaded() {
  // The inherited call comes first: if the control still counted as loading, SetItemIndex would
  // just store the index again.
  TWinControl::Loaded();
  if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
  pendingIndex_ = -1;
}

void TCustomComboBox::UserChoseItem() {
  // A choice from the list runs the click first, then OnSelect, or OnChange if there is no
  // OnSelect handler.
  Click();
  Select();
}

// Typing runs OnChange only, with neither a click nor OnSelect.
void TCustomComboBox::UserEditedText() { Change(); }

void TCustomComboBox::DroppingDown() {
  RunHandler([this] { DropDown(); });
}

void TCustomComboBox::Change() {
  if (onChange_) onChange_(this);
}

void TCustomComboBox::Select() {
  if (onSelect_) onSelect_(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (onDropDown_) onDropDown_(this);
}

// ---- TCustomListBox ------------------------------------------------------------------------------

// A list box's items, kept in its widget; changing them runs no handler.
class TListBoxStrings : public TStrings {
  FOLIAN_CLASS(TListBoxStrings, TStrings)

 public:
  explicit TListBoxStrings(TCustomListBox* list) : list_(list) {}

  Integer GetCount() const override { return List()->count(); }
  std::string Get(Integer index) const override { return FromQt(Item(index)->text()); }
  // Does not sort again, so in a sorted list box the item keeps its index.
  void Put(Integer index, const std::string& s) override { Item(index)->setText(ToQt(s)); }
  void* GetObject(Integer index) const override { return DataObject(Item(index)->data(Qt::UserRole)); }
  void PutObject(Integer index, void* object) override { Item(index)->setData(Qt::UserRole, ObjectData(object)); }
  void Insert(Integer index, const std::string& s) override { InsertObject(index, s, nullptr); }
  void InsertObject(Integer index, const std::string& s, void* object) override {
    // Unlike in Item(), an index equal to the count is valid here and appends.
    if (index < 0 || index > GetCount()) IndexError(index);
    auto* item = new QListWidgetItem(ToQt(s));
    item->setData(Qt::UserRole, ObjectData(object));
    // The insertion can make the widget signal a selection change, which would otherwise run the
    // click handler.
    Quiet quiet(list_);
    List()->insertItem(index, item);  // the list takes the item
  }
  Integer Add(const std::string& s) override { return AddObject(s, nullptr); }
  Integer AddObject(const std::string& s, void* object) override {
    const Integer index = list_->GetSorted() ? SortedPosition(*this, s) : GetCount();
    InsertObject(index, s, object);
    return index;
  }
  void Delete(Integer index) override {
    // Must be read while the item still exists; Item() also checks the index before anything is
    // changed.
    const bool wasSelected = Item(index)->isSelected();
    Quiet quiet(list_);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete List()->takeItem(index);
    // The widget selects a neighbour; the list box is left without a selection.
    if (wasSelected && !list_->GetMultiSelect()) List()->clearSelection();
  }
  void Clear() override {
    Quiet quiet(list_);
    List()->clear();
  }

 protected:
  // Repainting is off during a batch of changes, so the list is not redrawn for each of them.
  void SetUpdateState(bool updating) override { List()->setUpdatesEnabled(!updating); }

 private:
  // Holds the selection handler back for the length of a scope, also when an exception leaves it.
  // quiet_ is a counter and not a flag, so that such stretches can nest.
  struct Quiet {
    explicit Quiet(TCustomListBox* l) : list(l) { ++list->quiet_; }
    ~Quiet() { --list->quiet_; }
    TCustomListBox* list;
  };
  QListWidget* List() const { return qobject_cast<QListWidget*>(list_->Impl()->Widget()); }
  // The index check for all methods that work on an existing item; they use the result without
  // testing it for null.
  QListWidgetItem* Item(Integer index) const {
    if (index < 0 || index >= GetCount()) IndexError(index);
    return List()->item(index);
  }
  TCustomListBox* list_;
};

FOLIAN_IMPLEMENT_CLASS(TListBoxStrings, TStrings, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCustomListBox, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TListBox, TCustomListBox, [](TClassBuilder<TListBox>& b) {
  b.Property("BorderStyle", &TListBox::GetBorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
  b.Property("Color", &TListBox::GetColor, &TListBox::SetColor)
      .Type(ColorTypeInfo()).Default(clWindow).Stored(&TCustomListBox::IsColorStored);
  b.Property("ItemHeight", &TListBox::GetItemHeight, &TListBox::SetItemHeight).Default(16);
  b.Property("ItemIndex", &TListBox::GetItemIndex, &TListBox::SetItemIndex).Default(-1);
  b.Property("Items", &TListBox::GetItems, &TListBox::SetItems);
  b.Property("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect).Default(0);
  b.Property("Sorted", &TListBox::GetSorted, &TListBox::SetSorted).Default(0);
  b.Property("TabStop", &TListBox::GetTabStop, &TListBox::SetTabStop).Default(1);
})

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
  auto* list = new QListWidget();
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  Impl()->Attach(list);
  Impl()->NativeClicks = true;
  // Unlike the combo box's activated, this signal also comes for changes made by the program. Code
  // that alters the selection therefore raises quiet_ around it, and new code that does so must
  // too.
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
    if (quiet_ == 0 && !Loading(this)) RunHandler([this] { UserChangedSelection(); });
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] { RunHandler([this] { DblClick(); }); });
  items_ = std::make_unique<TListBoxStrings>(this);
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
}

TCustomListBox::~TCustomListBox() = default;

Integer TCustomListBox::GetItemIndex() const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list) return -1;
  // With MultiSelect this is the current row, which need not be selected. Otherwise it is the
  // selected row, because the widget keeps a current row even after its selection has been
  // cleared.
  if (multiSelect_) return list->currentRow();
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TCustomListBox::SetItemIndex(Integer v) {
  if (Loading(this)) {
    // Stored until Loaded(), as the items may not be there yet.
    pendingIndex_ = v;
    return;
  }
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list) return;
  ++quiet_;
  if (v < 0 || v >= list->count()) {
    // With several selections allowed, an invalid index only removes the current row and leaves
    // the selected items alone.
    if (!multiSelect_) list->clearSelection();
    list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  } else {
    // NoUpdate moves the current row without touching the selection; ClearAndSelect makes row v
    // the only selected one.
    list->setCurrentRow(v, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  }
  --quiet_;
}

void TCustomListBox::SetMultiSelect(bool v) {
  multiSelect_ = v;
  if (auto* list = qobject_cast<QListWidget*>(Impl()->Widget())) {
    // Changing the mode may alter the selection, which is not a click by the user.
    ++quiet_;
    list->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    --quiet_;
  }
}

bool TCustomListBox::GetSelected(Integer index) const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  // A missing widget is reported like a bad index, so callers see one kind of error.
  if (!list || index < 0 || index >= list->count()) throw EListError(Format(msg::ListIndexError, {index}));
  return list->item(index)->isSelected();
}

void TCustomListBox::SetSelected(Integer index, bool v) {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list || index < 0 || index >= list->count()) throw EListError(Format(msg::ListIndexError, {index}));
  ++quiet_;
  // In single selection, selecting an item replaces the previous choice. Deselecting clears only
  // if that item is the selected one: with row 2 selected, SetSelected(0, false) changes nothing.
  if (multiSelect_) list->item(index)->setSelected(v);
  else if (v) list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  else if (list->item(index)->isSelected()) list->clearSelection();
  --quiet_;
}

Integer TCustomListBox::SelCount() const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  // -1 tells a single-selection list apart from a multiple one with nothing selected, which gives
  // 0.
  if (!list || !multiSelect_) return -1;
  return static_cast<Integer>(list->selectedItems().size());
}

TRect TCustomListBox::ItemRect(Integer index) const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list || index < 0 || index >= list->count()) return Rect(0, 0, 0, 0);
  // visualItemRect is relative to the viewport, so its position is added to allow for the frame.
  // An item scrolled out of view gives a rectangle outside the visible part.
  const QRect r = list->visualItemRect(list->item(index)).translated(list->viewport()->pos());
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TCustomListBox::SetSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!v || !list || list->count() < 2) return;
  ++quiet_;
  std::vector<QListWidgetItem*> items;
  while (list->count() > 0) items.push_back(list->takeItem(0));
  std::stable_sort(items.begin(), items.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
    return items_->CompareStrings(FromQt(a->text()), FromQt(b->text())) < 0;
  });
  for (QListWidgetItem* item : items) list->addItem(item);
  --quiet_;
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  if (auto* list = qobject_cast<QListWidget*>(Impl()->Widget()))
    list->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomListBox::Loaded() {
  // Comes first for the same reason as in the combo box: the index must be applied, not stored
  // again.
  TWinControl::Loaded();
  if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
  pendingIndex_ = -1;
}

// Reached only for changes by the user, since the signal's handler has already filtered out
// loading and quiet stretches.
void TCustomListBox::UserChangedSelection() { Click(); }
