#pragma once
// The shell's file operation: copying and deleting files and folders in one call, with the
// shell's question before replacing a file and its error report shown as the platform's message
// boxes (owned by the operation's window).
//
// Names are taken literally: no wildcard is ever expanded and nothing passes through a command
// shell. Paths may be written with '\' and are found without regard to case (platform/fs).
//  - FO_COPY copies each source (a file, or a folder with everything in it) to its destination.
//    With FOF_MULTIDESTFILES pTo holds one destination per source; otherwise it holds one, which
//    for several sources is the folder they are copied into. A destination that is an existing
//    folder receives the source under its own name; any other destination is the copy's name.
//    Missing folders on the way are created (asked first unless FOF_NOCONFIRMMKDIR or
//    FOF_NOCONFIRMATION). An existing file is replaced only after a Yes to the question (none
//    with FOF_NOCONFIRMATION); a No skips it and sets fAnyOperationsAborted. Each file is written
//    under a temporary name and renamed into place, so a failed copy leaves the old file whole.
//    Symbolic links inside a copied folder are copied as links.
//  - FO_DELETE deletes each source for good (there is no recycle bin), after one question unless
//    FOF_NOCONFIRMATION. A folder goes with everything in it; symbolic links are removed
//    themselves and never followed, so nothing outside the folder is touched.
//  - FO_MOVE and FO_RENAME are not offered (nothing uses them): they fail with kShellInvalidFiles.
// The first error stops the operation: its message box is shown and its code returned. FOF_SILENT
// (no progress window) and FOF_FILESONLY (wildcards match files only) change nothing here: no
// progress window is shown and no wildcard is matched.
#include "platform/ui/winuser.h"

constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;

using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;

// Results of SHFileOperationW besides 0 (done).
constexpr int kShellNotFound = 2;         // a source does not exist
constexpr int kShellAccessDenied = 5;     // no permission, or a read-only file system
constexpr int kShellDiskFull = 112;       // no room left
constexpr int kShellAlreadyExists = 183;  // a file and a folder of the same name are in the way
constexpr int kShellSameFile = 0x71;      // source and destination are one file
constexpr int kShellDestSubtree = 0x76;   // a folder would be copied into itself
constexpr int kShellInvalidFiles = 0x7C;  // bad lists, counts or operation
constexpr int kShellFailed = 0x402;       // any other failure of the file system

struct SHFILEOPSTRUCTW {
  HWND hwnd = nullptr;  // owner of the questions and error boxes
  UINT wFunc = 0;
  const wchar_t* pFrom = nullptr;  // paths, each ended by a zero character, the list by another
  const wchar_t* pTo = nullptr;    // the same; unused by FO_DELETE
  FILEOP_FLAGS fFlags = 0;
  BOOL fAnyOperationsAborted = FALSE;  // set when the operator declined a part of the operation
  void* hNameMappings = nullptr;
  const wchar_t* lpszProgressTitle = nullptr;
};
using LPSHFILEOPSTRUCTW = SHFILEOPSTRUCTW*;

// Runs the operation on the calling (user-interface) thread; 0 when it completed, else one of
// the codes above. A part the operator declined still counts as completed.
int SHFileOperationW(LPSHFILEOPSTRUCTW op);
