/*
 * Wraps CShellFileOp for two common jobs. Each function fills a fresh operation, adds the paths
 * and returns Execute's result, so an empty list or path is refused there before the shell is
 * called.
 */
#include "console/shell/ShellFiles.h"

#include "console/shell/ShellFileOp.h"

namespace {
constexpr FILEOP_FLAGS kCopyFlags = FOF_SILENT | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;          // 0x284
constexpr FILEOP_FLAGS kDeleteFlags = FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;  // 0x290
}  // namespace

BOOL ShellCopyFiles(CWnd* pParent, CStringArray& arSource, CStringArray& arDest) {
  // Every source needs the destination of its own index.
  if (arDest.GetSize() < arSource.GetSize()) return FALSE;
  if (pParent) pParent->EnableWindow(FALSE);
  CShellFileOp op;
  op.m_bReady = TRUE;
  op.m_Op.wFunc = FO_COPY;
  op.m_Op.hwnd = pParent ? pParent->GetSafeHwnd() : nullptr;
  op.m_Op.fFlags = kCopyFlags;
  for (int i = 0; i < arSource.GetSize(); ++i) {
    op.AddSourcePath(arSource[i]);
    // Only as many destinations as sources are added. Surplus entries in arDest are ignored;
    // passing them on would make Execute refuse the unequal counts.
    op.AddDestPath(arDest[i]);
  }
  BOOL ok = op.Execute(nullptr, nullptr, nullptr);
  // Reached whether or not the copy worked, so the parent does not stay disabled.
  if (pParent) pParent->EnableWindow(TRUE);
  return ok;
}

BOOL ShellDeleteFile(CString strPath, CWnd* pParent) {
  CShellFileOp op;
  op.m_bReady = TRUE;
  op.m_Op.wFunc = FO_DELETE;
  op.m_Op.hwnd = pParent ? pParent->GetSafeHwnd() : nullptr;
  op.m_Op.fFlags = kDeleteFlags;
  op.AddSourcePath(strPath);
  return op.Execute(nullptr, nullptr, nullptr);
}
