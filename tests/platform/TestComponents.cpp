#include "tests/platform/TestComponents.h"

#include <algorithm>

int& LiveTestComponents() {
  static int n = 0;
  return n;
}

std::vector<std::string>* TTestThing::loadOrder = nullptr;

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
  for (TTestThing* c : children) c->parent = nullptr;
  if (parent) parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), this),
                                     parent->children.end());
  delete items_;
  delete font_;
  --LiveTestComponents();
}

void TTestThing::SetBuddy(TTestThing* v) {
  if (buddy_) buddy_->RemoveFreeNotification(this);
  buddy_ = v;
  if (v) v->FreeNotification(this);
}

void TTestThing::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == buddy_) buddy_ = nullptr;
}

void TTestThing::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineProperty(
      "Legacy", [this](TReader& r) { legacy = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(legacy); }, legacy != 0);
  filer.DefineBinaryProperty(
      "Blob",
      [this](TStream& s) {
        blob.assign(static_cast<size_t>(s.GetSize()), '\0');
        s.ReadBuffer(blob.data(), s.GetSize());
      },
      [this](TStream& s) { s.WriteBuffer(blob.data(), static_cast<Int64>(blob.size())); }, !blob.empty());
}

void TTestThing::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TTestThing* c : children) proc(c);
}

void TTestThing::SetParentComponent(TComponent* value) {
  auto* p = dynamic_cast<TTestThing*>(value);
  if (p == parent) return;
  if (parent) parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), this),
                                     parent->children.end());
  parent = p;
  if (p) p->children.push_back(this);
}

void TTestThing::Loaded() {
  TComponent::Loaded();
  ++loadedCalls;
  if (loadOrder) loadOrder->push_back(GetName());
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
    auto* t = dynamic_cast<TTestThing*>(Components(i));
    if (t && !t->parent) proc(t);
  }
}

void RegisterTestComponents() {
  RegisterClasses({TTestForm::StaticClass(), TTestThing::StaticClass(), TTestFont::StaticClass(),
                   TTestItem::StaticClass()});
}
