/*
 * Implements a small family of streamable test components: a form, things it owns, and the font
 * and item objects inside each thing. Class registrations publish the properties, methods and
 * field by name, while DefineProperties adds two values that have no published property. Ownership
 * and parentage are separate: the form owns and frees the things, and the parent links decide
 * which object hands a thing over in GetChildren. Static hooks on TTestThing record loading or
 * make it fail, and a shared counter tracks live forms and things. MakeFullTestForm builds a form
 * that exercises these features together.
 */
#include "tests/platform/TestComponents.h"

#include <algorithm>

#include "platform/core/DateTime.h"

// Returned by reference so the constructors and destructors of TTestThing and TTestForm can change
// it in place. Fonts and items are not counted.
int& LiveTestComponents() {
  static int n = 0;
  return n;
}

// These four statics are shared by all things and keep their values until reset, so a setting left
// behind affects later loads. The vector behind loadOrder belongs to whoever set the pointer and
// must outlive the loads that append to it.
std::vector<std::string>* TTestThing::loadOrder = nullptr;
bool TTestThing::failLoaded = false;
std::function<void(TTestThing*)> TTestThing::onLoaded;
std::string TTestThing::failReadState;

// The info is built on the first call and lives in a static, so the returned pointer stays valid.
// Only 0 and 0xFFFFFF have names; a shade such as 5 has none.
const TTypeInfo* TestShadeTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = "TTestShade";
    t.Idents = {{0, "shBlack"}, {0xFFFFFF, "shWhite"}};
    return t;
  }();
  return &info;
}

FOLIAN_IMPLEMENT_CLASS(TTestFont, TPersistent, [](TClassBuilder<TTestFont>& b) {
  b.Property("Name", &TTestFont::GetName, &TTestFont::SetName);
  b.Property("Size", &TTestFont::GetSize, &TTestFont::SetSize).Default(10);
  b.Property("Style", &TTestFont::GetStyle, &TTestFont::SetStyle).Default(0);
})

void TTestFont::Assign(const TPersistent* source) {
  // A null source or another type fails the cast and goes to the base class.
  if (auto* f = dynamic_cast<const TTestFont*>(source)) {
    name_ = f->name_;
    size_ = f->size_;
    style_ = f->style_;
    return;
  }
  TPersistent::Assign(source);
}

FOLIAN_IMPLEMENT_CLASS(TTestItem, TCollectionItem, [](TClassBuilder<TTestItem>& b) {
  b.Property("Caption", &TTestItem::GetCaption, &TTestItem::SetCaption);
  b.Property("Width", &TTestItem::GetWidth, &TTestItem::SetWidth).Default(50);
})

void TTestItem::Assign(const TPersistent* source) {
  if (auto* i = dynamic_cast<const TTestItem*>(source)) {
    caption_ = i->caption_;
    width_ = i->width_;
    return;
  }
  TCollectionItem::Assign(source);
}

FOLIAN_IMPLEMENT_CLASS(TTestThing, TComponent, [](TClassBuilder<TTestThing>& b) {
  b.Property("Count", &TTestThing::GetCount, &TTestThing::SetCount).Default(0);
  b.Property("Small", &TTestThing::GetSmall, &TTestThing::SetSmall).Default(0);
  b.Property("Letter", &TTestThing::GetLetter, &TTestThing::SetLetter).Default('a');
  b.Property("Mode", &TTestThing::GetMode, &TTestThing::SetMode).Default(tmNone);
  b.Property("Modes", &TTestThing::GetModes, &TTestThing::SetModes).Default(0);
  b.Property("Enabled", &TTestThing::GetEnabled, &TTestThing::SetEnabled).Default(1);
  b.Property("Big", &TTestThing::GetBig, &TTestThing::SetBig).Default(0);
  b.Property("Ratio", &TTestThing::GetRatio, &TTestThing::SetRatio);
  b.Property("Scale", &TTestThing::GetScale, &TTestThing::SetScale);
  b.Property("Precise", &TTestThing::GetPrecise, &TTestThing::SetPrecise);
  b.Property("Price", &TTestThing::GetPrice, &TTestThing::SetPrice);
  b.Property("When", &TTestThing::GetWhen, &TTestThing::SetWhen).Type(DateTimeTypeInfo());
  b.Property("Caption", &TTestThing::GetCaption, &TTestThing::SetCaption);
  b.Property("Value", &TTestThing::GetValue, &TTestThing::SetValue);
  b.Property("Shade", &TTestThing::GetShade, &TTestThing::SetShade).Type(TestShadeTypeInfo()).Default(0);
  b.Property("Font", &TTestThing::GetFont, &TTestThing::SetFont);
  b.Property("Items", &TTestThing::GetItems, &TTestThing::SetItems);
  b.Property("Buddy", &TTestThing::GetBuddy, &TTestThing::SetBuddy);
  b.Property("OnPing", &TTestThing::GetOnPing, &TTestThing::SetOnPing);
})

TTestThing::TTestThing(TComponent* owner)
    : TComponent(owner), font_(new TTestFont), items_(new TOwnedCollection(this, TTestItem::StaticClass())) {
  ++LiveTestComponents();
}

TTestThing::~TTestThing() {
  // Children are detached, not deleted, because their owner frees them. Clearing their parent
  // keeps their own destructors from reaching into this thing's list later.
  for (TTestThing* c : children) c->parent = nullptr;
  // Leaves the parent's list too, so its GetChildren cannot visit a destroyed thing.
  if (parent) parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), this),
                                     parent->children.end());
  delete items_;
  delete font_;
  --LiveTestComponents();
}

// The old registration is dropped before the new one is made, so setting the same buddy again
// still ends with it registered.
void TTestThing::SetBuddy(TTestThing* v) {
  if (buddy_) buddy_->RemoveFreeNotification(this);
  buddy_ = v;
  if (v) v->FreeNotification(this);
}

void TTestThing::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clears the pointer directly, since SetBuddy would call back into a component that is being
  // removed.
  if (operation == opRemove && component == buddy_) buddy_ = nullptr;
}

void TTestThing::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  // The last argument says whether there is anything to write: a zero legacy and an empty blob are
  // left out.
  filer.DefineProperty(
      "Legacy", [this](TReader& r) { legacy = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(legacy); }, legacy != 0);
  filer.DefineBinaryProperty(
      "Blob",
      [this](TStream& s) {
        // The string must have its full size before ReadBuffer fills it.
        blob.assign(static_cast<size_t>(s.GetSize()), '\0');
        s.ReadBuffer(blob.data(), s.GetSize());
      },
      [this](TStream& s) { s.WriteBuffer(blob.data(), static_cast<Int64>(blob.size())); }, !blob.empty());
}

void TTestThing::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TTestThing* c : children) proc(c);
}

void TTestThing::SetParentComponent(TComponent* value) {
  // Null, or a parent that is not a TTestThing, gives a null p, so the thing ends up with no
  // parent.
  auto* p = dynamic_cast<TTestThing*>(value);
  // Without this return, setting the same parent again would move the thing to the end of its
  // children.
  if (p == parent) return;
  if (parent) parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), this),
                                     parent->children.end());
  parent = p;
  if (p) p->children.push_back(this);
}

void TTestThing::Loaded() {
  TComponent::Loaded();
  // Throws before anything is recorded, so a failed load changes neither loadedCalls nor
  // loadOrder. The onLoaded hook runs last and sees both updated.
  if (failLoaded) throw EComponentError("Loaded failed");
  ++loadedCalls;
  if (loadOrder) loadOrder->push_back(GetName());
  if (onLoaded) onLoaded(this);
}

void TTestThing::ReadState(TReader& reader) {
  TComponent::ReadState(reader);
  // Checked after the base class has read the state, so the failure strikes with this component
  // already read. An empty failReadState turns it off.
  if (!failReadState.empty() && GetName() == failReadState) throw EComponentError("Reading " + GetName() + " failed");
}

FOLIAN_IMPLEMENT_CLASS(TTestForm, TComponent, [](TClassBuilder<TTestForm>& b) {
  b.Method("PingHandler", &TTestForm::PingHandler);
  b.Method("OtherHandler", &TTestForm::OtherHandler);
  b.Method("WrongHandler", &TTestForm::WrongHandler);
  b.Field("Thing1", &TTestForm::Thing1);
})

TTestForm::TTestForm(TComponent* owner) : TComponent(owner) { ++LiveTestComponents(); }

TTestForm::~TTestForm() {
  // Free the owned things while this form is still whole.
  DestroyComponents();
  --LiveTestComponents();
}

void TTestForm::GetChildren(const TGetChildProc& proc, TComponent*) {
  // The form writes the things it owns that have no parent thing.
  for (Integer i = 0; i < ComponentCount(); ++i) {
    // Things with a parent are skipped because that parent passes them on itself. In the full test
    // form, Thing1 and Thing3 come from here and Thing2 comes from Thing1.
    auto* t = dynamic_cast<TTestThing*>(Components(i));
    if (t && !t->parent) proc(t);
  }
}

void RegisterTestComponents() {
  RegisterClasses({TTestForm::StaticClass(), TTestThing::StaticClass(), TTestFont::StaticClass(),
                   TTestItem::StaticClass()});
}

// A form with things: Thing1 holds Thing2 (a child in the stream's tree),
// Thing2 refers forward to Thing3, Thing3 back to Thing1; Thing1's handler is
// a published method of the form.
TComponentPtr<TTestForm> MakeFullTestForm() {
  // The form owns each thing created below, so the raw pointers need no delete and are valid only
  // while the form lives.
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  form->SetName("Form1");
  auto* t1 = new TTestThing(form.get());
  t1->SetName("Thing1");
  auto* t2 = new TTestThing(form.get());
  t2->SetName("Thing2");
  t2->SetParentComponent(t1);
  auto* t3 = new TTestThing(form.get());
  t3->SetName("Thing3");

  t1->SetCount(-70000);
  t1->SetSmall(200);
  t1->SetLetter('\xE9');
  t1->SetMode(tmStriped);
  t1->SetModes({tmNone, tmStriped});
  t1->SetEnabled(false);
  t1->SetBig(-9000000000LL);
  t1->SetRatio(0.25f);
  t1->SetScale(0.1);
  t1->SetPrecise(1.0L / 3.0L);
  t1->SetPrice(Currency::FromScaled(123456));
  // Half a day is added, so the time part is noon.
  t1->SetWhen(EncodeDate(2026, 3, 5) + 0.5);
  t1->SetCaption("Ra\xC4\x8D" "un 'A' " + std::string(80, 'x'));
  t1->SetValue(Variant(42));
  t1->SetShade(0xFFFFFF);
  t1->GetFont()->SetName("Courier New");
  t1->GetFont()->SetStyle({tmSolid});
  static_cast<TTestItem*>(t1->GetItems()->Add())->SetCaption("first");
  auto* second = static_cast<TTestItem*>(t1->GetItems()->Add());
  second->SetWidth(75);
  // The lookup uses the name published in the form's class registration, so the two strings must
  // match.
  t1->SetOnPing(TNotifyEvent::FromMethod(MethodByName(form.get(), "PingHandler")));
  t1->legacy = 1234;
  // The explicit length is needed because the data starts with a zero byte; without it the string
  // would be empty.
  t1->blob = std::string("\x00\x01\xFF", 3);
  t1->SetBuddy(t3);

  t2->SetBuddy(t3);   // forward: Thing3 is written after Thing2
  t2->SetShade(5);    // no name for 5: written as a number
  t2->SetValue(Null());
  t3->SetBuddy(t1);   // backward
  t3->SetCaption("");
  return form;
}
