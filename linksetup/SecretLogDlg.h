#pragma once
// The hidden traffic log: port settings and results, channel kind changes and the key frames
// the panels send, one time-stamped line each (direction 1 black, 2 blue). Saved whole to
// "Log.txt" in the current folder on its save button; emptied by "Clear".
#include <deque>

#include "platform/ui/dialog.h"
#include "platform/ui/richedit.h"

class CSecretLogDlg : public CDialog {
 public:
  // The log keeps at most this many characters: the oldest lines give way.
  static constexpr long kMaxChars = 1L << 20;

  CSecretLogDlg();
  ~CSecretLogDlg() override;

  static void RegisterTemplate();
  // Appends one line "[hh: mm: ss: mmm]\t" + text + CR LF at the end of the log, in the
  // direction's colour; hidden or shown.
  void AddLog(const CString& text, int direction);
  void SaveLog();
  void ClearLog();
  CString GetLogText() const;

  CRichEditCtrl m_Log;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSave() { SaveLog(); }
  afx_msg void OnClear() { ClearLog(); }
  DECLARE_MESSAGE_MAP()

 private:
  long EndPosition();
  void TrimOldest();
  std::deque<long> m_LineLengths;  // of the lines in the log, oldest first
  long m_nChars = 0;
};
