#include "console/config/AppPath.h"

#include "platform/fs/fs.h"

bool InitAppPath() {
  wchar_t buf[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  if (n == 0 || n >= static_cast<DWORD>(MAX_PATH)) {
    g_szAppPath[0] = L'\0';
    return false;
  }
  for (DWORD i = 0; i <= n; ++i) g_szAppPath[i] = buf[i];
  return true;
}
