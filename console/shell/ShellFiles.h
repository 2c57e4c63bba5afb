#pragma once
// Copying and deleting files for the console's dialogs through one shell file operation each.
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/ui/wnd.h"

// Copies source i to destination i for every source, silently, creating missing folders without
// asking and asking before a file is replaced. The parent window (may be null) is disabled for
// the copy. FALSE when there are fewer destinations than sources (nothing runs), nothing to
// copy, or the copy failed (the shell showed its error).
BOOL ShellCopyFiles(CWnd* pParent, CStringArray& arSource, CStringArray& arDest);
// Deletes one file or folder for good, without a question; the parent stays enabled.
BOOL ShellDeleteFile(CString strPath, CWnd* pParent);
