#include "report/preview/search/ppTextSearchRichTextHighlighter.h"

#include <memory>

#include "platform/richtext/RichTextModel.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchRichTextHighlighter, TppTextSearchDrawCommandHighlighter, nullptr)

namespace {

TppDrawRichText* RichTextOf(TppDrawCommand* aDrawCommand) {
  auto* richText = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  if (!richText)
    throw ESearchHighlightError(
        "TppTextSearchRichTextHighlighter.CreateHighlight: Must pass a TppDrawRichText object to highlight, not a " +
        aDrawCommand->ClassName());
  return richText;
}

}  // namespace

TppDrawCommand* TppTextSearchRichTextHighlighter::CreateHighlight(TppDrawCommand* aDrawCommand,
                                                                  TppTextSearchOccurrence* aOccurrence,
                                                                  TCanvas* aCanvas,
                                                                  const std::string& aSearchString) {
  CheckArguments(aDrawCommand, aOccurrence, aCanvas, true);
  TppDrawRichText* richText = RichTextOf(aDrawCommand);
  const TComponentPtr<TppRichEdit> edit(ppCreateHiddenRichEdit(nullptr));
  ApplyRichTextColors(edit.get(), richText, RichBackColor, RichTextColor, aSearchString, aOccurrence);
  return nullptr;
}

void TppTextSearchRichTextHighlighter::EraseHighlight(TppDrawCommand* aDrawCommand,
                                                      TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                                      const std::string& aSearchString) {
  CheckArguments(aDrawCommand, aOccurrence, aCanvas, false);
  TppDrawRichText* richText = RichTextOf(aDrawCommand);
  // Not highlighted: there is nothing to put back.
  if (aOccurrence->GetSavedBackColor() == -1) return;
  const TComponentPtr<TppRichEdit> edit(ppCreateHiddenRichEdit(nullptr));
  ApplyRichTextColors(edit.get(), richText, aOccurrence->GetSavedBackColor(), aOccurrence->GetSavedTextColor(),
                      aSearchString, aOccurrence);
  // What was saved now are the highlight's colours: putting them back again
  // would highlight the hit anew.
  aOccurrence->SetSavedBackColor(-1);
  aOccurrence->SetSavedTextColor(-1);
}

void TppTextSearchRichTextHighlighter::ApplyRichTextColors(TppRichEdit* aRichEdit, TppDrawRichText* aDrawRichText,
                                                           TColor aBackColor, TColor aTextColor,
                                                           const std::string& aSearchString,
                                                           TppTextSearchOccurrence* aOccurrence) {
  aRichEdit->SetColor(aDrawRichText->GetColor());
  TRichTextDocument& document = aRichEdit->GetDocument();
  document.LoadFromBytes(aDrawRichText->GetRtf());
  document.SetSelection(aOccurrence->GetTextPosition(), TRichTextDocument::TextLength(aSearchString));
  aOccurrence->SetSavedTextColor(document.GetSelTextColor());
  document.SetSelTextColor(aTextColor);
  // A selection without a back colour of its own gets none again when the
  // hit is erased, not the colour that shows behind it.
  const bool hadBackColor = document.GetSelBackColor() != RichAutoColor;
  bool isDefault = false;
  const TColor replaced = TppRTFEngine::SetSelectionBackColor(aRichEdit, aBackColor, isDefault);
  aOccurrence->SetSavedBackColor(hadBackColor ? replaced : RichAutoColor);
  // The command's own rich text from now on: the other pages sharing the
  // document keep theirs.
  aDrawRichText->SetRtf(document.SaveToBytes());
}
