#include "platform/ui/internal.h"
int MessageBox(HWND, const wchar_t*, const wchar_t*, UINT) { return IDOK; }
