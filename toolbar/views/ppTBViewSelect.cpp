// Views: selection, keyboard navigation, typed accelerators, child popups,
// mouse tracking and the toolbar's menu loop.
#include <algorithm>

#include "platform/window/MessageQueue.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace {

// Tracks which entry of a toolbar or popup is selected and turns mouse moves and keys into
// selection changes, open child popups and executed commands. Mouse tracking and the navigation
// keys both end in Select, which notifies the viewers, repaints them and, while the loop flag is
// set, opens or closes popups at once or by timer. Views form a chain: parentView_ points up,
// while openViewer_, openView_ and openWindow_ describe the one child popup and change together.
// RunToolbarLoop sets the loop flag, lets a modal handler drive the views, then cleans up and
// executes the result.
bool Has(TppTBItemViewer* v, TppTBItemBehaviourBit bit) { return v->Item()->ItemStyle().Contains(bit); }

// The first code point of UTF-8 text (0 for empty text).
char32_t FirstCodePoint(const std::string& s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0;
  // The lead byte gives the number of continuation bytes, and the shifted mask strips its length
  // bits. For C3 A9, extra is 1, C3 & 1F is 3, and (3 << 6) | 29 gives E9, which is "é".
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t c = b0 & (0x3F >> extra);
  // The size check ends the loop early on truncated text, which then yields the bits gathered so
  // far.
  for (int i = 1; i <= extra && i < static_cast<int>(s.size()); ++i)
    c = (c << 6) | (static_cast<unsigned char>(s[static_cast<size_t>(i)]) & 0x3F);
  return c;
}

}  // namespace

// ---- selection -----------------------------------------------------------------------------

bool TppTBView::MouseIsOver(TppTBItemViewer* AViewer) {
  if (!window_ || !window_->HandleAllocated()) return false;
  const TPoint pt = wm::GetMessagePos();
  if (wm::WindowFromPoint(pt, true) != window_->Handle()) return false;
  if (ViewerAt(window_->ScreenToClient(pt)) != AViewer) return false;
  // During capture, being inside the viewer is not enough: the point must also lie on its main
  // part.
  if (capture_) {
    const TPoint vp = AViewer->ScreenToClient(pt);
    if (!AViewer->PointOnMainPart(vp.X, vp.Y)) return false;
  }
  return true;
}

void TppTBView::Select(TppTBItemViewer* AViewer, bool ViaMouse) {
  TppTBItemViewer* old = selected_;
  if (AViewer != old) {
    // A parent popup's selection may have wandered to another entry while the mouse travelled
    // here. Selecting in the child puts it back on the entry that opened the child, and stops the
    // parent timers that would close this popup or open another.
    if (AViewer && parentView_ && parentView_->openViewer_ &&
        parentView_->openViewer_ != parentView_->selected_) {
      parentView_->Select(parentView_->openViewer_, false);
      parentView_->DisarmTimer(ppTBTimerClose);
      parentView_->DisarmTimer(ppTBTimerOpen);
    }
    if (state_.Contains(vfInLoop)) {
      // Toolbars and keyboard moves close a stale child popup at once. A popup under the mouse
      // only arms the close timer, so crossing other entries on the way to the submenu does not
      // shut it immediately.
      if (isToolbar_ || !ViaMouse) {
        DisarmTimer(ppTBTimerClose);
        if (AViewer != openViewer_) CloseSubmenus();
      } else if (isPopup_ && openView_ && !TimerRunning(ppTBTimerClose)) {
        ArmTimer(ppTBTimerClose, ppMenuShowDelay());
      }
    }
    // Must come before selected_ changes, because ReleaseCapture sends CaptureLost to selected_,
    // which has to be the old viewer.
    ReleaseCapture();
    if (old) old->SelectionLost();
    selected_ = AViewer;
    selectedViaMouse_ = ViaMouse;
  }

  const bool over = AViewer && MouseIsOver(AViewer);
  // Selecting the same viewer again only refreshes the hover state. It returns before the timer
  // and popup code, so repeated mouse moves do not restart the open delay.
  if (AViewer == old) {
    if (over != mouseOverSelected_) {
      mouseOverSelected_ = over;
      if (capture_ && AViewer && Has(AViewer, ibRepaintOnHover)) InvalidateViewer(AViewer);
    }
    return;
  }

  mouseOverSelected_ = over;
  if (old && Has(old, ibRepaintOnSelect)) InvalidateViewer(old);
  if (AViewer && Has(AViewer, ibRepaintOnSelect)) InvalidateViewer(AViewer);
  if (AViewer) AViewer->SelectionGained(old);
  ReportAccFocus();

  // Outside the loop a selection is just a highlight and opens nothing.
  if (!state_.Contains(vfInLoop)) return;
  if (isPopup_) {
    DisarmTimer(ppTBTimerOpen);
    if (ViaMouse && AViewer && Has(AViewer, ibOpensSubmenu)) ArmTimer(ppTBTimerOpen, ppMenuShowDelay());
  } else {
    if (ViaMouse && parentView_) state_.Include(vfMenusFollowSelection);
    // ibManualOpen holds back only keyboard selection; the mouse still opens such an entry. The
    // call also runs for a null viewer or one without a submenu, and then just closes what was
    // open.
    if (state_.Contains(vfMenusFollowSelection) &&
        (ViaMouse || !(AViewer && Has(AViewer, ibManualOpen))))
      OpenSelectedPopup(!ViaMouse);
  }
}

// Walks at most n steps with wrap-around, so AFrom itself is tried last and a sole selectable
// entry returns itself. With 4 viewers, going forward from index 3 tries 0, 1, 2, 3. A null or
// unknown AFrom starts at the first entry going forward, or the last going backward.
TppTBItemViewer* TppTBView::NeighbourSelectable(TppTBItemViewer* AFrom, bool Forward) {
  EnsureLayout();
  const Integer n = ViewerCount();
  if (n == 0) return nullptr;
  Integer i = AFrom ? IndexOf(AFrom) : -1;
  if (i < 0) i = Forward ? -1 : n;
  for (Integer k = 0; k < n; ++k) {
    i = Forward ? (i + 1) % n : (i - 1 + n) % n;
    TppTBItemViewer* v = viewers_[i];
    // Disabled entries are selectable: Enter on them ends the loop.
    if ((v->GetShow() || v->GetOffEdge()) && v->Item()->GetVisible() && Has(v, ibCanSelect)) return v;
  }
  return nullptr;
}

TppTBItemViewer* TppTBView::FirstSelectableViewer() {
  TppTBItemViewer* first = NeighbourSelectable(nullptr, true);
  TppTBItemViewer* v = first;
  while (v && Has(v, ibSkipAsFirst)) {
    v = NeighbourSelectable(v, true);
    // Back at the start means every selectable entry carries ibSkipAsFirst, so the first one is
    // used after all and the loop ends.
    if (v == first) return first;
  }
  return v;
}

void TppTBView::SelectNext(bool Forward) {
  Select(NeighbourSelectable(selected_, Forward), false);
  RevealSelection();
}

// Pass 1 matches marked accelerators; pass 2 matches the first character of captions that have
// none. Within a pass, enabled entries win over disabled ones wherever they stand. RequirePrimary
// or a space limits the search to pass 1.
TppTBItemViewer* TppTBView::FindTypedChar(TppTBItemViewer* AFrom, char32_t Key, bool RequirePrimary,
                                          bool& FoundDisabled) {
  FoundDisabled = false;
  const Integer n = ViewerCount();
  if (n == 0) return nullptr;
  const Integer start = AFrom ? IndexOf(AFrom) : -1;
  const char32_t key = ppFoldAccelChar(Key);
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 2 && (RequirePrimary || Key == U' ')) break;
    for (bool enabled : {true, false}) {
      for (Integer k = 0; k < n; ++k) {
        // Starts just after AFrom and reaches AFrom last, so repeating a key cycles through its
        // matches. With n = 5 and start = 3 the order is 4, 0, 1, 2, 3; with start = -1 it is 0 to
        // 4.
        TppTBItemViewer* v = viewers_[(start + 1 + k + n) % n];
        TppTBCustomItem* item = v->Item();
        if (!(v->GetShow() || v->GetOffEdge()) || !Has(v, ibCanSelect) || !item->GetVisible())
          continue;
        if (item->GetEnabled() != enabled || !v->ShowsCaption()) continue;
        const std::string caption = v->CaptionUpToTab();
        if (caption.empty()) continue;
        const char32_t accel = ppAccelCharOf(caption);
        const bool match = pass == 1 ? (accel != 0 && ppFoldAccelChar(accel) == key)
                                     : (accel == 0 && ppFoldAccelChar(FirstCodePoint(ppRemoveAmpersands(caption))) == key);
        if (match) {
          FoundDisabled = !enabled;
          return v;
        }
      }
    }
  }
  return nullptr;
}

TppTBItemViewer* TppTBView::ViewerForTypedChar(TppTBItemViewer* AFrom, char32_t Key, bool& IsOnly,
                                               bool RequirePrimary) {
  IsOnly = false;
  bool disabled = false;
  TppTBItemViewer* match = FindTypedChar(AFrom, Key, RequirePrimary, disabled);
  if (!match) return nullptr;
  if (disabled) {
    IsOnly = true;
  } else {
    bool again = false;
    // The second search begins after the match and visits it last, so getting it back proves that
    // no other enabled entry answers to the key in that pass. Disabled rivals do not count.
    IsOnly = FindTypedChar(match, Key, RequirePrimary, again) == match;
  }
  return match;
}

// ---- keyboard --------------------------------------------------------------------------------

void TppTBView::KeyDown(Word& Key, TShiftState Shift) {
  // Key is set to 0 when the key was handled; keys that reach the default branch keep their value
  // for the caller.
  TppTBView* t = ParentToolbarView();
  switch (Key) {
    case VK_TAB:
      SelectNext(!Shift.Contains(ssShift));
      break;
    case VK_RETURN:
      ActivateSelection(true);
      break;
    case VK_ESCAPE:
      Key = 0;
      // Closing the parent's submenus frees the window that shows this popup, so the branch
      // returns straight away.
      if (parentView_)
        parentView_->AbandonSubmenus();
      else
        FinishLoop();
      return;
    case VK_MENU:
    case VK_F10:
      FinishLoop();
      break;
    case VK_HOME:
    case VK_END:
      Select(NeighbourSelectable(nullptr, Key == VK_HOME), false);
      RevealSelection();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // On a vertical toolbar popups open with Left and Right, while Up and Down move the
      // selection; a horizontal toolbar swaps the two pairs.
      if (t == this && orientation_ == vaVertical) {
        OpenSelectedPopup(true);
      } else if (Key == VK_LEFT) {
        // Left backs out one level if there is no toolbar above or it is vertical. On a horizontal
        // toolbar or its first-level popup it moves to the previous toolbar entry; in deeper
        // popups it closes only this level.
        if (!t || t->orientation_ == vaVertical) {
          if (parentView_) parentView_->AbandonSubmenus();
        } else if (t == this || t == parentView_) {
          t->SelectNext(false);
        } else if (parentView_) {
          parentView_->CloseSubmenus();
        }
      } else {
        bool opened = false;
        if (t != this) opened = OpenSelectedPopup(true);
        // Right with no submenu to open moves the horizontal toolbar on to its next entry, from
        // any popup depth.
        if ((t == this || !opened) && t && t->orientation_ != vaVertical) t->SelectNext(true);
      }
      break;
    case VK_UP:
    case VK_DOWN:
      if (t != this || orientation_ == vaVertical)
        SelectNext(Key == VK_DOWN);
      else
        OpenSelectedPopup(true);
      break;
    case VK_F1:
      // Searches outward from this view and uses the first selected item with a nonzero help
      // context. The key is consumed even if none is found.
      for (TppTBView* v = this; v; v = v->parentView_) {
        if (v->selected_ && v->selected_->Item()->GetHelpContext() != 0) {
          FinishLoopWithHelp(v->selected_->Item()->GetHelpContext());
          break;
        }
      }
      break;
    default:
      return;
  }
  Key = 0;
}

// ---- capture and popups -------------------------------------------------------------------

void TppTBView::SetCapture() { capture_ = true; }

void TppTBView::ReleaseCapture() {
  if (!capture_) return;
  // Cleared before the callback, so a nested ReleaseCapture from CaptureLost returns at once.
  capture_ = false;
  ppTBMarkLastMousePosStale();
  if (selected_) selected_->CaptureLost();
}

bool TppTBView::OpenSelectedPopup(bool SelectFirstItem) {
  DisarmTimer(ppTBTimerClose);
  DisarmTimer(ppTBTimerOpen);
  // An entry whose popup is already open is left alone, so SelectFirstItem has no effect on it.
  // The result tells whether a popup is open now, not whether this call opened it.
  if (selected_ != openViewer_) {
    CloseSubmenus();
    if (selected_ && selected_->Item()->GetEnabled() && Has(selected_, ibOpensSubmenu))
      selected_->Item()->CreatePopup(this, selected_, !isToolbar_, SelectFirstItem, false,
                                     TPoint{0, 0}, paLeft);
  }
  return openView_ != nullptr;
}

void TppTBView::SetOpenPopup(TppTBItemViewer* AViewer, TppTBView* AView, TppTBPopupWindow* AWindow) {
  openViewer_ = AViewer;
  openView_ = AView;
  openWindow_ = AWindow;
  if (AWindow) FreeNotification(AWindow);
}

void TppTBView::CloseSubmenus() {
  // Closes the deepest popup first, so no child outlives the one it hangs from.
  if (openView_) openView_->CloseSubmenus();
  DisarmTimer(ppTBTimerClose);
  TppTBItemViewer* opener = openViewer_;
  TppTBPopupWindow* w = openWindow_;
  // The fields are cleared before the window is freed, so code that runs during its destruction
  // finds no open popup here. The locals keep what is still needed.
  openWindow_ = nullptr;
  openView_ = nullptr;
  openViewer_ = nullptr;
  if (w) {
    RemoveFreeNotification(w);
    w->Free();
  }
  // The opener no longer looks pushed.
  if (opener && IndexOf(opener) >= 0) InvalidateViewer(opener);
}

void TppTBView::AbandonSubmenus() {
  // Without this flag, keyboard moves along the toolbar afterwards select entries without dropping
  // their menus.
  if (isToolbar_) state_.Exclude(vfMenusFollowSelection);
  CloseSubmenus();
}

void TppTBView::ActivateSelection(bool PromoteViewer) {
  if (!selected_ || !selected_->Item()->GetEnabled()) {
    FinishLoop();
    return;
  }
  TppTBItemViewer* v = selected_;
  // A split button executes here instead of opening its popup. Other entries try their popup first
  // and execute only if none is open afterwards.
  if (!Has(v, ibSplitButton)) {
    OpenSelectedPopup(true);
    if (openView_) return;
  }
  if (Has(v, ibCanSelect)) v->Execute(PromoteViewer);
}

void TppTBView::PromoteViewer(TppTBItemViewer* AViewer) {
  if (chevronParentView_) {
    // Entries in a chevron popup map to the parent's viewers by an offset: index 2 with leading_ =
    // 1 is viewers_[3]. The separate IndexOf test matters because an unknown viewer, -1 + 1, would
    // pass as entry 0.
    const Integer i = IndexOf(AViewer) + chevronParentView_->leading_;
    if (IndexOf(AViewer) >= 0 && i < chevronParentView_->ViewerCount())
      chevronParentView_->PromoteViewer(chevronParentView_->viewers_[i]);
  } else if (usePriorityList_) {
    auto it = std::find(priorityList_.begin(), priorityList_.end(), AViewer);
    if (it != priorityList_.end()) {
      priorityList_.erase(it);
      priorityList_.insert(priorityList_.begin(), AViewer);
    }
    // Moving an entry to the front of the list changes the layout only if it was clipped or
    // positions are stale, so other cases skip the relayout.
    if (!validPositions_ || AViewer->GetClipped()) {
      TPoint size;
      Relayout(size);
    }
  }
  // Carries the promotion up the chain, so the entries that led to this popup are promoted as
  // well.
  if (parentView_ && parentView_->openViewer_) parentView_->PromoteViewer(parentView_->openViewer_);
}

TppTBItemViewer* TppTBView::TopPriorityViewer() {
  EnsureLayout();
  const std::vector<TppTBItemViewer*>& list = usePriorityList_ ? priorityList_ : viewers_;
  for (TppTBItemViewer* v : list)
    if (v->GetShow() && !Has(v, ibDivider)) return v;
  return nullptr;
}

// ---- mouse tracking ------------------------------------------------------------------------

void TppTBView::TrackMouseSelection(const TPoint* Pt, bool AllowNewSelection) {
  EnsureLayout();
  // In the loop the current selection is the default, so a keyboard selection survives while the
  // mouse is elsewhere. Outside the loop the default is no selection.
  TppTBItemViewer* candidate = state_.Contains(vfInLoop) ? selected_ : nullptr;
  const bool wasOver = state_.Contains(vfMouseOver);
  bool over = false;
  TPoint client;
  if (Pt && window_ && window_->HandleAllocated() &&
      wm::WindowFromPoint(*Pt, true) == window_->Handle()) {
    over = true;
    state_.Include(vfMouseOver);
    // Within a popup, a point that hits no viewer clears the selection.
    if (isPopup_) candidate = nullptr;
    client = window_->ScreenToClient(*Pt);
    // With AllowNewSelection false, the mouse can move an existing selection but not start one.
    if (AllowNewSelection || selected_) {
      if (TppTBItemViewer* v = ViewerAt(client)) candidate = v;
    }
  } else {
    state_.Exclude(vfMouseOver);
  }
  if (capture_) {
    candidate = selected_;
  } else if (isPopup_ && wasOver && !over) {
    // When the mouse leaves a popup, the selection is dropped unless a child popup is open and the
    // selected entry opens submenus; this keeps the opener highlighted as the mouse moves into its
    // child.
    if (!(openView_ && candidate && Has(candidate, ibOpensSubmenu))) candidate = nullptr;
  }
  Select(candidate, true);

  if (!state_.Contains(vfInLoop) || !over) return;
  const Integer height = window_->ClientRect().Height();
  if (showUpArrow_ && client.Y < ppTBScrollArrowHeight) {
    DisarmTimer(ppTBTimerScrollDown);
    // Armed only if not yet running; otherwise each mouse move would restart the interval and hold
    // up scrolling.
    if (!TimerRunning(ppTBTimerScrollUp)) ArmTimer(ppTBTimerScrollUp, 100);
  } else if (showDownArrow_ && client.Y >= height - ppTBScrollArrowHeight) {
    DisarmTimer(ppTBTimerScrollUp);
    if (!TimerRunning(ppTBTimerScrollDown)) ArmTimer(ppTBTimerScrollDown, 100);
  } else {
    DisarmTimer(ppTBTimerScrollUp);
    DisarmTimer(ppTBTimerScrollDown);
  }
}

// ---- the toolbar's menu loop ------------------------------------------------------------------

void TppTBView::RunToolbarLoop(Integer Options) {
  if (state_.Contains(vfInLoop)) return;
  // A handler run inside the loop may free this view (its form closes): the
  // loop then ends and nothing here touches the view again.
  TppTBFreeWatch watch(this);
  {
    TppTBModalHandler handler(window_ ? window_->Handle() : NoWindow);
    // Replaces the whole flag set: only vfAccelsVisible carries over, so vfMenusFollowSelection
    // and vfMouseOver start cleared.
    TppTBViewFlags next{vfInLoop};
    if (state_.Contains(vfAccelsVisible)) next.Include(vfAccelsVisible);
    state_ = next;
    if (selected_) ReportAccFocus();
    auto finish = [&] {
      if (watch.Gone()) return;
      // The loop flag goes first, so the final tracking call restores plain hover highlighting
      // from the real cursor position and cannot open a popup.
      state_.Exclude(vfInLoop);
      DisarmAllTimers();
      CloseSubmenus();
      const TPoint p = wm::GetCursorPos();
      TrackMouseSelection(&p, true);
    };
    try {
      handler.RunLoop(this, (Options & tbloBeganWithMouseDown) != 0,
                      (Options & tbloExecuteSelection) != 0, (Options & tbloFromAccessibility) != 0,
                      false);
    } catch (...) {
      // An exception gets the same cleanup, but is rethrown past the code below, so no menu result
      // is executed.
      finish();
      throw;
    }
    finish();
  }
  if (watch.Gone()) return;
  ShowAccelUnderlines(false);
  Select(nullptr, false);
  // Copied to a local because the executed command may free this view. It runs after the modal
  // handler's scope has ended.
  const TppTBDoneActionData data = doneActionData_;
  ppExecuteMenuResult(data);
}
