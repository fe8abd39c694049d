// The user's folders, temporary files and folders, further names for a file
// and exclusive file locks.
#include "platform/io/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "tests/PermissionBits.h"
#include "tests/TestSupport.h"

namespace {

// A fresh folder for each test, removed afterwards; the environment
// variables the folders depend on are put back as they were.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "files-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    for (const char* name : {"TMPDIR", "HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::filesystem::remove_all(folder);
  }
  static void SetEnv(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

  std::string folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- folders -----------------------------------------------------------------------

TEST_F(FilesTest, TempFolderIsAnExistingAbsoluteTmpDirElseTmp) {
  struct Case {
    std::optional<std::string> TmpDir;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {folder, folder + "/"},
      {folder + "/", folder + "/"},
      {folder + "/missing", "/tmp/"},
      {"relative/dir", "/tmp/"},
      {"", "/tmp/"},
      {std::nullopt, "/tmp/"},
  };
  for (const Case& c : cases) {
    SetEnv("TMPDIR", c.TmpDir ? c.TmpDir->c_str() : nullptr);
    EXPECT_EQ(GetTempFolder(), c.Expected) << c.TmpDir.value_or("<unset>");
  }
}

TEST_F(FilesTest, ConfigFolderIsXdgConfigHomeElseDotConfigInTheHomeFolder) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const std::string database = entry->pw_dir;
  struct Case {
    const char* Xdg;
    const char* Home;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"/some/config", "/some/home", "/some/config/"},
      {"/some/config/", nullptr, "/some/config/"},
      {"relative", "/some/home", "/some/home/.config/"},
      {nullptr, "/some/home/", "/some/home/.config/"},
      {"", "/", "/.config/"},
      // Without an absolute HOME the user database names the home folder.
      {nullptr, nullptr, database + (database.back() == '/' ? "" : "/") + ".config/"},
      {nullptr, "relative/home", database + (database.back() == '/' ? "" : "/") + ".config/"},
  };
  for (const Case& c : cases) {
    SetEnv("XDG_CONFIG_HOME", c.Xdg);
    SetEnv("HOME", c.Home);
    EXPECT_EQ(GetConfigFolder(), c.Expected)
        << (c.Xdg ? c.Xdg : "<unset>") << " " << (c.Home ? c.Home : "<unset>");
  }
  SetEnv("HOME", nullptr);
  EXPECT_EQ(GetHomeFolder(), database);
}

// ---- temporary files ----------------------------------------------------------------

TEST_F(FilesTest, TempFilesAreNewPrivateAndNeverReused) {
  // Two thousand names among 65535 collide with earlier ones many times
  // over; every file is still new (an existing one would lose its text).
  std::set<std::string> names;
  std::vector<std::string> files;
  for (int i = 0; i < 2000; ++i) {
    TTempFileStream file(folder, "cch", ".tmp");
    const std::string& name = file.GetFileName();
    ASSERT_TRUE(names.insert(name).second) << name;
    const std::string base = std::filesystem::path(name).filename();
    ASSERT_EQ(base.size(), 3u + 4u + 4u) << base;
    ASSERT_EQ(base.substr(0, 3), "cch");
    ASSERT_EQ(base.substr(7), ".tmp");
    ASSERT_EQ(std::filesystem::path(name).parent_path(), folder);
    struct stat opened {}, named {};
    ASSERT_EQ(::fstat(file.GetHandle(), &opened), 0);
    ASSERT_EQ(::lstat(name.c_str(), &named), 0);
    ASSERT_EQ(opened.st_ino, named.st_ino) << name;  // the stream is the new file itself
    ASSERT_TRUE(S_ISREG(named.st_mode));
    ASSERT_EQ(named.st_size, 0);
    ASSERT_EQ(named.st_mode & 0777, 0600u);
    ASSERT_EQ(::fcntl(file.GetHandle(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    const std::string text = std::to_string(i);
    file.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
    files.push_back(name);
  }
  for (size_t i = 0; i < files.size(); ++i) ASSERT_EQ(ReadFile(files[i]), std::to_string(i)) << files[i];
}

TEST_F(FilesTest, TempFilesGoToTmpDirAndStayInTheirFolder) {
  setenv("TMPDIR", folder.c_str(), 1);
  const TTempFileStream inTmpDir("", "arc", ".tmp");
  EXPECT_EQ(std::filesystem::path(inTmpDir.GetFileName()).parent_path(), folder);

  const TTempFileStream escaping(folder, "../x", "/../y");
  EXPECT_EQ(std::filesystem::path(escaping.GetFileName()).parent_path(), folder);

  const std::string missing = folder + "/missing";
  const std::string message = MessageOf<EFCreateError>([&] { TTempFileStream file(missing, "cch", ".tmp"); });
  EXPECT_EQ(message.rfind("Cannot create file \"" + missing + "/cch", 0), 0u) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

// A folder is new, private, where it was asked for (a relative folder from
// the current one) and never one that was there; one that cannot be made is
// named with the reason.
TEST_F(FilesTest, TempFoldersAreNewPrivateAndWhereAsked) {
  setenv("TMPDIR", folder.c_str(), 1);
  std::set<std::string> made;
  for (int i = 0; i < 50; ++i) {
    const std::string path = CreateTempFolder("", ".mail-");
    ASSERT_TRUE(made.insert(path).second) << path;
    ASSERT_EQ(path.back(), '/');
    const std::filesystem::path p(path.substr(0, path.size() - 1));
    ASSERT_EQ(p.parent_path(), folder);
    ASSERT_EQ(p.filename().string().rfind(".mail-", 0), 0u);
    ASSERT_EQ(p.filename().string().size(), 6u + 6u);
    struct stat st {};
    ASSERT_EQ(::lstat(p.c_str(), &st), 0);
    ASSERT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(std::filesystem::is_empty(p));
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directory(folder + "/sub");
  std::filesystem::current_path(folder);
  const std::string relative = CreateTempFolder("sub", "../x");
  std::filesystem::current_path(before);
  EXPECT_EQ(std::filesystem::path(relative.substr(0, relative.size() - 1)).parent_path(), folder + "/sub");

  const std::string missing = folder + "/missing";
  const std::string message = MessageOf<EFCreateError>([&] { CreateTempFolder(missing, "m-"); });
  EXPECT_EQ(message, "Cannot create folder \"" + missing + "/m-XXXXXX\". No such file or directory");
}

// A folder goes with everything in it, but a link in it takes nothing along
// that it names.
TEST_F(FilesTest, RemovingAFolderTreeNeverFollowsItsLinks) {
  const std::string outside = folder + "/outside";
  std::filesystem::create_directory(outside);
  std::ofstream(outside + "/keep.txt") << "kept";
  const std::string tree = CreateTempFolder(folder, "t-");
  std::filesystem::create_directories(tree + "a/b");
  std::ofstream(tree + "a/b/f.txt") << "gone";
  std::filesystem::create_directory_symlink(outside, tree + "a/to-outside");
  std::filesystem::create_symlink(outside + "/keep.txt", tree + "keep-link");
  EXPECT_TRUE(RemoveFolderTree(tree));
  EXPECT_FALSE(std::filesystem::exists(tree));
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "kept");
  EXPECT_TRUE(RemoveFolderTree(tree));  // already gone
}

// ---- commit ----------------------------------------------------------------------------

// Puts "new" at aTarget as a writer commits it: through a temporary file
// (CommitTempFile), or by moving a finished file from beside it
// (MoveFileOver). The temporary file never outlives the call; a moved file
// stays where it was when the move is refused, and is removed here then.
void CommitText(const std::string& folder, const std::string& aTarget, bool aMove) {
  if (aMove) {
    const std::string finished = folder + "/.finished";
    std::ofstream(finished) << "new";
    try {
      MoveFileOver(finished, aTarget);
    } catch (...) {
      EXPECT_EQ(ReadFile(finished), "new");
      std::filesystem::remove(finished);
      throw;
    }
    EXPECT_FALSE(std::filesystem::exists(finished));
    return;
  }
  TTempFileStream temp(folder, ".t", ".tmp");
  temp.WriteBuffer("new", 3);
  const std::string tempName = temp.GetFileName();
  try {
    CommitTempFile(temp, aTarget);
  } catch (...) {
    EXPECT_FALSE(std::filesystem::exists(tempName));
    throw;
  }
  EXPECT_FALSE(std::filesystem::exists(tempName));
}

TEST_F(FilesTest, CommitReplacesTheTargetKeepingItsModeOrRefusesLeavingItAsItWas) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "moving a finished file over" : "committing a temporary file");
    const std::string here = folder + (move ? "/move" : "/commit");
    std::filesystem::create_directory(here);
    const mode_t savedMask = ::umask(027);
    const std::string fresh = here + "/fresh.txt";
    CommitText(here, fresh, move);
    ::umask(savedMask);
    EXPECT_EQ(ReadFile(fresh), "new");
    EXPECT_EQ(std::filesystem::status(fresh).permissions(), std::filesystem::perms(0640));

    const std::string existing = here + "/existing.txt";
    std::ofstream(existing) << "old";
    std::filesystem::permissions(existing, std::filesystem::perms(0604));
    CommitText(here, existing, move);
    EXPECT_EQ(ReadFile(existing), "new");
    EXPECT_EQ(std::filesystem::status(existing).permissions(), std::filesystem::perms(0604));

    const std::string directory = here + "/dir";
    std::filesystem::create_directory(directory);
    const std::string message = MessageOf<EFCreateError>([&] { CommitText(here, directory, move); });
    EXPECT_EQ(message.rfind("Cannot create file \"" + directory + "\". ", 0), 0u) << message;
    EXPECT_TRUE(std::filesystem::is_directory(directory));

    // A file the process may not write is not replaced either (as a user
    // the bits forbid, when the tests run as root).
    const std::string readOnly = here + "/read-only.txt";
    std::ofstream(readOnly) << "kept";
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    {
      TPermissionBitsBite bits;
      ASSERT_TRUE(bits.Ok()) << std::strerror(errno);
      EXPECT_EQ(MessageOf<EFCreateError>([&] { CommitText(here, readOnly, move); }),
                "Cannot create file \"" + readOnly + "\". Permission denied");
    }
    EXPECT_EQ(ReadFile(readOnly), "kept");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(here)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dir", "existing.txt", "fresh.txt", "read-only.txt"}));
  }
}

// ---- locks ---------------------------------------------------------------------------

TEST_F(FilesTest, AnExclusiveLockShutsOutOtherOpensUntilClosed) {
  auto first = std::make_unique<TTempFileStream>(folder, "lck", ".tmp");
  const std::string name = first->GetFileName();
  LockFileExclusive(*first, name);
  LockFileExclusive(*first, name);  // the same open again

  // Another open of the same file, as another process would have.
  const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  THandleStream second(fd);
  EXPECT_EQ(MessageOf<EInOutError>([&] { LockFileExclusive(second, name); }),
            "Cannot lock file \"" + name + "\". " + msg::FileSharingViolation);

  first.reset();  // closing the first open releases its lock
  EXPECT_NO_THROW(LockFileExclusive(second, name));
  ::close(fd);

  THandleStream closed(-1);
  EXPECT_EQ(MessageOf<EInOutError>([&] { LockFileExclusive(closed, "x"); }),
            "Cannot lock file \"x\". Bad file descriptor");
}

TEST_F(FilesTest, DeleteFileAnswersWhetherTheFileWent) {
  std::string name;
  {
    const TTempFileStream file(folder, "del", ".tmp");
    name = file.GetFileName();
  }
  EXPECT_TRUE(DeleteFile(name));
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_FALSE(DeleteFile(name));
}

}  // namespace
