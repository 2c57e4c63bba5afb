#pragma once
// One shell file operation: the caller collects source and destination paths, sets m_bReady and
// the operation, owner window and flags in m_Op, and runs it once with Execute.
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/ui/shellop.h"

class CShellFileOp {
 public:
  CShellFileOp();
  ~CShellFileOp();
  CShellFileOp(const CShellFileOp&) = delete;
  CShellFileOp& operator=(const CShellFileOp&) = delete;

  BOOL AddSourcePath(const CString& path);
  BOOL AddDestPath(const CString& path);
  // Runs the operation. TRUE only when it was handed to the shell and the shell reported
  // success. Refused (FALSE, started FALSE, the shell not called) when m_bReady is not set, the
  // operation is not FO_MOVE..FO_RENAME, there is no source, a path is empty, or (for all but
  // FO_DELETE) the destinations are neither one nor one per source. Any out pointer may be null.
  BOOL Execute(BOOL* pbStarted, int* pnResult, BOOL* pbAborted);

  BOOL m_bReady;
  BOOL m_bStarted;
  CStringArray m_SourceList;
  CStringArray m_DestList;
  SHFILEOPSTRUCTW m_Op;
  CString m_strTitle;
};
