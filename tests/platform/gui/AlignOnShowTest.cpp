// Showing or hiding an aligned control gives its siblings the room again.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

// The left panel is hidden before it gets alLeft, so the client panel first fills the whole 400 by
// 300 area. Showing it takes 100 pixels from the left with no explicit realign call here, and
// hiding it hands them back.
TEST(AlignOnShow, ShowingAndHidingAnAlignedControlRealignsItsSiblings) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(400);
  form->SetClientHeight(300);
  auto* left = new TPanel(form.get());
  left->SetParent(form.get());
  left->SetVisible(false);
  left->SetWidth(100);
  left->SetAlign(alLeft);
  auto* client = new TPanel(form.get());
  client->SetParent(form.get());
  client->SetAlign(alClient);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 400, 300));
  left->SetVisible(true);
  EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 100, 300));
  EXPECT_EQ(client->BoundsRect(), Rect(100, 0, 400, 300));
  left->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 400, 300));
}
