#pragma once
// Permission bits in force for the superuser too, so that a test of a file
// or folder the process may not write runs as an ordinary user would, also
// when the tests run as root (as CI runs them). Two ways:
//
// - TPermissionBitsBite: the calling thread loses the capabilities that let
//   root pass the bits while the object lives. Enough for code that tries
//   the write or asks with the effective rights; a check with access(),
//   which answers for root by its permitted rights, still says yes.
//
//     TPermissionBitsBite bits;
//     ASSERT_TRUE(bits.Ok()) << std::strerror(errno);
//
// - RunAsUnprivileged: the act runs in a child process that, under root,
//   becomes an unprivileged user first.
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Lowers the capabilities that let root write where permission bits forbid
// it, for the calling thread, while the object lives.
class TPermissionBitsBite {
 public:
  TPermissionBitsBite() {
    ok_ = ::syscall(SYS_capget, &header_, saved_) == 0;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) lowered[0].effective &= ~(1u << cap);
    ok_ = ok_ && ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~TPermissionBitsBite() { ::syscall(SYS_capset, &header_, saved_); }
  TPermissionBitsBite(const TPermissionBitsBite&) = delete;
  TPermissionBitsBite& operator=(const TPermissionBitsBite&) = delete;
  bool Ok() const { return ok_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool ok_ = false;
};

// Runs aAct in a child process and answers its answer (0 to 125), or -1 when
// the child could not be started or could not give up its rights. Under
// root the child first becomes the user "nobody" (its number 65534 where the
// system names no such user: root may take any user number), who is given
// aPaths, as the test's own files and folders belong to an ordinary user
// running it.
inline int RunAsUnprivileged(const std::vector<std::string>& aPaths, const std::function<int()>& aAct) {
  const bool root = ::geteuid() == 0;
  const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  if (root)
    for (const std::string& path : aPaths)
      if (::chown(path.c_str(), uid, gid) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0))
      ::_exit(126);
    int answer = 125;
    try {
      answer = aAct();
    } catch (...) {
    }
    ::_exit(answer);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 126) return -1;
  return WEXITSTATUS(status);
}
