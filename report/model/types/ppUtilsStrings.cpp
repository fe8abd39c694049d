/*
 * Supplies the report engine's texts by number, in the chosen language where a language module
 * carries them and otherwise from a built-in English table. ppLoadStr turns a short number into a
 * full one and asks the process-wide manager, which goes through its loaded modules in the order
 * they were registered and then falls back to the table. A module is a text file, found by its
 * name plus a language extension, checked and parsed as a whole. Registering a name loads it in
 * the current language at once, while changing the language reloads every registered name. One
 * lock guards the pointer to the manager, another the manager's own list, language and counters.
 */
#include "report/model/types/ppUtilsStrings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/Messages.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"

namespace {

// ---- the program's own string table -----------------------------------------------------

struct TProgramString {
  // The full number, with the 43000 already added, so it compares directly with the numbers in
  // module files.
  Integer Ident;
  const char* Text;
};

// The English texts, by string number (43000 + n), in ascending order.
constexpr TProgramString cProgramStrings[] = {
    {43001, "100 %"},
    {43002, "Accessing data..."},
    {43003, "&All"},
    {43004, "Calculating page <page> for report <documentname>"},
    {43005, "Cancel"},
    {43006, "Close"},
    {43007, "Copies"},
    {43008, "There are no printers connected to your computer."},
    {43009, "Curr&ent Page"},
    {43010, "Drawing page <page> of <pagecount> for report <documentname>"},
    {43011, "Enter page numbers and/or page ranges separated by commas.  For example, 1,3,5-12."},
    {43012, "Report Emulation Text File"},
    {43013, "First Page"},
    {43014, "Last Page"},
    {43015, "Next Page"},
    {43016, "of"},
    {43017, "OK"},
    {43018, "Page"},
    {43019, "Page Range"},
    {43020, "Pa&ges"},
    {43022, "Print"},
    {43023, "Print Preview"},
    {43024, "Printing"},
    {43025, "Printer"},
    {43026, "Print to File"},
    {43027, "Printing page <page> for report <documentname> on the <printername>"},
    {43028, "Printing page <page> of <pagecount> for report <documentname> on the <printername>"},
    {43029, "Prior Page"},
    {43030, "Whole Page"},
    {43031, "Page Width"},
    {43032, "No pages entered."},
    {43033, "Please specify file name before continuing."},
    {43034, "Archive File"},
    {43037, "Text File"},
    {43038, "As"},
    {43039, "Name"},
    {43040, "Could not open DataSet."},
    {43042, "Unable to convert position for column <columnno>."},
    {43043, "Unable to find position for column <columnno>."},
    {43044, "Band height cannot exceed page height."},
    {43045, "Record not found:"},
    {43046, "File not found:"},
    {43047, "Error reading template from database."},
    {43049, "Invalid Template Format"},
    {43050, "Ignore the error and continue?"},
    {43051, "File is read-only."},
    {43053, "Cannot store a template to a field of this type."},
    {43054, "Show all data where the"},
    {43055, "and the"},
    {43056, "is not a valid date."},
    {43057, "is not a valid time."},
    {43058, "is not a valid datetime."},
    {43059, "is not a valid number."},
    {43060, "Value must be either True or False."},
    {43061, "Search value must be entered."},
    {43062, "and"},
    {43063, "Add to list"},
    {43064, "Remove from list"},
    {43065, "Search"},
    {43066, "indicates that this search value must be entered."},
    {43067, "Unable to open file: <filename>."},
    {43068, "(blank)"},
    {43069, "Calculating Crosstab: Record <count>."},
    {43070, "Total"},
    {43071, "Data"},
    {43072, "Grand Total"},
    {43073, "CrossTab: <name> references field '<name>'"},
    {43074, "which is not a field of data pipeline: <name>."},
    {43075, "Subtotal"},
    {43076, "Formatting CrossTab: Compute cell heights and widths."},
    {43077, "Formatting CrossTab Values: Compute cell heights and widths."},
    {43078, "Formatting CrossTab Values: Compute cell heights and widths. Column: <count> Row: <count>"},
    {43079, "Formatting CrossTab Rows: Compute caption text sizes."},
    {43080, "Formatting CrossTab Rows: Coalesce caption heights."},
    {43081, "Formatting CrossTab Rows: Allocate caption heights."},
    {43082, "Formatting CrossTab Rows: Adjust total row heights."},
    {43083, "Formatting CrossTab Rows: Allocate caption widths."},
    {43084, "Formatting CrossTab Columns: Compute caption text sizes."},
    {43085, "Formatting CrossTab Columns: Coalesce caption widths."},
    {43086, "Formatting CrossTab Columns: Coalesce caption heights."},
    {43087, "Formatting CrossTab Columns: Allocate caption widths."},
    {43088, "Formatting CrossTab Columns: Adjust total column heights."},
    {43089, "Formatting CrossTab Columns: Position field labels."},
    {43090, "Formatting CrossTab Values: Position field labels."},
    {43091, "Formatting CrossTab Values: Allocate caption heights."},
    {43092, "is"},
    {43093, "is equal to"},
    {43094, "is not"},
    {43095, "is not equal to"},
    {43096, "is before"},
    {43097, "is less than"},
    {43098, "is on or before"},
    {43099, "is less than or equal to"},
    {43100, "is after"},
    {44000, "is greater than"},
    {44001, "is on or after"},
    {44002, "is greater than or equal to"},
    {44003, "begins with"},
    {44004, "does not begin with"},
    {44005, "is between"},
    {44006, "is not between"},
    {44007, "matches one of the values in this list"},
    {44008, "is blank"},
    {44009, "is not blank"},
    {44010, "&Name"},
    {44011, "Type"},
    {44012, "Where"},
    {44013, "&Properties"},
    {44014, "Number of &copies"},
    {44015, "Colla&te"},
    {44016, "P&rint"},
    {44017, "All pages in range"},
    {44018, "Odd pages"},
    {44019, "Even pages"},
    {44020, "Windows cannot print due to a problem with the current printer setup."},
    {44021, "Search Data"},
    {44022, "No bands for this report."},
    {44023, "Cannot generate report."},
    {44024, "Invalid Value"},
    {44025, "Move Tab &Left"},
    {44026, "Move Tab &Right"},
    {44027, "does not match any of the values in this list"},
    {44028, "Count"},
    {44029, "Sum"},
    {44030, "Minimum"},
    {44031, "Maximum"},
    {44032, "Average"},
    {44033, "Show all values of the <name> field."},
    {44034, "No Data Found"},
    {44035, "No data found for this report."},
    {44036, "has any value."},
    {44040, "Main"},
    {44041, "Hide Outline"},
    {44042, "Show Outline"},
    {44043, "Expand Outline"},
    {44044, "Collapse Outline"},
    {44045, "...more..."},
    {44046, "Done"},
    {44047, "Error"},
    {44048, "Found"},
    {44049, "Clear the search"},
    {44050, "Found Text From Page"},
    {44051, "Text Search Cancelled"},
    {44052, "Enter the text to find"},
    {44053, "Find text in the report"},
    {44054, "Show the Find Text Toolbar"},
    {44055, "Hide the Find Text Toolbar"},
    {44056, "Start Search on Current Page"},
    {44057, "Start Search on First Page"},
    {44058, "Find First"},
    {44059, "Find Last"},
    {44060, "Find Next"},
    {44061, "Find Prior"},
    {44062, "Show All"},
    {44063, "Case Sensitive"},
    {44064, "Whole Word"},
    {44065, "StartingPage"},
    {44066, "Enabled"},
    {44068, "Default Find Text String"},
    {44069, "<FindText>"},
    {44070, "Error: Text Search Cancelled"},
    {44071, "Find"},
    {44072, "Find Text"},
    {44073, "Print in Background"},
    {44074, "File"},
    {44075, "New"},
    {44076, "Report"},
    {44077, "File Name"},
    {44078, "File Type"},
    {44079, "Advanced"},
    {44080, "Options"},
    {44081, "To"},
    {44082, "From"},
    {44083, "CC"},
    {44084, "BCC"},
    {44085, "Attach"},
    {44086, "Reply To"},
    {44087, "Subject"},
    {44088, "Preview"},
    {44089, "Delete File"},
    {44090, "Connection"},
    {44091, "Login"},
    {44092, "Send"},
    {44093, "Email"},
};

// Evaluated at compile time. The comparison is strict, so a number entered twice stops the build
// just as a wrong order does.
constexpr bool ProgramStringsAscending() {
  for (size_t i = 1; i < std::size(cProgramStrings); ++i)
    if (cProgramStrings[i - 1].Ident >= cProgramStrings[i].Ident) return false;
  return true;
}
static_assert(ProgramStringsAscending(), "the string table is searched by bisection");

// Bisects for the first entry not below the number, which need not be the number itself: 43021 has
// no entry, so the search stops at 43022 and the second test turns that into an empty string.
// Numbers above 44093 give the end position, which must be tested before it is dereferenced.
std::string ProgramString(Integer aIdent) {
  const auto* end = std::end(cProgramStrings);
  const auto* it = std::lower_bound(std::begin(cProgramStrings), end, aIdent,
                                    [](const TProgramString& s, Integer id) { return s.Ident < id; });
  return it != end && it->Ident == aIdent ? std::string(it->Text) : std::string();
}

// ---- language module files ------------------------------------------------------------------

constexpr std::string_view cModuleSignature = "FolianLanguageModule 1";
// Limits both the numbers a module may define and those ppLoadStr looks up, so the two ranges
// agree.
constexpr Integer cMaxStringIdent = 65535;

// Does not return, so the checks below need no exit of their own after calling it. The exception
// abandons the whole parse, and no partly filled module reaches a caller.
[[noreturn]] void ModuleError(size_t aLine, const std::string& aReason) {
  throw EFolianError(Format(msg::InvalidLanguageModule, {aLine, aReason}));
}

// The text cut to at most ppMaxModuleStringLength characters; the text is
// valid UTF-8, so characters start at every byte that is not a continuation.
std::string CutText(std::string aText) {
  Integer chars = 0;
  for (size_t i = 0; i < aText.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted.
    if ((static_cast<unsigned char>(aText[i]) & 0xC0) == 0x80) continue;
    // Tested at the first byte of the next character, before it is counted, so the cut falls
    // between two characters. With a limit of 2, the bytes 61 C3 A9 62 would be cut at index 3,
    // keeping the two-byte character whole.
    if (chars == ppMaxModuleStringLength) {
      aText.resize(i);
      break;
    }
    ++chars;
  }
  return aText;
}

// Whether the text holds a control character at i: C0 other than tab, DEL,
// or C1 (U+0080..U+009F, in UTF-8 C2 80..C2 9F).
bool ControlAt(std::string_view aRaw, size_t i) {
  const auto c = static_cast<unsigned char>(aRaw[i]);
  if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  // A byte 80..9F counts only after C2, because in other characters it is an ordinary
  // continuation: C2 85 is a control character, C3 89 is a letter and passes. The length test
  // keeps a C2 at the very end from reading past the text.
  return c == 0xC2 && i + 1 < aRaw.size() && static_cast<unsigned char>(aRaw[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(aRaw[i + 1]) <= 0x9F;
}

// The text of one string line, with its escapes resolved.
std::string DecodeText(std::string_view aRaw, size_t aLine) {
  std::string out;
  out.reserve(aRaw.size());
  for (size_t i = 0; i < aRaw.size(); ++i) {
    const char c = aRaw[i];
    // Looks at the raw bytes, so a line feed can enter a text only through its escape, never
    // directly.
    if (ControlAt(aRaw, i)) ModuleError(aLine, "control character in text");
    if (c != '\\') {
      out += c;
      continue;
    }
    // Steps to the character after the backslash; the loop's own increment then passes over it.
    // Without this test a lone backslash at the end would read beyond the text.
    if (++i == aRaw.size()) ModuleError(aLine, "backslash at the end of the text");
    switch (aRaw[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: ModuleError(aLine, "unknown escape sequence");
    }
  }
  // If sanitizing changes anything, the text was not valid UTF-8. CutText relies on this check
  // when it looks for the start of a character.
  if (SanitizeUtf8(out) != out) ModuleError(aLine, "text is not valid UTF-8");
  return out;
}

// The string number at the start of a line: 1 to 5 digits, at most 65535.
Integer ParseIdent(std::string_view aDigits, size_t aLine) {
  // Five digits give at most 99999, so the sum below cannot overflow before the range is tested.
  // Spaces are not skipped, so a blank before the equals sign makes the number invalid, while
  // leading zeros are accepted: 00012 is 12.
  if (aDigits.empty() || aDigits.size() > 5) ModuleError(aLine, "invalid string number");
  Integer id = 0;
  for (char c : aDigits) {
    if (c < '0' || c > '9') ModuleError(aLine, "invalid string number");
    id = id * 10 + (c - '0');
  }
  if (id > cMaxStringIdent) ModuleError(aLine, "string number out of range");
  return id;
}

// ---- the process-wide manager ---------------------------------------------------------------

std::mutex gManagerLock;
// Read and written only under gManagerLock; stays null until the first call that needs a manager.
TppResourceManager* gManager = nullptr;
// Tells a manager already freed from one not yet created, since the pointer is null in both cases.
bool gManagerFinalized = false;

// Frees the manager when the program ends; after that nothing creates it again.
struct TManagerFinalizer {
  // The finalizer is defined after the lock and the pointer, so it is destroyed before them and
  // can still use both.
  ~TManagerFinalizer() {
    std::lock_guard<std::mutex> guard(gManagerLock);
    delete gManager;
    gManager = nullptr;
    gManagerFinalized = true;
  }
} gManagerFinalizer;

}  // namespace

// ---- languages ----------------------------------------------------------------------------------

std::string ppGetLanguageExtension(TppLanguageType aLanguage) {
  // Gives the extension without its dot. A value outside the list falls through to the empty
  // string, which LoadEntry takes as nothing to load. The default language has an extension too,
  // so modules can replace the built-in texts there as well.
  switch (aLanguage) {
    case lgDefault: return "dft";
    case lgDanish: return "dan";
    case lgDutch: return "nld";
    case lgEnglish: return "eng";
    case lgFrench: return "fra";
    case lgGerman: return "deu";
    case lgItalian: return "ita";
    case lgPortugueseBrazil: return "ptb";
    case lgPortuguese: return "ptg";
    case lgSpanish: return "esp";
    case lgSpanishMexico: return "esm";
    case lgSwedish: return "sve";
    case lgNorwegian: return "nor";
    case lgCustom: return "cst";
  }
  return {};
}

// ---- TppLanguageModule ----------------------------------------------------------------------------

std::unique_ptr<TppLanguageModule> TppLanguageModule::Parse(std::string_view aText) {
  // A byte order mark would otherwise become part of the first line and make the signature
  // comparison fail.
  if (aText.substr(0, 3) == "\xEF\xBB\xBF") aText.remove_prefix(3);
  auto module = std::make_unique<TppLanguageModule>();
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos < aText.size()) {
    size_t end = aText.find('\n', pos);
    if (end == std::string_view::npos) end = aText.size();
    std::string_view line = aText.substr(pos, end - pos);
    // For a last line without a line feed this goes beyond the size, which ends the loop. A line
    // feed at the very end does not produce an extra empty line.
    pos = end + 1;
    // Counted before blank lines and comments are skipped, so that error messages give the line as
    // an editor shows it.
    ++lineNo;
    // Accepts files with CR LF line ends; elsewhere in a text a CR is refused as a control
    // character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNo == 1) {
      if (line != cModuleSignature) ModuleError(lineNo, "not a language module");
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    // Only the first equals sign separates, so 43001=a=b defines the text a=b.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) ModuleError(lineNo, "\"=\" expected");
    const Integer id = ParseIdent(line.substr(0, eq), lineNo);
    // Decoding comes first: an escape then counts as one character towards the limit, and CutText
    // receives checked UTF-8.
    std::string text = CutText(DecodeText(line.substr(eq + 1), lineNo));
    // emplace leaves an existing entry alone and reports it, so a repeated number is an error
    // instead of the later text winning. An empty text is accepted here, but LoadString passes
    // over it.
    if (!module->strings_.emplace(id, std::move(text)).second)
      ModuleError(lineNo, "string number " + std::to_string(id) + " appears twice");
  }
  // Reached with no lines when the input is empty or holds just a byte order mark, as the
  // signature test inside the loop never ran.
  if (lineNo == 0) ModuleError(1, "not a language module");
  return module;
}

// Checks kind and size before reading anything, then hands the content to Parse. Each failure
// throws, whether from the file or from its content; LoadEntry turns that into a module that is
// not loaded.
std::unique_ptr<TppLanguageModule> TppLanguageModule::LoadFromFile(const std::string& aFileName) {
  namespace fs = std::filesystem;
  // With an error code the file system calls report failure here instead of throwing their own
  // exception type.
  std::error_code ec;
  // Only a regular file is read: a pipe or device could block or never end.
  if (!fs::is_regular_file(aFileName, ec)) throw EFolianError(Format(msg::LanguageModuleNotFound, {aFileName}));
  const auto size = fs::file_size(aFileName, ec);
  if (ec || size > static_cast<std::uintmax_t>(MaxFileSize))
    throw EFolianError(Format(msg::LanguageModuleTooLarge, {aFileName}));
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) throw EFolianError(Format(msg::LanguageModuleOpenError, {aFileName}));
  // Read at most one byte past the limit, in case the file grew meanwhile.
  std::string data(static_cast<size_t>(size) + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // Reading more than the file holds is the normal case and sets the end and fail flags, so only a
  // bad stream counts as an error. A file measured at 10 bytes is asked for 11: getting 10 is
  // fine, getting 11 means it grew and is refused.
  data.resize(static_cast<size_t>(in.gcount()));
  if (in.bad() || data.size() > static_cast<size_t>(size))
    throw EFolianError(Format(msg::LanguageModuleReadError, {aFileName}));
  return Parse(data);
}

// A missing number and an empty text give the same result, and callers treat both as no text.
std::string TppLanguageModule::GetString(Integer aIdent) const {
  const auto it = strings_.find(aIdent);
  return it != strings_.end() ? it->second : std::string();
}

std::string ppFindLanguageModule(const std::string& aFileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path name(aFileName);
  if (aFileName.empty()) return {};
  // A name that brings its own folder is taken as it stands and not searched for elsewhere.
  if (name.has_parent_path()) return fs::exists(name, ec) ? aFileName : std::string();
  // The program's folder first, then the current folder. The program path
  // is read from the process itself, so modules can be registered during
  // start-up before the GUI system exists.
  std::vector<fs::path> folders;
  // If the link cannot be read, the program's folder is left out and the search goes on with the
  // current folder.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) folders.push_back(exe.parent_path());
  const fs::path cwd = fs::current_path(ec);
  if (!ec) folders.push_back(cwd);
  for (const fs::path& folder : folders) {
    const fs::path candidate = folder / name;
    // A folder that happens to bear the module's name is passed over, and the next place is tried.
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

// ---- TppResourceManager ----------------------------------------------------------------------------

TppResourceManager* ppGetResourceManager() {
  // Creates the manager on first use, under the lock so that two threads cannot create two.
  // Returns null once the finalizer has run, so callers must test the result.
  std::lock_guard<std::mutex> guard(gManagerLock);
  if (!gManager && !gManagerFinalized) gManager = new TppResourceManager();
  return gManager;
}

void TppResourceManager::RegisterModule(const std::string& aName) {
  if (TppResourceManager* manager = ppGetResourceManager()) manager->Register(aName);
}

void TppResourceManager::UnregisterModule(const std::string& aName) {
  TppResourceManager* manager;
  {
    // Reads the pointer directly instead of calling ppGetResourceManager, as removing a name
    // should not create a manager just to find its list empty.
    std::lock_guard<std::mutex> guard(gManagerLock);
    manager = gManager;
  }
  if (manager) manager->Unregister(aName);
}

// Takes no lock itself; Register and Unregister call it while holding lock_. Names that SameText
// finds equal count as one module.
Integer TppResourceManager::IndexOfModule(const std::string& aName) const {
  for (size_t i = 0; i < modules_.size(); ++i)
    if (SameText(modules_[i].Name, aName)) return static_cast<Integer>(i);
  return -1;
}

void TppResourceManager::Register(const std::string& aName) {
  std::lock_guard<std::mutex> guard(lock_);
  if (IndexOfModule(aName) >= 0) return;
  // The entry stays in the list even if loading fails, so a later change of language tries the
  // name again.
  modules_.push_back(TModuleEntry{aName, nullptr});
  if (LoadEntry(modules_.back())) ++loadedCount_;
}

void TppResourceManager::Unregister(const std::string& aName) {
  std::lock_guard<std::mutex> guard(lock_);
  const Integer index = IndexOfModule(aName);
  if (index < 0) return;
  // Must come before the erase, which destroys the entry. It keeps loadedCount_ equal to the
  // number of entries holding a module.
  if (modules_[static_cast<size_t>(index)].Module) --loadedCount_;
  modules_.erase(modules_.begin() + index);
}

// Clears the entry first, so on every failing path it holds no module. Counting is left to the
// callers, which hold lock_. A name X in German is looked for as X.deu.
bool TppResourceManager::LoadEntry(TModuleEntry& aEntry) {
  aEntry.Module.reset();
  const std::string extension = ppGetLanguageExtension(language_);
  if (extension.empty()) return false;
  const std::string path = ppFindLanguageModule(aEntry.Name + "." + extension);
  if (path.empty()) return false;
  try {
    aEntry.Module = TppLanguageModule::LoadFromFile(path);
  } catch (const Exception&) {
    // A damaged module does not load, as a missing one.
    return false;
  }
  return true;
}

// Drops the texts but keeps the names, which LoadModules needs to load them again.
void TppResourceManager::UnloadModules() {
  for (TModuleEntry& entry : modules_) entry.Module.reset();
  loadedCount_ = 0;
}

void TppResourceManager::LoadModules() {
  // loaded_ means that all names have been tried in the current language, not that any was found,
  // so missing files are not searched for again on each call.
  if (loaded_) return;
  // Register may already have loaded and counted some entries; starting again from zero keeps them
  // from being counted twice.
  UnloadModules();
  for (TModuleEntry& entry : modules_)
    if (LoadEntry(entry)) ++loadedCount_;
  loaded_ = true;
}

// Returns false and keeps the previous language if no registered module loads in the new one. From
// German to French without any French file: the German modules are dropped, none load, the
// language goes back to German and its modules are read again. All of this happens under one lock,
// so other threads do not see the state in between.
bool TppResourceManager::SetLanguage(TppLanguageType aLanguage) {
  std::lock_guard<std::mutex> guard(lock_);
  const TppLanguageType previous = language_;
  language_ = aLanguage;
  // Choosing the language already in use does not make LoadModules read the files again.
  if (language_ != previous) loaded_ = false;
  LoadModules();
  // The default language needs no module because the built-in table supplies its texts. For other
  // languages a single loaded module is enough, and numbers it lacks come out in English.
  if (language_ != lgDefault && loadedCount_ == 0) {
    language_ = previous;
    // The failed attempt unloaded the previous language's modules; load
    // them again so the texts stay in the language the manager reports.
    if (language_ != aLanguage) {
      loaded_ = false;
      LoadModules();
    }
    return false;
  }
  return true;
}

TppLanguageType TppResourceManager::GetLanguage() const {
  // Waits for a running SetLanguage, which sets language_ before it knows whether the change
  // succeeds.
  std::lock_guard<std::mutex> guard(lock_);
  return language_;
}

std::string TppResourceManager::LoadString(Integer aIdent) const {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (loadedCount_ > 0) {
      // Modules are asked in order of registration and the first text that is not empty wins, so a
      // name registered earlier takes precedence when two define the same number.
      for (const TModuleEntry& entry : modules_) {
        if (!entry.Module) continue;
        std::string text = entry.Module->GetString(aIdent);
        if (!text.empty()) return text;
      }
    }
  }
  // The table is constant, so it is searched after the lock has been released.
  return ProgramString(aIdent);
}

Integer TppResourceManager::GetModuleCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Includes names whose file did not load; GetLoadedCount gives those that did.
  return static_cast<Integer>(modules_.size());
}

Integer TppResourceManager::GetLoadedCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return loadedCount_;
}

// ---- unit routines ------------------------------------------------------------------------------

std::string ppLoadStr(Integer n) {
  // The sum is formed in 64 bits so that an extreme n cannot overflow before the range test. For
  // example, 5 becomes 43005, which is "Cancel" in the built-in table.
  const Int64 ident = static_cast<Int64>(ppStringBase) + n;
  if (ident < 0 || ident > cMaxStringIdent) return {};
  if (TppResourceManager* manager = ppGetResourceManager())
    return manager->LoadString(static_cast<Integer>(ident));
  // Used at program end, when the manager has been freed: the English texts remain available.
  return ProgramString(static_cast<Integer>(ident));
}

// Meant for numbers the table does not carry, such as 154 (43154): without a module that defines
// it, the caller's fallback is returned.
std::string ppLoadStrOr(Integer n, std::string_view aFallback) {
  std::string text = ppLoadStr(n);
  return text.empty() ? std::string(aFallback) : text;
}

std::string ppTagsToFormat(const std::string& aText) {
  // Just these tags are replaced, spelled exactly so. Other text in angle brackets, such as
  // <FindText>, stays as it is. The closing bracket is part of each tag, so <page> does not match
  // inside <pagecount>.
  static constexpr std::array<std::string_view, 15> cTags = {
      "<page>",       "<pagecount>",  "<documentname>", "<printername>", "<columnno>",
      "<filename>",   "<minbarwidth>", "<maxbarwidth>",  "<character>",   "<identifier>",
      "<name>",       "<count>",      "<message>",      "<length>",      "<no>"};
  std::string text = aText;
  for (std::string_view tag : cTags) {
    // The search resumes two characters on, just behind the inserted %s, so repeated tags are
    // replaced too.
    for (size_t pos = text.find(tag); pos != std::string::npos; pos = text.find(tag, pos + 2))
      text.replace(pos, tag.size(), "%s");
  }
  return text;
}

// The tag names are lost in the conversion, so arguments go by position: they must be given in the
// order the tags have in the text, and a module's translation has to keep that order. For string
// 28 that is page, page count, document name, printer name.
std::string ppLoadStrFormat(Integer n, std::initializer_list<TVarRec> aArgs) {
  return Format(ppTagsToFormat(ppLoadStr(n)), aArgs);
}
