// Which entries belong to the main thread: windows, pixmaps and the GUI
// system's set-up raise EThread elsewhere, while a worker may draw into a
// bitmap, as background printing does.
#include <gtest/gtest.h>

#include <QPixmap>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Exceptions.h"
#include "platform/core/Threads.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/internal/CanvasQt.h"
#include "tests/TestSupport.h"

namespace {

// The message of the EThread that `f` raises when run by another thread.
std::string MessageInWorker(const std::function<void()>& f) {
  std::string message;
  std::thread worker([&] { message = MessageOf<EThread>(f); });
  worker.join();
  return message;
}

TEST(MainThread, WindowEntriesRaiseInOtherThreads) {
  EnsureGuiSystem();
  TForm form(nullptr);
  TPanel panel(nullptr);
  QPixmap pixmap(8, 8);
  TCanvas onPixmap;
  SetCanvasTarget(onPixmap, MakeDeviceTarget(&pixmap));
  const struct {
    const char* what;
    std::function<void()> entry;
  } cases[] = {
      {"Creating a control", [] { TPanel p(nullptr); }},
      {"Creating a control", [] { TForm f(nullptr); }},
      {"Showing a control", [&] { panel.SetVisible(true); }},
      {"Showing a form", [&] { form.Show(); }},
      {"Showing a form", [&] { form.ShowModal(); }},
      {"Initializing the application", [] { Application()->Initialize(); }},
      {"Drawing on a window or pixmap", [&] { onPixmap.Rectangle(0, 0, 4, 4); }},
      {"Drawing on a window or pixmap", [&] {
         TCanvas c;
         SetCanvasTarget(c, MakeDeviceTarget(&pixmap));
       }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageInWorker(c.entry), std::string(c.what) + " is only allowed in the main thread");
  EXPECT_FALSE(form.GetVisible());
  SetCanvasTarget(onPixmap, nullptr);
}

// A worker draws shapes and text into a bitmap once the main thread has set
// the GUI system up.
TEST(MainThread, AWorkerDrawsIntoABitmap) {
  EnsureGuiSystem();
  std::string error = "<not run>";
  TColor pixel = clNone;
  std::thread worker([&] {
    error = MessageOf<Exception>([&] {
      TBitmap bitmap;
      bitmap.SetSize(60, 20);
      TCanvas* c = bitmap.GetCanvas();
      c->GetBrush()->SetColor(clBlack);
      c->FillRect(TRect{0, 0, 10, 10});
      c->TextOut(12, 2, "Page 1");
      if (c->TextWidth("Page 1") <= 0) throw Exception("no text width");
      pixel = c->GetPixels(5, 5);
    });
  });
  worker.join();
  EXPECT_EQ(error, "<nothing raised>");
  EXPECT_EQ(pixel, clBlack);
}

// The first call sets up the application object and the font database, so
// it belongs to the main thread; the check runs in a fresh process, where
// nothing has set the GUI system up yet.
TEST(MainThreadDeathTest, SettingUpTheGuiSystemInAnotherThreadRaises) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string m = MessageInWorker([] { EnsureGuiSystem(); });
        std::exit(m == "Setting up the GUI system is only allowed in the main thread" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The lock count is read without the lock while another thread takes it.
TEST(CanvasLock, CountReadWhileAnotherThreadLocks) {
  TCanvas canvas;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 20000; ++i) {
      canvas.Lock();
      canvas.Unlock();
    }
    done = true;
  });
  while (!done.load()) {
    const Integer n = canvas.GetLockCount();
    ASSERT_TRUE(n == 0 || n == 1) << n;
  }
  worker.join();
  EXPECT_EQ(canvas.GetLockCount(), 0);
}

}  // namespace
