#pragma once
// The printer spooler: the printers the user has set up (the CUPS
// destinations), the default one, and what each printer offers (its media
// with their sizes, its input trays, how many copies it makes itself).
//
// Everything here answers plain values; a spooler that cannot be reached
// answers no printers (and false for a printer's capabilities), never an
// error, so that the report engine falls back to its "Screen" printer.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"

// One printer as the spooler lists it.
struct TSpoolerPrinter {
  std::string Name;    // the destination name ("PDF", "Office/Duplex" for an instance)
  std::string Device;  // what the printer list matches device names against: the name
  std::string Port;    // where the jobs go (the device URI), may be empty
  bool Local = true;   // False for a printer shared from another host
};

// One medium (paper) a printer offers, portrait, in tenths of a millimetre.
// A size the printer prints both with margins and without is two papers:
// the one without margins is its borderless variant, named by the spooler as
// "<name>_borderless". A size it prints only without margins (a printer
// that writes documents, say) is one paper, the size itself.
struct TSpoolerPaper {
  std::string Name;  // the spooler's own name of the medium ("iso_a4_210x297mm")
  std::string DisplayName;  // the name users see ("A4")
  Integer WidthTenths = 0;
  Integer HeightTenths = 0;
  bool Borderless = false;  // the borderless variant of a size also offered with margins
};

// One input tray.
struct TSpoolerBin {
  std::string Name;  // the tray as users see it ("Tray 1", "Manual")
  std::string Keyword;  // the spooler's keyword for it ("tray-1", "manual")
};

// One way of printing on the sheet's sides ("one-sided", "two-sided-long-edge",
// "two-sided-short-edge").
struct TSpoolerSides {
  std::string Name;     // as users see it
  std::string Keyword;  // the spooler's keyword
};

// A printer resolution in dots per inch.
struct TSpoolerResolution {
  Integer X = 0;
  Integer Y = 0;
  bool operator==(const TSpoolerResolution&) const = default;
};

// What a printer offers. A queue that names no media of its own (a raw
// queue, one without a driver) is offered the paper of the user's locale
// (OwnPapers false); it takes any other size too.
struct TSpoolerCapabilities {
  std::vector<TSpoolerPaper> Papers;
  std::vector<TSpoolerBin> Bins;
  std::vector<TSpoolerSides> Sides;
  std::vector<TSpoolerResolution> Resolutions;
  Integer MaxCopies = 1;
  bool OwnPapers = true;
  // Whether the queue describes any settings of its own a user may choose:
  // its media, trays, sides or resolutions.
  bool HasSettings() const { return OwnPapers || !Bins.empty() || !Sides.empty() || !Resolutions.empty(); }
};

// The spooler the program talks to. Tests install a fake one.
class TSpooler {
 public:
  virtual ~TSpooler() = default;
  // The printers in the order the spooler lists them.
  virtual std::vector<TSpoolerPrinter> Printers() = 0;
  // The default printer's name; empty when there is none.
  virtual std::string DefaultPrinter() = 0;
  // The printer's media, trays and copies; false when the printer cannot be
  // asked (unknown, gone, spooler down).
  virtual bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) = 0;
};

// The paper of the user's locale (LC_ALL, LC_PAPER, LANG): US Letter where
// the locale's territory uses it (the Americas' Letter countries and the
// Philippines), else A4.
TSpoolerPaper LocalePaper();

// The process-wide spooler: the CUPS spooler unless one was installed.
TSpooler& Spooler();
// Installs aSpooler (tests); nullptr puts the CUPS spooler back.
void SetSpooler(std::unique_ptr<TSpooler> aSpooler);

// The bin code of tray aIndex of aBins, as the engine's printer settings name
// trays: the trays with a common keyword have fixed codes ("auto" 7, "manual"
// 4, "top"/"upper" 1, "bottom"/"lower" 2, "middle" 3), every other tray gets
// the next code from 256 up in list order. -1 for an index outside the list.
Integer SpoolerBinCode(const std::vector<TSpoolerBin>& aBins, size_t aIndex);
// The index of the tray with bin code aCode in aBins; -1 when none has it.
int SpoolerBinIndex(const std::vector<TSpoolerBin>& aBins, Integer aCode);
