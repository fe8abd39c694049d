#pragma once
// The spooler the printer tests install: one printer, "Office".
#include <string>
#include <vector>

#include "platform/printing/Spooler.h"

// A spooler with one printer, "Office": A4 and US Letter, an unnamed tray
// and the manual feed; it names no default printer, so "Default" is the
// "Screen". The queue behind it cannot be asked, so a context made for it
// takes the resolution of a printer whose queue states none.
class TOfficeSpooler : public TSpooler {
 public:
  std::vector<TSpoolerPrinter> Printers() override { return {{"Office", "Office", "ipp://office", true}}; }
  std::string DefaultPrinter() override { return {}; }
  bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) override {
    if (aPrinter != "Office") return false;
    aCaps.Papers = {{"iso_a4_210x297mm", "A4", 2100, 2970}, {"na_letter_8.5x11in", "US Letter", 2159, 2794}};
    aCaps.Bins = {{"Tray 1", "tray-9"}, {"Manual", "manual"}};
    aCaps.MaxCopies = 1;
    return true;
  }
};
