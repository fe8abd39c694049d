#include "platform/io/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

constexpr const char* kFolderCreateError = "Cannot create folder \"%s\". %s";

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

bool IsFolder(const char* path) {
  struct stat st {};
  return IsAbsolute(path) && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The home folder in the user database; empty when there is no entry.
std::string HomeFromUserDatabase() {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 4096);
  for (;;) {
    passwd entry {};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || !found || !IsAbsolute(found->pw_dir)) return {};
    return found->pw_dir;
  }
}

// A starting point for the names that differs between calls and processes.
unsigned NameSeed() {
  static std::atomic<unsigned> counter{0};
  unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  (counter.fetch_add(1) * 0x9E3779B9u) ^ static_cast<unsigned>(::getpid());
  try {
    std::random_device device;
    seed ^= device();
  } catch (const std::exception&) {
    // No entropy source: the clock, the counter and the process id remain.
  }
  return seed;
}

std::string Sanitized(std::string part) {
  std::replace(part.begin(), part.end(), '/', '_');
  std::replace(part.begin(), part.end(), '\0', '_');
  return part;
}

}  // namespace

std::string SysErrorMessage(int err) { return std::generic_category().message(err); }

// ---- folders -----------------------------------------------------------------------

std::string GetTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return WithSlash(IsFolder(tmp) ? std::string(tmp) : std::string("/tmp"));
}

std::string GetHomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return home;
  std::string fromDatabase = HomeFromUserDatabase();
  if (fromDatabase.empty()) throw EOSError(msg::NoHomeFolder);
  return fromDatabase;
}

std::string GetConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (IsAbsolute(config)) return WithSlash(config);
  return WithSlash(GetHomeFolder()) + ".config/";
}

// ---- temporary files ----------------------------------------------------------------

TTempFileStream::TTempFileStream(const std::string& aFolder, const std::string& aPrefix,
                                 const std::string& aExtension)
    : THandleStream(-1) {
  const std::string folder = aFolder.empty() ? GetTempFolder() : WithSlash(aFolder);
  const std::string prefix = Sanitized(aPrefix);
  const std::string extension = Sanitized(aExtension);
  const unsigned seed = NameSeed();
  // Every four-digit name once, from a random start; a taken one is skipped.
  for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
    const unsigned unique = (seed + attempt) & 0xFFFF;
    if (unique == 0) continue;
    const std::string name = folder + prefix + IntToHex(unique, 4) + extension;
    int fd;
    do {
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      handle_ = fd;
      fileName_ = name;
      return;
    }
    if (errno != EEXIST) {
      const std::string reason = SysErrorMessage(errno);
      throw EFCreateError(Format(msg::FCreateError, {name, reason}), reason);
    }
  }
  throw EFCreateError(Format(msg::FCreateError, {folder + prefix + "????" + extension, msg::NoUniqueTempFileName}),
                      msg::NoUniqueTempFileName);
}

TTempFileStream::~TTempFileStream() { Close(); }

void TTempFileStream::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

namespace {

// The permission bits a file created now gets: 0666 less the process's file
// mode mask. The mask is read from /proc, never set, so other threads that
// create files meanwhile are not disturbed; 022 when it cannot be read.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

}  // namespace

namespace {

// Readies the file open as aFd to take aTarget's place: refused (EACCES and
// the like) when aTarget exists and this process may not write it, as a
// write in place would be; the folder's permission to rename is not enough.
// The file takes aTarget's permission bits (else those of a new file) and
// is flushed to disk. Answers 0 or the system's error.
int ReadyToReplace(int aFd, const std::string& aTarget) {
  if (aFd < 0) return EBADF;
  struct stat old;
  const bool exists = ::stat(aTarget.c_str(), &old) == 0;
  if (exists && ::faccessat(AT_FDCWD, aTarget.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(aFd, mode) != 0 || ::fsync(aFd) != 0) return errno;
  return 0;
}

// Renames aFrom over aTarget and makes the rename durable (a folder that
// cannot be synced leaves the rename in place all the same). Answers 0 or
// the system's error.
int RenameDurably(const std::string& aFrom, const std::string& aTarget) {
  if (::rename(aFrom.c_str(), aTarget.c_str()) != 0) return errno;
  std::string folder = aTarget.substr(0, aTarget.find_last_of('/') + 1);
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

[[noreturn]] void RaiseCannotCreate(const std::string& aTarget, int aError) {
  const std::string reason = SysErrorMessage(aError);
  throw EFCreateError(Format(msg::FCreateError, {aTarget, reason}), reason);
}

}  // namespace

void CommitTempFile(TTempFileStream& aTemp, const std::string& aTarget) {
  const std::string tempName = aTemp.GetFileName();
  int err = ReadyToReplace(aTemp.GetHandle(), aTarget);
  aTemp.Close();
  if (err == 0) err = RenameDurably(tempName, aTarget);
  if (err == 0) return;
  DeleteFile(tempName);
  RaiseCannotCreate(aTarget, err);
}

void MoveFileOver(const std::string& aFile, const std::string& aTarget) {
  const int fd = ::open(aFile.c_str(), O_RDONLY | O_CLOEXEC);
  int err = fd < 0 ? errno : ReadyToReplace(fd, aTarget);
  if (fd >= 0) ::close(fd);
  if (err == 0) err = RenameDurably(aFile, aTarget);
  if (err != 0) RaiseCannotCreate(aTarget, err);
}

std::string CreateTempFolder(const std::string& aFolder, const std::string& aPrefix) {
  std::string folder = aFolder.empty() ? GetTempFolder() : WithSlash(aFolder);
  if (!IsAbsolute(folder.c_str())) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
      const std::string reason = SysErrorMessage(error.value());
      throw EFCreateError(Format(kFolderCreateError, {folder + aPrefix, reason}), reason);
    }
    folder = WithSlash(current.string()) + folder;
  }
  const std::string pattern = folder + Sanitized(aPrefix) + "XXXXXX";
  std::string name = pattern;
  if (!::mkdtemp(name.data())) {
    const std::string reason = SysErrorMessage(errno);
    throw EFCreateError(Format(kFolderCreateError, {pattern, reason}), reason);
  }
  return WithSlash(name);
}

bool RemoveFolderTree(const std::string& aFolder) {
  std::error_code error;
  std::filesystem::remove_all(aFolder, error);
  return !error;
}

// ---- locks and deletion --------------------------------------------------------------

void LockFileExclusive(THandleStream& aStream, const std::string& aFileName) {
  int rc;
  do {
    rc = ::flock(aStream.GetHandle(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  const int err = errno;
  const std::string reason = err == EWOULDBLOCK ? std::string(msg::FileSharingViolation) : SysErrorMessage(err);
  throw EInOutError(Format(msg::FLockError, {aFileName, reason}));
}

bool DeleteFile(const std::string& aFileName) { return ::unlink(aFileName.c_str()) == 0; }
