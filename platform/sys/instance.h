#pragma once
// Single-instance locks in the per-user runtime folder: KELDRA_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/keldra, else /tmp/keldra-<uid>; created with mode 0700. A lock is an flock on
// a file named after the instance name there, so it goes with the process that held it.
#include <string>
#include <string_view>

#include "platform/sys/handle.h"

namespace ksys {

// Where the runtime folder is, without creating it.
std::string RuntimeDirPath();
// The runtime folder, created if missing; empty (and a warning logged) when it cannot be made or
// is not a folder of this user's.
std::string RuntimeDir();
// The lock file's name for an instance name: letters, digits, '-' and '_' kept, every other
// byte of the UTF-8 name written %XX (so distinct names never share a file), ".lock" added.
std::string InstanceFileName(std::wstring_view name);

class InstanceLock {
 public:
  explicit InstanceLock(std::wstring_view name);
  ~InstanceLock();  // releases
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock unless anyone holds it (another process, or another object of this process).
  bool TryAcquire();
  bool Held() const { return fd_ >= 0; }
  void Release();
  // After a failed TryAcquire: true when someone else holds the lock (false: the file could not
  // be opened at all).
  bool HeldElsewhere() const { return heldElsewhere_; }

 private:
  std::wstring name_;
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

}  // namespace ksys

// A named mutex is an instance lock: the first creator holds it; a later one gets a handle too,
// with GetLastError() == ERROR_ALREADY_EXISTS. Closing the holder's handle frees the name.
// An unnamed mutex is always free. NULL (ERROR_ACCESS_DENIED) when the runtime folder is unusable.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCWSTR name);
// Ownership of the name lasts until the handle is closed, so this only answers TRUE.
BOOL ReleaseMutex(HANDLE mutex);
