#pragma once
// A small family of components with a published property of every kind, used
// by the component model and stream tests and by the stream fuzzer.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/rtti/Filer.h"

FOLIAN_ENUM(TTestMode, tmNone, tmSolid, tmStriped)
using TTestModes = TSet<TTestMode>;

// Counts live test components so tests can see that nothing leaked.
int& LiveTestComponents();

class TTestFont : public TPersistent {
  FOLIAN_CLASS(TTestFont, TPersistent)

 public:
  std::string GetName() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  Integer GetSize() const { return size_; }
  void SetSize(Integer v) { size_ = v; }
  TTestModes GetStyle() const { return style_; }
  void SetStyle(TTestModes v) { style_ = v; }
  void Assign(const TPersistent* source) override;

 private:
  std::string name_ = "Arial";
  Integer size_ = 10;
  TTestModes style_;
};

class TTestItem : public TCollectionItem {
  FOLIAN_CLASS(TTestItem, TCollectionItem)

 public:
  explicit TTestItem(TCollection* c) : TCollectionItem(c) {}
  std::string GetCaption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer v) { width_ = v; }
  void Assign(const TPersistent* source) override;

 private:
  std::string caption_;
  Integer width_ = 50;
};

// Integer type with named values, as colours are.
const TTypeInfo* TestShadeTypeInfo();

class TTestThing : public TComponent {
  FOLIAN_CLASS(TTestThing, TComponent)

 public:
  explicit TTestThing(TComponent* owner);
  ~TTestThing() override;

  Integer GetCount() const { return count_; }
  void SetCount(Integer v) { count_ = v; }
  Byte GetSmall() const { return small_; }
  void SetSmall(Byte v) { small_ = v; }
  char GetLetter() const { return letter_; }
  void SetLetter(char v) { letter_ = v; }
  TTestMode GetMode() const { return mode_; }
  void SetMode(TTestMode v) { mode_ = v; }
  TTestModes GetModes() const { return modes_; }
  void SetModes(TTestModes v) { modes_ = v; }
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  Int64 GetBig() const { return big_; }
  void SetBig(Int64 v) { big_ = v; }
  Single GetRatio() const { return ratio_; }
  void SetRatio(Single v) { ratio_ = v; }
  double GetScale() const { return scale_; }
  void SetScale(double v) { scale_ = v; }
  Extended GetPrecise() const { return precise_; }
  void SetPrecise(Extended v) { precise_ = v; }
  Currency GetPrice() const { return price_; }
  void SetPrice(Currency v) { price_ = v; }
  double GetWhen() const { return when_; }
  void SetWhen(double v) { when_ = v; }
  std::string GetCaption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  Variant GetValue() const { return value_; }
  void SetValue(const Variant& v) { value_ = v; }
  Integer GetShade() const { return shade_; }
  void SetShade(Integer v) { shade_ = v; }
  TTestFont* GetFont() const { return font_; }
  void SetFont(TTestFont* v) { font_->Assign(v); }
  TCollection* GetItems() const { return items_; }
  void SetItems(TCollection* v) { items_->Assign(v); }
  TTestThing* GetBuddy() const { return buddy_; }
  void SetBuddy(TTestThing* v);
  const TNotifyEvent& GetOnPing() const { return onPing_; }
  void SetOnPing(const TNotifyEvent& v) { onPing_ = v; }
  void Ping() { if (onPing_) onPing_(this); }

  // Defined properties: an integer kept outside the published ones and a
  // block of bytes.
  Integer legacy = 0;
  std::string blob;
  // Children in the stream's tree.
  std::vector<TTestThing*> children;
  TTestThing* parent = nullptr;
  int loadedCalls = 0;
  static std::vector<std::string>* loadOrder;
  // Makes Loaded raise, as a component whose loading fails does.
  static bool failLoaded;
  // Runs at the end of every Loaded (a component that frees another there).
  static std::function<void(TTestThing*)> onLoaded;
  // The thing of this name raises once its properties and children are read.
  static std::string failReadState;

  void DefineProperties(TFiler& filer) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetParentComponent() const override { return parent; }
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* value) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void ReadState(TReader& reader) override;

 private:
  Integer count_ = 0;
  Byte small_ = 0;
  char letter_ = 'a';
  TTestMode mode_ = tmNone;
  TTestModes modes_;
  bool enabled_ = true;
  Int64 big_ = 0;
  Single ratio_ = 0;
  double scale_ = 0;
  Extended precise_ = 0;
  Currency price_;
  double when_ = 0;
  std::string caption_;
  Variant value_;
  Integer shade_ = 0;
  TTestFont* font_;
  TCollection* items_;
  TTestThing* buddy_ = nullptr;
  TNotifyEvent onPing_;
};

class TTestForm : public TComponent {
  FOLIAN_CLASS(TTestForm, TComponent)

 public:
  explicit TTestForm(TComponent* owner);
  ~TTestForm() override;
  void PingHandler(TObject* sender) { pinged.push_back(sender); }
  void OtherHandler(TObject* sender) { other.push_back(sender); }
  void WrongHandler(Integer) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  TTestThing* Thing1 = nullptr;  // published field
  std::vector<TObject*> pinged;
  std::vector<TObject*> other;
};

void RegisterTestComponents();

// A form with a thing of every property kind: Thing1 holds Thing2 (a child in
// the stream's tree), Thing2 refers forward to Thing3, Thing3 back to Thing1,
// and Thing1's handler is a published method of the form.
TComponentPtr<TTestForm> MakeFullTestForm();
