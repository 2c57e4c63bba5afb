/*
 * Fixes the program folder at start-up and answers questions about files on disk through kfs.
 */
#include "console/config/AppPath.h"

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

bool InitAppPath() {
  wchar_t buf[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  if (n == 0 || n >= static_cast<DWORD>(MAX_PATH)) {
    g_szAppPath[0] = L'\0';
    return false;
  }
  // The bound is inclusive so that the terminator at buf[n] is copied too; n is below MAX_PATH
  // here.
  for (DWORD i = 0; i <= n; ++i) g_szAppPath[i] = buf[i];
  return true;
}

CString DiskPath(const CString& path) {
  return CString(kbase::Utf8ToWide(kfs::Resolve(std::wstring_view(path.GetString()))).c_str());
}

bool IsUnreadableFile(const CString& path) {
  const std::wstring_view p(path.GetString());
  return kfs::Exists(p) && !kfs::ReadAll(p);
}
