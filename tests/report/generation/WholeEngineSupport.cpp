/*
 * Reduces each final page the device receives to plain values copied from its draw commands, so
 * tests can compare pages without holding on to the page objects.
 */
#include "tests/report/generation/WholeEngineSupport.h"

#include <string>

#include "platform/richtext/RichText.h"
#include "report/generation/core/ppClass.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"

FOLIAN_IMPLEMENT_CLASS(TWholeEngineDevice, TppDevice, nullptr)

void TWholeEngineDevice::ReceivePage(TppPage* aPage) {
  TppDevice::ReceivePage(aPage);
  // Pages nobody requested and preliminary passes add no entry, so the list holds final pages in
  // order of arrival.
  if (!GetPageIsRequested() || GetPageIsPreliminary()) return;
  TReceivedPage page;
  page.absolutePageNo = aPage->GetAbsolutePageNo();
  page.absolutePageCount = aPage->GetAbsolutePageCount();
  page.lastPage = aPage->GetLastPage();
  page.pageNo = aPage->GetPageNo();
  page.pageCount = aPage->GetPageCount();
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    TppDrawCommand* d = aPage->DrawCommands(i);
    TCommand c;
    auto* component = dynamic_cast<TppComponent*>(d->GetClickComponent());
    // The cast also yields null when the command has no click component, so both cases fall back
    // to the class name.
    c.name = component ? component->GetUserName() : d->ClassName();
    c.left = d->GetLeft();
    c.top = d->GetTop();
    c.width = d->GetWidth();
    c.height = d->GetHeight();
    c.area = d->GetPagePrintableArea();
    if (auto* text = dynamic_cast<TppDrawText*>(d)) {
      c.text = text->GetText();
      // Wrapped lines, when there are any, replace the unwrapped text, so line breaks count in
      // comparisons.
      if (TStrings* lines = text->GetWrappedText(); lines && lines->GetCount() > 0) c.text = lines->GetText();
      std::erase(c.text, '\r');
    } else if (auto* rich = dynamic_cast<TppDrawRichText*>(d)) {
      // The text of the command's range of its document.
      TRichTextDocument document;
      document.LoadFromBytes(rich->GetRtf());
      // The end position is inclusive: 4 to 9 asks for 6 characters. An end before the start
      // leaves the text empty.
      if (rich->GetEndCharPos() >= rich->GetStartCharPos())
        c.text = document.GetTextRange(rich->GetStartCharPos(), rich->GetEndCharPos() - rich->GetStartCharPos() + 1);
    }
    page.commands.push_back(c);
  }
  pages.push_back(page);
}
