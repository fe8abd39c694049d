#include "platform/io/IniFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/io/Files.h"

namespace {

constexpr const char* kBadIdent = "Invalid name \"%s\" in section \"%s\" of \"%s\"";
constexpr const char* kBadSection = "Invalid section name \"%s\" in \"%s\"";
constexpr const char* kBadValue = "Invalid value for \"%s\" in section \"%s\" of \"%s\": a value is one line";
constexpr const char* kBadValueEnds =
    "Invalid value for \"%s\" in section \"%s\" of \"%s\": a value cannot begin or end with a blank or a tab";

// The UTF-8 byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n", 0) != std::string::npos || s.find('\0') != std::string::npos; }

// The blanks a name or value may not begin or end with; a line of a file
// written elsewhere may also end in a carriage return.
constexpr std::string_view kBlanks = " \t\r";

// Settings files are small; anything larger is not one of ours.
constexpr size_t kMaxFileSize = size_t(1) << 20;

// Reads the whole file. nullopt with the reason in `error` when it exists
// but cannot be read, is not a plain file (a folder, a pipe, a device) or is
// larger than kMaxFileSize; an empty text when it does not exist.
std::optional<std::string> ReadWholeFile(const std::string& name, std::string& error) {
  int fd;
  // Not blocking: opening a pipe must not wait for a writer.
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    error = Format(msg::FOpenError, {name, SysErrorMessage(errno)});
    return std::nullopt;
  }
  auto refuse = [&](const std::string& reason) -> std::optional<std::string> {
    error = Format(msg::FOpenError, {name, reason});
    ::close(fd);
    return std::nullopt;
  };
  struct stat info;
  if (::fstat(fd, &info) != 0) return refuse(SysErrorMessage(errno));
  if (!S_ISREG(info.st_mode)) return refuse("It is not a plain file.");
  const std::string tooLarge = "It is larger than " + std::to_string(kMaxFileSize) + " bytes.";
  if (static_cast<unsigned long long>(info.st_size) > kMaxFileSize) return refuse(tooLarge);
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(SysErrorMessage(errno));
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file may grow while it is read.
    if (text.size() > kMaxFileSize) return refuse(tooLarge);
  }
  ::close(fd);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The temporary files a save writes beside aTarget are named "." + its name
// + "." + four upper-case hexadecimal digits + ".tmp"; a save holds an
// exclusive lock on its own until it is renamed.
bool IsTempFileOf(const std::string& entry, const std::string& target) {
  const std::string head = "." + target + ".";
  const std::string tail = ".tmp";
  if (entry.size() != head.size() + 4 + tail.size() || entry.compare(0, head.size(), head) != 0 ||
      entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (size_t i = head.size(); i < head.size() + 4; ++i)
    if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'A' && entry[i] <= 'F'))) return false;
  return true;
}

bool TryLock(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// True while `name` is still the file open in `fd`.
bool StillNames(int fd, const std::string& name) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Removes the temporary files of aTarget in aFolder that a save cut short
// left behind: plain files of the name a save gives them that no save holds
// locked. Anything else, and whatever cannot be removed, stays.
void RemoveLeftoverTempFiles(const std::filesystem::path& folder, const std::string& target) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!IsTempFileOf(entry, target)) continue;
    const std::string name = it->path().string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && TryLock(fd) && StillNames(fd, name))
      ::unlink(name.c_str());
    ::close(fd);
  }
}

}  // namespace

// ---- typed values ----------------------------------------------------------------------

Integer TCustomIniFile::ReadInteger(const std::string& aSection, const std::string& aIdent, Integer aDefault) {
  return StrToIntDef(ReadString(aSection, aIdent, std::string()), aDefault);
}

void TCustomIniFile::WriteInteger(const std::string& aSection, const std::string& aIdent, Integer aValue) {
  WriteString(aSection, aIdent, IntToStr(aValue));
}

bool TCustomIniFile::ReadBool(const std::string& aSection, const std::string& aIdent, bool aDefault) {
  return ReadInteger(aSection, aIdent, aDefault ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& aSection, const std::string& aIdent, bool aValue) {
  WriteString(aSection, aIdent, aValue ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& aSection, const std::string& aIdent, double aDefault) {
  const std::string s = ReadString(aSection, aIdent, std::string());
  Extended v;
  return !s.empty() && TryStrToFloat(s, v) ? static_cast<double>(v) : aDefault;
}

void TCustomIniFile::WriteFloat(const std::string& aSection, const std::string& aIdent, double aValue) {
  WriteString(aSection, aIdent, FloatToStr(aValue));
}

TDateTime TCustomIniFile::ReadDate(const std::string& aSection, const std::string& aIdent, TDateTime aDefault) {
  const std::string s = ReadString(aSection, aIdent, std::string());
  TDateTime v;
  return !s.empty() && TryStrToDate(s, v) ? v : aDefault;
}

void TCustomIniFile::WriteDate(const std::string& aSection, const std::string& aIdent, TDateTime aValue) {
  WriteString(aSection, aIdent, DateToStr(aValue));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& aSection, const std::string& aIdent, TDateTime aDefault) {
  const std::string s = ReadString(aSection, aIdent, std::string());
  TDateTime v;
  return !s.empty() && TryStrToDateTime(s, v) ? v : aDefault;
}

void TCustomIniFile::WriteDateTime(const std::string& aSection, const std::string& aIdent, TDateTime aValue) {
  WriteString(aSection, aIdent, DateTimeToStr(aValue));
}

TDateTime TCustomIniFile::ReadTime(const std::string& aSection, const std::string& aIdent, TDateTime aDefault) {
  const std::string s = ReadString(aSection, aIdent, std::string());
  TDateTime v;
  return !s.empty() && TryStrToTime(s, v) ? v : aDefault;
}

void TCustomIniFile::WriteTime(const std::string& aSection, const std::string& aIdent, TDateTime aValue) {
  WriteString(aSection, aIdent, TimeToStr(aValue));
}

// ---- the file in memory ----------------------------------------------------------------

struct TMemIniFile::TData {
  // A line of a section: a value, or text kept as it stood (raw).
  struct TLine {
    bool raw = false;
    std::string name;   // the value's name, or the raw text
    std::string value;
  };
  struct TSection {
    bool header = true;  // false only for the text before the first section
    std::string name;
    std::vector<TLine> lines;
    bool erased = false;  // left in place, so that the index stays right
  };
  std::vector<TSection> sections;
  // The headed sections in force by name (ASCII lower case): a file of very
  // many sections is read, and its sections found and erased, without
  // searching them all each time.
  std::unordered_map<std::string, size_t> index;
  // The changes made through the object since it was read or last written,
  // in order: a value written (erase false) or a section erased (erase true).
  struct TChange {
    bool erase = false;
    std::string section, name, value;
  };
  std::vector<TChange> changes;

  TSection* Find(const std::string& name) {
    const auto it = index.find(LowerCase(name));
    return it == index.end() ? nullptr : &sections[it->second];
  }
  static TLine* FindValue(TSection& s, const std::string& name) {
    for (auto& l : s.lines)
      if (!l.raw && SameText(l.name, name)) return &l;
    return nullptr;
  }

  void Parse(std::string_view text) {
    if (text.substr(0, 3) == kByteOrderMark) text.remove_prefix(3);
    TSection* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      const std::string line = Trimmed(text.substr(pos, end - pos), kBlanks);
      pos = end + 1;
      if (line.empty()) continue;
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        const std::string name = Trimmed(std::string_view(line).substr(1, line.size() - 2), kBlanks);
        const auto [it, added] = index.emplace(LowerCase(name), sections.size());
        if (added) sections.push_back(TSection{true, name, {}});
        current = &sections[it->second];
        continue;
      }
      if (!current) {
        // Only before the first header, so the index stays right.
        if (sections.empty()) sections.push_back(TSection{false, std::string(), {}});
        current = &sections.front();
      }
      const size_t eq = line.find('=');
      TLine l;
      if (current->header && line.front() != ';' && eq != std::string::npos && eq > 0) {
        l.name = Trimmed(std::string_view(line).substr(0, eq), kBlanks);
        l.value = Trimmed(std::string_view(line).substr(eq + 1), kBlanks);
      } else {
        l.raw = true;
        l.name = line;
      }
      current->lines.push_back(std::move(l));
      // The text before the first section stays apart from any later one.
      if (!current->header) current = nullptr;
    }
  }

  void Write(const std::string& section, const std::string& name, const std::string& value) {
    auto* s = Find(section);
    if (!s) {
      index.emplace(LowerCase(section), sections.size());
      sections.push_back(TSection{true, section, {}});
      s = &sections.back();
    }
    if (auto* l = FindValue(*s, name))
      l->value = value;
    else
      s->lines.push_back(TLine{false, name, value});
  }

  void Erase(const std::string& section) {
    const auto it = index.find(LowerCase(section));
    if (it == index.end()) return;
    TSection& s = sections[it->second];
    s.erased = true;
    s.lines = {};
    index.erase(it);
  }

  void Apply(const std::vector<TChange>& list) {
    for (const auto& c : list) c.erase ? Erase(c.section) : Write(c.section, c.name, c.value);
  }

  std::string Text() const {
    std::string out;
    // The reader drops a mark that opens the file. Text of ours that begins
    // with one (a second mark, or one after blank lines, kept as a line of
    // its own) gets a mark before it, so that it reads back as it stood.
    if (!sections.empty() && !sections.front().header && !sections.front().lines.empty() &&
        sections.front().lines.front().name.rfind(kByteOrderMark, 0) == 0)
      out = kByteOrderMark;
    for (const auto& s : sections) {
      if (s.erased) continue;
      if (s.header) out += "[" + s.name + "]\n";
      for (const auto& l : s.lines) out += l.raw ? l.name + "\n" : l.name + "=" + l.value + "\n";
      out += "\n";
    }
    return out;
  }
};

TMemIniFile::TMemIniFile(const std::string& aFileName)
    : TCustomIniFile(aFileName), data_(std::make_unique<TData>()) {
  if (auto text = ReadWholeFile(aFileName, loadError_)) data_->Parse(*text);
}

TMemIniFile::~TMemIniFile() = default;

std::string TMemIniFile::ReadString(const std::string& aSection, const std::string& aIdent,
                                    const std::string& aDefault) {
  if (auto* s = data_->Find(aSection))
    if (auto* l = TData::FindValue(*s, aIdent)) return l->value;
  return aDefault;
}

void TMemIniFile::WriteString(const std::string& aSection, const std::string& aIdent,
                              const std::string& aValue) {
  if (HasLineBreak(aSection) || Trimmed(aSection, kBlanks) != aSection)
    throw EIniFileException(Format(kBadSection, {aSection, GetFileName()}));
  if (aIdent.empty() || HasLineBreak(aIdent) || aIdent.find('=') != std::string::npos ||
      aIdent.front() == '[' || aIdent.front() == ';' || Trimmed(aIdent, kBlanks) != aIdent)
    throw EIniFileException(Format(kBadIdent, {aIdent, aSection, GetFileName()}));
  if (HasLineBreak(aValue)) throw EIniFileException(Format(kBadValue, {aIdent, aSection, GetFileName()}));
  // The reader trims a value; one it would trim cannot be stored as it is.
  if (Trimmed(aValue, kBlanks) != aValue)
    throw EIniFileException(Format(kBadValueEnds, {aIdent, aSection, GetFileName()}));
  data_->Write(aSection, aIdent, aValue);
  data_->changes.push_back(TData::TChange{false, aSection, aIdent, aValue});
}

bool TMemIniFile::SectionExists(const std::string& aSection) { return data_->Find(aSection) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& aSection, const std::string& aIdent) {
  auto* s = data_->Find(aSection);
  return s && TData::FindValue(*s, aIdent);
}

void TMemIniFile::EraseSection(const std::string& aSection) {
  data_->Erase(aSection);
  data_->changes.push_back(TData::TChange{true, aSection, {}, {}});
}

std::string TMemIniFile::GetText() const { return data_->Text(); }

std::vector<std::string> TMemIniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& s : data_->sections)
    if (s.header && !s.erased) names.push_back(s.name);
  return names;
}

void TMemIniFile::UpdateFile() {
  // A file that could not be read is never replaced by what little we hold.
  if (!loadError_.empty()) throw EFOpenError(loadError_);
  namespace fs = std::filesystem;
  const std::string& name = GetFileName();
  // This object's changes go over what the file holds now, so changes saved
  // meanwhile through another object on the same file are kept. A file that
  // has become unreadable is left alone.
  std::string readError;
  const auto current = ReadWholeFile(name, readError);
  if (!current) throw EFOpenError(readError);
  auto merged = std::make_unique<TData>();
  merged->Parse(*current);
  merged->Apply(data_->changes);
  auto fail = [&](const std::string& reason) {
    throw EFCreateError(Format(msg::FCreateError, {name, reason}));
  };
  // A link is kept: the file it points to is replaced.
  fs::path target(name);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::weakly_canonical(target, ec);
    if (ec) fail(ec.message());
  }
  ec.clear();
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) fail(ec.message());
  }

  // A file its owner made read-only keeps its settings.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) fail(SysErrorMessage(errno));

  const std::string text = merged->Text();
  // A file that could not be read back would lose every setting in it.
  if (text.size() > kMaxFileSize) fail("It would be larger than " + std::to_string(kMaxFileSize) + " bytes.");
  RemoveLeftoverTempFiles(folder, target.filename().string());
  // The temporary file is locked from its making until it is renamed, so
  // that another save, tidying up, takes it for one in progress. One that
  // such a save removed before the lock was taken is given up for a new one.
  std::unique_ptr<TTempFileStream> temp;
  std::string tempName;
  try {
    for (int attempt = 0; !temp; ++attempt) {
      temp = std::make_unique<TTempFileStream>(folder.string(), "." + target.filename().string() + ".", ".tmp");
      tempName = temp->GetFileName();
      const bool lost = (!TryLock(temp->GetHandle()) && errno == EWOULDBLOCK) || !StillNames(temp->GetHandle(), tempName);
      if (!lost) break;
      temp.reset();
      tempName.clear();
      if (attempt == 10) fail(SysErrorMessage(EWOULDBLOCK));
    }
    const int fd = temp->GetHandle();
    struct stat old;
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) fail(SysErrorMessage(errno));
  } catch (...) {
    if (!tempName.empty()) DeleteFile(tempName);
    throw;
  }
  if (::rename(tempName.c_str(), target.c_str()) != 0) {
    const int err = errno;
    DeleteFile(tempName);
    fail(SysErrorMessage(err));
  }
  temp.reset();
  data_ = std::move(merged);
  // Make the rename itself durable; a folder that cannot be synced changes nothing.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// ---- a key of the keyed store --------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const std::string& aKey, const std::string& aStoreFile)
    : TCustomIniFile(aKey), storeFile_(aStoreFile) {}

std::string TRegistryIniFile::Path(const std::string& aSection) const {
  if (aSection.empty()) return GetFileName();
  if (GetFileName().empty()) return aSection;
  return GetFileName() + "\\" + aSection;
}

std::string TRegistryIniFile::ReadString(const std::string& aSection, const std::string& aIdent,
                                         const std::string& aDefault) {
  TMemIniFile store(storeFile_);
  return store.ReadString(Path(aSection), aIdent, aDefault);
}

void TRegistryIniFile::WriteString(const std::string& aSection, const std::string& aIdent,
                                   const std::string& aValue) {
  TMemIniFile store(storeFile_);
  store.WriteString(Path(aSection), aIdent, aValue);
  store.UpdateFile();
}

bool TRegistryIniFile::SectionExists(const std::string& aSection) {
  TMemIniFile store(storeFile_);
  return store.SectionExists(Path(aSection));
}

bool TRegistryIniFile::ValueExists(const std::string& aSection, const std::string& aIdent) {
  TMemIniFile store(storeFile_);
  return store.ValueExists(Path(aSection), aIdent);
}

void TRegistryIniFile::EraseSection(const std::string& aSection) {
  TMemIniFile store(storeFile_);
  const std::string path = Path(aSection);
  bool changed = false;
  for (const auto& name : store.SectionNames()) {
    if (SameText(name, path) ||
        (name.size() > path.size() && name[path.size()] == '\\' && SameText(name.substr(0, path.size()), path))) {
      store.EraseSection(name);
      changed = true;
    }
  }
  if (changed) store.UpdateFile();
}
