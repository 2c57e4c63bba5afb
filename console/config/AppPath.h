#pragma once
// The program folder: the current folder taken at start-up, the base of every file path.
#include "platform/base/CString.h"
#include "platform/base/types.h"

extern wchar_t g_szAppPath[MAX_PATH];

// Fills g_szAppPath from the current folder. False (and g_szAppPath left empty) when the
// current folder cannot be read or does not fit in MAX_PATH - 1 characters.
bool InitAppPath();

// A file of the installation as it lies on disk (found without regard to case, '/' between the
// folders), to name it in the logs.
CString DiskPath(const CString& path);
// A file that exists but whose bytes cannot be read (a folder in its place, no permission).
bool IsUnreadableFile(const CString& path);
