// Program entry of the stove quote wizard: start the units, create the main
// form from its resource, run the message loop until the form is closed,
// then free the form.
#include <exception>

#include "app/Unit1.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/gui/Forms.h"
#include "report/barcode/ppBarCod.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "toolbar/themes/ppVexaNexus.h"

int main() {
  // Unit initialisation: the number formats of the user's locale and the
  // classes the form resource names.
  GetLocaleFormatSettings();
  RegisterGuiClasses();
  // The themed toolbar layer: theme registry, "Default", the current theme.
  ppVexaStartup();
  // The report windows: preview, print, cancel and no-data dialogs.
  ppPreviewStartup();
  // The preview's text search: its pane, engine, highlighter and toolbox.
  ppRegisterTextSearch();
  // The file devices: text file, report text file, archive, PDF.
  ppFileDevicesStartup();
  ppPDFStartup();
  // The barcodes: their components, draw command and script bridge.
  ppBarCodeStartup();

  Application()->Initialize();
  Application()->SetTitle("Izracunajte ukupnu cenu kaljeve peci");
  int exitCode = 0;
  try {
    Application()->CreateForm(Form1);
    Application()->Run();
  } catch (const Exception& e) {
    Application()->ShowException(e);
    exitCode = 1;
  } catch (const std::exception& e) {
    Application()->ShowException(Exception(e.what()));
    exitCode = 1;
  }
  // A job still printing in the background is cancelled, and its worker
  // has ended before the program's windows and fonts go.
  ppBackgroundPrintShutdown();
  if (Form1) {
    Form1->Free();
    Form1 = nullptr;
  }
  return exitCode;
}
