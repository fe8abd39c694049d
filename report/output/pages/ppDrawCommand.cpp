/*
 * Keeps a draw command's links consistent while it is moved, copied, clicked and freed. Page
 * membership runs through SetPage(), which SetParent() and the destructor use too, so the page's
 * list and the command's parent change together. The band and the click component are not owned:
 * their setters register for free notifications, and Notification() clears the links when one of
 * them goes. The border is owned, and is copied by value.
 */
#include "report/output/pages/ppDrawCommand.h"

#include "report/output/pages/ppPage.h"

FOLIAN_IMPLEMENT_CLASS(TppDrawCommand, TppRelative, [](TClassBuilder<TppDrawCommand>& b) {
  b.Property("Border", &TppDrawCommand::GetBorder, &TppDrawCommand::SetBorder)
      .Stored(&TppDrawCommand::IsBorderStored);
  // The defaults here agree with the values the fields start with; change both together.
  b.Property("Clickable", &TppDrawCommand::GetClickable, &TppDrawCommand::SetClickable).Default(false);
  b.Property("DataType", &TppDrawCommand::GetDataType, &TppDrawCommand::SetDataType).Default(dtString);
  b.Property("Left", &TppDrawCommand::GetLeft, &TppDrawCommand::SetLeft);
  b.Property("Height", &TppDrawCommand::GetHeight, &TppDrawCommand::SetHeight);
  b.Property("Top", &TppDrawCommand::GetTop, &TppDrawCommand::SetTop);
  b.Property("Width", &TppDrawCommand::GetWidth, &TppDrawCommand::SetWidth);
})

TppDrawCommand::TppDrawCommand(TComponent* aOwner) : TppRelative(aOwner), border_(new TppBorder()) {}

TppDrawCommand::~TppDrawCommand() {
  // A destructor must not throw: whatever the page does, the command leaves it.
  try {
    SetPage(nullptr);
  } catch (...) {
  }
  delete border_;
  border_ = nullptr;
}

void TppDrawCommand::Draw(IppDrawTarget* aDevice) {
  if (aDevice) aDevice->RenderCommand(this);
}

bool TppDrawCommand::IsEqual(const TppDrawCommand* aCommand) const {
  return aCommand && aCommand->left_ == left_ && aCommand->height_ == height_ && aCommand->top_ == top_ &&
         aCommand->width_ == width_;
}

void TppDrawCommand::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppDrawCommand*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);  // the assignment error
    return;
  }
  // The band and the click component go through their setters, not straight into the fields, so
  // that this command is told when they are freed.
  SetBand(source->band_);
  clickable_ = source->clickable_;
  dataType_ = source->dataType_;
  drawLeft_ = source->drawLeft_;
  drawRight_ = source->drawRight_;
  drawTop_ = source->drawTop_;
  drawBottom_ = source->drawBottom_;
  expansionKey_ = source->expansionKey_;
  height_ = source->height_;
  left_ = source->left_;
  SetOnClick(source->onClick_, source->clickComponent_);
  SetTag(source->GetTag());
  top_ = source->top_;
  width_ = source->width_;
  border_->Assign(source->border_);
}

void TppDrawCommand::SetPage(TppPage* aPage) {
  // The parent is compared too: a command that names the page but sits elsewhere goes on and joins
  // it again.
  if (aPage && aPage == page_ && GetParent() == aPage) return;
  if (page_) page_->RemoveDrawCommand(this);
  // A command that sits under some other relative leaves it as well.
  if (GetParent()) TppRelative::SetParent(nullptr);
  page_ = nullptr;
  // page_ is not set to aPage here; that is left to the page's AddDrawCommand().
  if (aPage) aPage->AddDrawCommand(this);
}

void TppDrawCommand::SetParent(TppRelative* aParent) {
  auto* page = dynamic_cast<TppPage*>(aParent);
  // The cast gives nullptr for another kind of parent as well as for none, hence the second test.
  if (page || !aParent) {
    SetPage(page);
    return;
  }
  // Leaves the page first, so that page_ does not go on naming a page that is no longer the
  // parent.
  if (page_) SetPage(nullptr);
  TppRelative::SetParent(aParent);
}

void TppDrawCommand::Click() {
  if (onClick_) onClick_(this);
}

void TppDrawCommand::SetDrawRect(const TRect& aRect) {
  drawLeft_ = aRect.Left;
  drawTop_ = aRect.Top;
  drawRight_ = aRect.Right;
  drawBottom_ = aRect.Bottom;
}

void TppDrawCommand::SetBorder(TppBorder* aBorder) {
  if (aBorder && aBorder != border_) border_->Assign(aBorder);
}

void TppDrawCommand::SetOnClick(const TNotifyEvent& aHandler, TComponent* aComponent) {
  onClick_ = aHandler;
  TComponent* old = clickComponent_;
  clickComponent_ = aComponent;
  // Comes after both fields are stored, because Relink() asks Links() about the new state.
  Relink(old, aComponent);
}

void TppDrawCommand::SetBand(TComponent* aBand) {
  TComponent* old = band_;
  band_ = aBand;
  Relink(old, aBand);
}

// Call it with the new link already stored. If one component is both band and click component and
// SetBand(nullptr) is called, Links() still finds it as the click component, and its notification
// stays.
void TppDrawCommand::Relink(TComponent* aOld, TComponent* aNew) {
  if (aOld == aNew) return;
  if (aOld && !Links(aOld)) RemoveFreeNotification(aOld);
  if (aNew) FreeNotification(aNew);
}

void TppDrawCommand::Notification(TComponent* aComponent, TOperation aOperation) {
  TppRelative::Notification(aComponent, aOperation);
  if (aOperation != opRemove || !aComponent) return;
  if (aComponent == band_) band_ = nullptr;
  // Tested on its own, not as an alternative to the band, since one component may be both. The
  // handler goes with it, so Click() then does nothing.
  if (aComponent == clickComponent_) {
    clickComponent_ = nullptr;
    onClick_ = nullptr;
  }
}

bool TppDrawCommand::IsBorderStored() const { return border_->GetVisible(); }

// ---- TraTppDrawCommandRTTI ------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppDrawCommandRTTI, TraTppRelativeRTTI, nullptr)

const TraMemberTable& TraTppDrawCommandRTTI::Members() {
  using D = TppDrawCommand;
  static const TraMemberTable table = TraMembersOf<D>()
                                          .Property("Clickable", &D::GetClickable).Listed()
                                          .Property("Page", &D::GetPage, &D::SetPage).Listed()
                                          .Property("RedrawPage", &D::GetRedrawPage, &D::SetRedrawPage).Listed()
                                          .Table();
  return table;
}
