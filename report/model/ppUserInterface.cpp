/*
 * Picks the user interface that answers the calling thread and keeps the abstract dialog classes
 * by name. The thread's own pointer wins over the program-wide one, and the windowless object is
 * the fallback, so ppUserInterface has an object to return in every case. A mutex guards the class
 * registry; the program-wide pointer has no lock.
 */
#include "report/model/ppUserInterface.h"

#include <map>
#include <mutex>

#include "platform/core/TextUtils.h"
#include "platform/core/Threads.h"

namespace {
TppUserInterface* gProgramInterface = nullptr;
thread_local TppUserInterface* tThreadInterface = nullptr;

struct DialogClasses {
  std::mutex Lock;
  std::map<std::string, TClass> ByName;  // upper-cased name
};

DialogClasses& KnownDialogClasses() {
  // Never deleted, so the registry outlives static objects that may still use it during program
  // exit.
  static DialogClasses* classes = new DialogClasses;
  return *classes;
}

// A call that never comes.
class TppNeverCalled : public TppDelayedCall {
 public:
  explicit TppNeverCalled(Cardinal aInterval) : interval_(aInterval) {}
  Cardinal GetInterval() const override { return interval_; }

 private:
  Cardinal interval_;
};
}  // namespace

TClass ppDialogClass(const std::string& aAbstractClass) {
  DialogClasses& known = KnownDialogClasses();
  const std::lock_guard<std::mutex> guard(known.Lock);
  auto it = known.ByName.find(UpperCase(aAbstractClass));
  return it == known.ByName.end() ? nullptr : it->second;
}

void ppRegisterDialogClass(TClass aAbstractClass) {
  if (!aAbstractClass) return;
  DialogClasses& known = KnownDialogClasses();
  const std::lock_guard<std::mutex> guard(known.Lock);
  // The upper-cased key makes lookups ignore case; registering a name again replaces its class.
  known.ByName[UpperCase(aAbstractClass->ClassName())] = aAbstractClass;
}

// The callback is dropped unused; only the interval is kept, for GetInterval.
std::unique_ptr<TppDelayedCall> TppUserInterface::CallLater(Cardinal aMilliseconds, std::function<void()>) {
  return std::make_unique<TppNeverCalled>(aMilliseconds);
}

TppUserInterface& ppWindowlessUserInterface() {
  static TppUserInterface windowless;
  return windowless;
}

TppUserInterface& ppUserInterface() {
  if (tThreadInterface) return *tThreadInterface;
  // Windows belong to the main thread: any other thread sees none unless it
  // installed a user interface of its own.
  if (gProgramInterface && IsMainThread()) return *gProgramInterface;
  return ppWindowlessUserInterface();
}

TppUserInterface* ppSetUserInterface(TppUserInterface* aValue) {
  TppUserInterface* previous = gProgramInterface;
  gProgramInterface = aValue;
  return previous;
}

// Remembering the previous pointer lets scopes nest, provided they end in reverse order on the
// same thread.
TppUserInterfaceScope::TppUserInterfaceScope(TppUserInterface& aValue) : previous_(tThreadInterface) {
  tThreadInterface = &aValue;
}

TppUserInterfaceScope::~TppUserInterfaceScope() { tThreadInterface = previous_; }
