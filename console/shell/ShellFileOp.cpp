/*
 * Collects paths and runs them as one shell operation. Execute checks everything first, then turns
 * both lists into the zero-separated buffers the shell reads, and reports the outcome through its
 * result and the optional out pointers.
 */
#include "console/shell/ShellFileOp.h"

#include <string>

namespace {

// Every path followed by one zero character, and one more at the end.
std::wstring ZeroList(const CStringArray& paths) {
  // The paths "a" and "b" become a, 0, b, 0, 0. The second zero in a row ends the list.
  std::wstring buf;
  for (int i = 0; i < paths.GetSize(); ++i) {
    buf.append(paths[i].GetString(), static_cast<std::size_t>(paths[i].GetLength()));
    buf.push_back(L'\0');
  }
  buf.push_back(L'\0');
  return buf;
}

bool HasEmpty(const CStringArray& paths) {
  for (int i = 0; i < paths.GetSize(); ++i)
    if (paths[i].IsEmpty()) return true;
  return false;
}

}  // namespace

CShellFileOp::CShellFileOp() : m_bReady(FALSE), m_bStarted(FALSE), m_Op() {}

CShellFileOp::~CShellFileOp() = default;

BOOL CShellFileOp::AddSourcePath(const CString& path) {
  m_SourceList.Add(path);
  return TRUE;
}

BOOL CShellFileOp::AddDestPath(const CString& path) {
  m_DestList.Add(path);
  return TRUE;
}

BOOL CShellFileOp::Execute(BOOL* pbStarted, int* pnResult, BOOL* pbAborted) {
  m_bStarted = FALSE;
  if (pbStarted) *pbStarted = FALSE;
  if (!m_bReady || m_Op.wFunc < FO_MOVE || m_Op.wFunc > FO_RENAME || m_SourceList.GetSize() == 0) return FALSE;
  const bool deleting = m_Op.wFunc == FO_DELETE;
  const int dests = m_DestList.GetSize();
  // One destination serves all sources; otherwise the counts must match, so three sources accept
  // one or three destinations but not two.
  if (!deleting && (dests == 0 || (dests != 1 && dests != m_SourceList.GetSize()))) return FALSE;
  // An empty path would end the zero-separated list early and pair the rest with the wrong
  // destinations.
  if (HasEmpty(m_SourceList) || (!deleting && HasEmpty(m_DestList))) return FALSE;

  // m_Op holds only pointers into these strings, so they must live until the shell returns. The
  // pointers are cleared afterwards.
  std::wstring from = ZeroList(m_SourceList);
  std::wstring to;
  if (!deleting) to = ZeroList(m_DestList);
  m_Op.pFrom = from.c_str();
  m_Op.pTo = deleting ? nullptr : to.c_str();
  m_Op.lpszProgressTitle = m_strTitle.GetString();
  // The flag makes the shell pair sources and destinations by position.
  if (dests > 1) m_Op.fFlags |= FOF_MULTIDESTFILES;

  m_bStarted = TRUE;
  if (pbStarted) *pbStarted = TRUE;
  int result = SHFileOperationW(&m_Op);
  if (pnResult) *pnResult = result;
  if (pbAborted) *pbAborted = m_Op.fAnyOperationsAborted;
  m_Op.pFrom = nullptr;
  m_Op.pTo = nullptr;
  return m_bStarted && result == 0;
}
