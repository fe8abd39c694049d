#pragma once
// The "a file is already there" axis: a user's own files placed at every path
// a feature writes or deletes, and the check that the feature, whether it
// succeeded, failed or was cancelled, left each of them as it was.
//
//   TPresentFiles users;
//   users.Place(folder + "/Quote.pdf");
//   ... the feature runs ...
//   EXPECT_EQ(users.Damaged(), std::vector<std::string>{});
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TPresentFiles {
 public:
  // Writes a user's file at aPath (making its folder when missing). Its bytes
  // name the path and hold every byte value once, so a rewrite of any kind
  // shows.
  void Place(const std::string& aPath) {
    std::filesystem::create_directories(std::filesystem::path(aPath).parent_path());
    std::string bytes = "A user's own file, " + aPath + "\n";
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    std::ofstream(aPath, std::ios::binary | std::ios::trunc) << bytes;
    files_.push_back({aPath, bytes});
  }

  // "<path>: gone", "<path>: not a plain file" or "<path>: changed" for each
  // placed file that is not as it was; empty when every one is.
  std::vector<std::string> Damaged() const {
    std::vector<std::string> damaged;
    for (const auto& [path, bytes] : files_) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) {
        damaged.push_back(path + ": gone");
      } else if (!S_ISREG(st.st_mode)) {
        damaged.push_back(path + ": not a plain file");
      } else {
        std::ifstream in(path, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) != bytes)
          damaged.push_back(path + ": changed");
      }
    }
    return damaged;
  }

 private:
  struct TFile {
    std::string path;
    std::string bytes;
  };
  std::vector<TFile> files_;
};

// The axis as a parameterised fixture over a feature's own fixture TBase:
// each case places a user's files wherever the feature may write or delete
// (presentFiles.Place) and varies what TParam names (where the files are,
// how the feature ends); every case ends checking that each placed file is
// as it was.
template <class TBase, class TParam>
class TPresentFilesTest : public TBase, public ::testing::WithParamInterface<TParam> {
 protected:
  void TearDown() override {
    EXPECT_EQ(presentFiles.Damaged(), std::vector<std::string>{}) << "a user's file that was there before";
    TBase::TearDown();
  }
  TPresentFiles presentFiles;
};
