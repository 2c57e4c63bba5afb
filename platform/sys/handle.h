#pragma once
// Kernel-object handles as the programs hold them: an opaque value naming an event, thread,
// process or mutex in one table. A closed or unknown handle is harmless: waits on it fail,
// closing it again returns FALSE. Values are never reused within a process.
#include <cstdint>
#include <memory>

#include "platform/base/types.h"

using HANDLE = void*;
using LPVOID = void*;
using LPDWORD = DWORD*;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using LPTSTR = wchar_t*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// The calling thread's last error.
DWORD GetLastError();
void SetLastError(DWORD code);

// Drops this reference to the object; the object goes when nothing uses it any more.
BOOL CloseHandle(HANDLE h);

namespace ksys {

// A waitable object. The signal state is read and changed only under the wait lock
// (WaitLock()); whoever makes an object signalled calls SignalChangedLocked so that its waiters
// look again.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool IsSignaledLocked() = 0;
  // A wait was satisfied by this object (an auto-reset event resets here).
  virtual void ConsumeLocked() {}
  // The state changes without anyone calling SignalChangedLocked (a child process ending):
  // waiters look again every few milliseconds.
  virtual bool NeedsPolling() const { return false; }
};

// Enters an object in the handle table and returns its new handle.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle; null for a closed or unknown one.
std::shared_ptr<KernelObject> LookupHandle(HANDLE h);

}  // namespace ksys
