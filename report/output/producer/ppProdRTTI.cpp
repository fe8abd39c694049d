/*
 * Exposes TppProducer to scripts by pairing each script-visible name with an accessor, a lambda or
 * an event id. Members() chains these pairs into one table the first time it is called and hands
 * back the same table on later calls. The three small class functions at the top feed the dialog
 * entries of that chain, and the registration object at the bottom introduces the wrapper class
 * while the program's static objects are being initialised.
 */
#include "report/output/producer/ppProdRTTI.h"

#include "platform/graphics/Bitmaps.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/ppUserInterface.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"

// The third argument is where a class can pass a builder lambda that publishes its own properties.
// This wrapper has none, so it passes nullptr. The parent named here has to match the one given to
// FOLIAN_CLASS in the header.
FOLIAN_IMPLEMENT_CLASS(TraTppProducerRTTI, TraTppRelativeRTTI, nullptr)

namespace {
// The abstract dialog classes are known once the forms are linked.
TClass CancelDialogClass() { return ppDialogClass(ppCancelDialogClass); }
// As with its two neighbours, the table is given this function itself and not its result, so
// ppDialogClass runs only when the function is called. Passing the result instead would fix the
// answer at the moment the table is built.
TClass PreviewFormClass() { return ppDialogClass(ppPreviewerClass); }
TClass PrintDialogClass() { return ppDialogClass(ppPrintDialogClass); }
}  // namespace

// A property with two accessors can be read and written, as Language can; one with a single
// accessor, such as Version, has no setter and can only be read. The dialog entries pass their
// form through ppFormObject, so ClassOf supplies the class separately. SendMail goes through a
// lambda that calls it without arguments and drops any result. OnSaveText is the one event here
// that declares a parameter, a string named Text.
const TraMemberTable& TraTppProducerRTTI::Members() {
  using P = TppProducer;
  // A function-local static is initialised once, even when several threads make the first call
  // together. Each Listed() or ClassOf() belongs to the entry just before it in the chain, so keep
  // them together when moving or adding entries.
  static const TraMemberTable table =
      TraMembersOf<P>()
          .Method("Cancel", &P::Cancel).Listed()
          .Method("SendMail", [](P& p) { p.SendMail(); }).Listed()
          .Property("AllowPrintToArchive", &P::GetAllowPrintToArchive, &P::SetAllowPrintToArchive).Listed()
          .Property("AllowPrintToFile", &P::GetAllowPrintToFile, &P::SetAllowPrintToFile).Listed()
          .Property("ArchiveFileName", &P::GetArchiveFileName, &P::SetArchiveFileName).Listed()
          .Property("DeviceType", &P::GetDeviceType, &P::SetDeviceType).Listed()
          .Property("Language", &P::GetLanguage, &P::SetLanguage).Listed()
          .Property("ModalCancelDialog", &P::GetModalCancelDialog, &P::SetModalCancelDialog).Listed()
          .Property("ModalPreview", &P::GetModalPreview, &P::SetModalPreview).Listed()
          .Property("PreviewFormSettings", &P::GetPreviewFormSettings, &P::SetPreviewFormSettings).Listed()
          .Property("SavePrinterSetup", &P::GetSavePrinterSetup, &P::SetSavePrinterSetup).Listed()
          .Property("ShowAutoSearchDialog", &P::GetShowAutoSearchDialog, &P::SetShowAutoSearchDialog).Listed()
          .Property("ShowCancelDialog", &P::GetShowCancelDialog, &P::SetShowCancelDialog).Listed()
          .Property("ShowPrintDialog", &P::GetShowPrintDialog, &P::SetShowPrintDialog).Listed()
          .Property("TextFileName", &P::GetTextFileName, &P::SetTextFileName).Listed()
          .Property("TextFileType", &P::GetTextFileType, &P::SetTextFileType).Listed()
          .Property("TextSearchSettings", &P::GetTextSearchSettings, &P::SetTextSearchSettings).Listed()
          .Property("CancelDialog", [](P& p) { return ppFormObject(p.GetCancelDialog()); })
          .ClassOf(CancelDialogClass)
          .Listed()
          .Property("Converted", &P::GetConverted).Listed()
          .Property("ConvertedFromPre40", &P::GetConvertedFromPre40).Listed()
          .Property("CurrentPage", &P::GetCurrentPage).Listed()
          .Property("EnableProcessMessages", &P::GetEnableProcessMessages).Listed()
          .Property("FileDevice", &P::GetFileDevice).Listed()
          .Property("Icon", &P::GetIcon).Listed()
          .Property("LanguageIndex", &P::GetLanguageIndex).Listed()
          .Property("PreviewForm", [](P& p) { return ppFormObject(p.GetPreviewForm()); })
          .ClassOf(PreviewFormClass)
          .Listed()
          .Property("PrinterSetup", &P::GetPrinterSetup).Listed()
          .Property("Printer", &P::GetPrinter).Listed()
          .Property("PrintDialog", [](P& p) { return ppFormObject(p.GetPrintDialog()); })
          .ClassOf(PrintDialogClass)
          .Listed()
          .Property("Printing", &P::GetPrinting).Listed()
          .Property("Producing", &P::GetProducing).Listed()
          .Property("PrinterDevice", &P::GetPrinterDevice).Listed()
          .Property("Publisher", &P::GetPublisher).Listed()
          .Property("Version", &P::GetVersion).Listed()
          .Property("VersionNo", &P::GetVersionNo).Listed()
          .Event("AfterPrint", evAfterPrint).Listed()
          .Event("BeforePrint", evBeforePrint).Listed()
          .Event("OnCancel", evCancel).Listed()
          .Event("OnCancelDialogCreate", evCancelDialogCreate).Listed()
          .Event("OnCancelDialogClose", evCancelDialogClose).Listed()
          .Event("OnPreviewFormCreate", evPreviewFormCreate).Listed()
          .Event("OnPreviewFormClose", evPreviewFormClose).Listed()
          .Event("OnPrintDialogCreate", evPrintDialogCreate).Listed()
          .Event("OnPrintDialogClose", evPrintDialogClose).Listed()
          .Event("OnSaveText", evSaveText,
                 [](TraParamList& a) { a.DeclareParam("Text", rkString, nullptr, {}, false, true); })
          .Listed()
          .Event("OnAssignPreviewFormSettings", evAssignPreviewFormSettings).Listed()
          .Event("OnPageRequest", evPageRequest).Listed()
          .Table();
  // The reference stays good after the return because the table is static; with an ordinary local
  // it would dangle.
  return table;
}

namespace {
// Constructed for its effect alone, so no other code here refers to it. Its order relative to
// static objects in other source files is not fixed.
const TraRegistration<TraTppProducerRTTI> producerRTTIRegistration;
}  // namespace
