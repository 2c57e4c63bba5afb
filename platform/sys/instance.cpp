/*
 * Turns a name into an flock on a file in the runtime folder and wraps that lock as a waitable
 * mutex handle. CreateMutexW tries the lock once and registers the object even when another holder
 * has it; a later wait on that handle retries through IsSignaledLocked, which takes the lock as a
 * side effect. The lock lives as long as its descriptor, so destroying the object frees the name.
 */
#include "platform/sys/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/base/codepage.h"
#include "platform/sys/diag.h"
#include "platform/sys/filename.h"
#include "platform/sys/sync.h"

namespace ksys {

namespace {

// Makes every missing folder above path (for a runtime folder given by the environment).
void MakeParents(const std::string& path) {
  // Starts at 1 to skip the root slash: "/a/b/c" makes "/a" and "/a/b", leaving the last folder to
  // the caller. Failures show up in the caller's second mkdir.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

bool MakeOwnFolder(const std::string& path, bool shared) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    if (errno != ENOENT || shared) return false;
    MakeParents(path);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // lstat refuses a symlink planted under the shared name; a folder chosen by the environment may
  // be a symlink.
  int rc = shared ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
  if (rc != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 0077) != 0 && shared) ::chmod(path.c_str(), 0700);
  return true;
}

}  // namespace

std::string RuntimeDirPath() {
  const char* own = std::getenv("KELDRA_RUNTIME_DIR");
  if (own && *own) return own;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) return std::string(xdg) + "/keldra";
  return "/tmp/keldra-" + std::to_string(::getuid());
}

std::string RuntimeDir() {
  std::string path = RuntimeDirPath();
  // In the shared /tmp the name is predictable: the folder must be a real folder of this user's.
  const bool shared = !(std::getenv("KELDRA_RUNTIME_DIR") && *std::getenv("KELDRA_RUNTIME_DIR")) &&
                      !(std::getenv("XDG_RUNTIME_DIR") && *std::getenv("XDG_RUNTIME_DIR"));
  if (MakeOwnFolder(path, shared)) return path;
  LogLine(LogLevel::Warning, "runtime folder " + path + " cannot be made or is not this user's own folder");
  return {};
}

std::string InstanceFileName(std::wstring_view name) {
  // A longer result is cut to 178 + "~" + 16 digits = 195, plus 5 for the suffix.
  return detail::FileSafeName("", name, 200, 178) + ".lock";  // 200 at the most with ".lock"
}

InstanceLock::InstanceLock(std::wstring_view name) : name_(name) {}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::TryAcquire() {
  // An flock belongs to the open file, so opening it again here would conflict with our own lock.
  if (fd_ >= 0) return true;
  heldElsewhere_ = false;
  std::string dir = RuntimeDir();
  if (dir.empty()) return false;
  std::string path = dir + "/" + InstanceFileName(name_);
  // Without O_CLOEXEC a started program would inherit the descriptor and keep the lock after we
  // close ours.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    LogLine(LogLevel::Warning, "instance lock " + path + " cannot be opened");
    return false;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Read before close, which may change errno.
    heldElsewhere_ = errno == EWOULDBLOCK;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor frees the lock
  fd_ = -1;
}

namespace {

class MutexObject : public KernelObject {
 public:
  explicit MutexObject(std::unique_ptr<InstanceLock> lock) : lock_(std::move(lock)) {}
  // Free when unnamed, or when this handle holds (or can now take) the name.
  bool IsSignaledLocked() override { return !lock_ || lock_->Held() || lock_->TryAcquire(); }
  // Another process dropping its flock signals nobody here, so waiters must retry until the lock
  // is held.
  bool NeedsPolling() const override { return lock_ && !lock_->Held(); }

 private:
  std::unique_ptr<InstanceLock> lock_;
};

}  // namespace

}  // namespace ksys

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return ksys::RegisterHandle(std::make_shared<ksys::MutexObject>(nullptr));
  }
  auto lock = std::make_unique<ksys::InstanceLock>(name);
  DWORD error = ERROR_SUCCESS;
  if (!lock->TryAcquire()) {
    if (!lock->HeldElsewhere()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    error = ERROR_ALREADY_EXISTS;
  }
  HANDLE h = ksys::RegisterHandle(std::make_shared<ksys::MutexObject>(std::move(lock)));
  // Set on success too, so that a stale code is not taken for ERROR_ALREADY_EXISTS.
  SetLastError(error);
  return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
  if (!ksys::LookupHandle(mutex)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
