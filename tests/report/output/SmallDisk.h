#pragma once
// Small disks for tests of full and read-only disks: a memory file system
// mounted at a folder of the test's, in a private user and mount namespace,
// so that a mount goes with the test's process however the test ends.
//
// A test that mounts starts so; outside the namespace it runs itself again
// inside one (or is skipped where the system allows none), inside it goes on
// with the folder its disks are mounted in:
//
//   const char* disks = PrivateMountFolder();
//   if (!disks) {
//     std::string why;
//     if (!RunTestWithPrivateMounts(why)) GTEST_SKIP() << why;
//     return;
//   }
//   TSmallDisk disk(std::string(disks) + "/1");
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/report/output/FileDeviceTesting.h"

// Set in the copy of the test program that runs inside the namespace: the
// folder its disks are mounted in.
inline constexpr const char* kPrivateMountsVariable = "FOLIAN_FILE_ERROR_DISKS";

// The folder to mount disks in, inside the namespace; nullptr outside.
inline const char* PrivateMountFolder() { return ::getenv(kPrivateMountsVariable); }

// Runs the current test again inside a private user and mount namespace,
// with PrivateMountFolder() set there, and checks that it passed; false
// (with the reason in aWhy) when the system does not allow mounting there.
inline bool RunTestWithPrivateMounts(std::string& aWhy) {
  namespace fs = std::filesystem;
  TTempFolder disks;
  std::string out;
  // Error output joins the output, to be shown.
  const std::string probe = "{ unshare -rm mount -t tmpfs -o size=16k tmpfs '" + disks.path + "' 2>&1; }";
  if (RunCommand(probe, out) != 0) {
    aWhy = "no tmpfs can be mounted in a private namespace here (" + out + ")";
    return false;
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = "{ env -u GTEST_OUTPUT " + std::string(kPrivateMountsVariable) + "='" + disks.path +
                              "' unshare -rm '" + self + "' --gtest_filter='" + test->test_suite_name() + "." +
                              test->name() + "' 2>&1; }";
  const int status = RunCommand(command, out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  return true;
}

// A memory disk of aBytes mounted at aFolder (made when missing) for the
// object's life. Only inside the namespace (PrivateMountFolder).
class TSmallDisk {
 public:
  explicit TSmallDisk(const std::string& aFolder, size_t aBytes = 64 * 1024) : path(aFolder) {
    std::filesystem::create_directories(path);
    const std::string options = "size=" + std::to_string(aBytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    EXPECT_TRUE(mounted_) << path << ": " << std::strerror(errno);
  }
  ~TSmallDisk() {
    if (mounted_) ::umount2(path.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Whatever room is left goes to one file, "filler": the disk is full.
  void Fill() const {
    FILE* filler = std::fopen((path + "/filler").c_str(), "ab");
    ASSERT_NE(filler, nullptr) << std::strerror(errno);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {}
    // What the last block left unwritten fills the rest, byte by byte.
    std::fflush(filler);
    while (std::fputc('f', filler) != EOF && std::fflush(filler) == 0) {}
    std::fclose(filler);
  }

  std::string path;

 private:
  bool mounted_ = false;
};
