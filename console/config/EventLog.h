#pragma once
// The operation log and the debug log: one text file of each a day (the operation log in the
// folder "Log", the debug log in the working folder), and the day's latest entries in memory for
// the log viewer. Any thread may write; the viewer is notified after the lock is released.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/config/messages.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/sys/sync.h"

// How the log reaches the viewer window: the window layer installs its synchronous send here.
// With no sender installed, or no viewer registered, no notice is sent.
using EventLogSender = void (*)(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void SetEventLogSender(EventLogSender sender);
EventLogSender GetEventLogSender();

class CEventLog {
 public:
  // Longest message kept; longer formatted messages are cut to this length.
  static constexpr int kMaxMessage = 4095;
  // Entries of each log kept in memory at most (m_nKeptEntries): past it the oldest quarter
  // leaves memory. The files keep every entry.
  static constexpr int kKeptEntries = 2000;

  CEventLog();
  ~CEventLog();
  CEventLog(const CEventLog&) = delete;
  CEventLog& operator=(const CEventLog&) = delete;

  // Formats the message printf-style (wide rules) and writes it as one entry.
  template <class... A>
  void LogEvent(const CString& category, const wchar_t* fmt, const A&... args) {
    WriteEvent(FormatLogMessage(kbase::FormatW(fmt ? fmt : L"", args...)), category);
  }
  template <class... A>
  void LogDebug(const CString& category, const wchar_t* fmt, const A&... args) {
    WriteDebug(FormatLogMessage(kbase::FormatW(fmt ? fmt : L"", args...)), category);
  }

  // One entry of the operation log or the debug log; an empty category writes nothing.
  void WriteEvent(const CString& message, const CString& category);
  void WriteDebug(const CString& message, const CString& category);

  // Header or message of the day's operation entry; std::out_of_range for a bad index.
  CString GetEventHeader(int index);
  CString GetEventText(int index);

  // Reads a log file into the caller's arrays: lines of at most 255 characters (longer lines
  // come as several pieces), taken in turn as header and message. A file that cannot be
  // opened leaves the arrays unchanged.
  static void ReadLogFile(CStringArray& headers, CStringArray& texts, const CString& path);
  // The same for the operation log of the given date, in pieces of at most 255 bytes; only the
  // last entries are kept when there are more than `keep` (the file is read piece by piece).
  static void LoadTodayEvents(CStringArray& headers, CStringArray& texts, const SYSTEMTIME& date,
                              int keep = INT_MAX);

  // The operation entries that left memory before the viewer took them over, read back from the
  // day's file (in the pieces of ReadLogFile) and then forgotten. Nothing when none was missed.
  // The viewer takes these first, then the entries in memory after m_nLastNotified.
  void TakeMissedEvents(CStringArray& headers, CStringArray& texts);

  // Closes both files, empties the arrays of each file that was open and opens both files for
  // the current date.
  void OnNewDay();

  // The log viewer reads and writes these under m_Lock. m_nLastNotified indexes the entries in
  // memory and moves down with them when the oldest leave.
  int m_nLastNotified;
  HWND m_hWndViewer;
  CStringArray m_arEventHeader;
  CStringArray m_arDebugHeader;
  CStringArray m_arEventText;
  CStringArray m_arDebugText;
  FILE* m_fpEvent;
  FILE* m_fpDebug;
  SYSTEMTIME m_stFileDate;
  CCriticalSection m_Lock;
  int m_nKeptEntries;  // kKeptEntries; set before the first write

 private:
  enum class Kind { Event, Debug };
  // Where an operation entry lies in the day's file: bytes [from, to); from -1 when it is not
  // in the file (the file could not be opened or written).
  struct Span {
    std::int64_t from;
    std::int64_t to;
  };
  static CString FormatLogMessage(std::wstring text);
  void Write(Kind kind, const CString& message, const CString& category);
  void Open(Kind kind, const SYSTEMTIME& now);
  // Lets the oldest entries of a log leave memory once there are more than m_nKeptEntries.
  void Trim(Kind kind);
  void ForgetMissed();

  std::vector<Span> m_eventSpans;  // one for each operation entry in memory
  CString m_strEventPath;          // the operation file opened last
  // The bytes of the operation file that hold the entries the viewer missed.
  CString m_strMissedPath;
  std::int64_t m_nMissedFrom;
  std::int64_t m_nMissedTo;
};

extern CEventLog g_EventLog;
