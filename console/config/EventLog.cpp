#include "console/config/EventLog.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/sys/clock.h"

namespace {

std::atomic<EventLogSender> g_sender{nullptr};

constexpr std::size_t kPieceBytes = 255;  // start-up read: 256-byte buffer
constexpr std::size_t kPieceChars = 255;  // viewer read: 256-character buffer

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

CString DebugLogName(const SYSTEMTIME& t) {
  CString name;
  name.Format(L"%sdebug_%04d%02d%02d.log", L"./", t.wYear, t.wMonth, t.wDay);
  return name;
}

CString EventLogName(const SYSTEMTIME& t) {
  CString name;
  name.Format(L"%sVemoM_%04d%02d%02d.log", L"./Log/", t.wYear, t.wMonth, t.wDay);
  return name;
}

// Narrow text as a text-mode stream stores it: every line feed becomes CR LF.
std::string ToDiskText(const CString& text) {
  std::string narrow = kbase::WideToNarrow(text.str());
  std::string out;
  out.reserve(narrow.size() + 2);
  for (char c : narrow) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  return out;
}

// The file as a text-mode stream reads it: CR LF becomes a line feed. nullopt when it cannot
// be opened.
std::optional<std::string> ReadTextFile(const CString& path) {
  std::ifstream f(kfs::Resolve(path.str()), std::ios::binary);
  if (!f) return std::nullopt;
  std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += raw[i];
  }
  return out;
}

// Splits as a line reader with a buffer of max + 1 units does: each piece ends after a line
// feed or after max units; the piece's trailing line feed is dropped. The pieces go in turn
// to headers and texts.
template <class Str, class Convert>
void PairPieces(const Str& s, std::size_t max, CStringArray& headers, CStringArray& texts, Convert convert) {
  bool header = true;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t len = 0;
    while (len < max && pos + len < s.size()) {
      if (s[pos + len++] == '\n') break;
    }
    Str piece = s.substr(pos, len);
    pos += len;
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    (header ? headers : texts).Add(convert(piece));
    header = !header;
  }
}

}  // namespace

void SetEventLogSender(EventLogSender sender) { g_sender.store(sender); }
EventLogSender GetEventLogSender() { return g_sender.load(); }

CEventLog::CEventLog()
    : m_nLastNotified(-1), m_hWndViewer(nullptr), m_fpEvent(nullptr), m_fpDebug(nullptr), m_stFileDate() {
  SYSTEMTIME today;
  GetLocalTime(&today);
  LoadTodayEvents(m_arEventHeader, m_arEventText, today);
  m_nLastNotified = m_arEventHeader.GetSize() - 1;
}

CEventLog::~CEventLog() {
  CSingleLock guard(&m_Lock, TRUE);
  if (m_fpDebug) std::fclose(m_fpDebug);
  if (m_fpEvent) std::fclose(m_fpEvent);
  m_fpDebug = m_fpEvent = nullptr;
  m_arEventHeader.RemoveAll();
  m_arEventText.RemoveAll();
  m_arDebugHeader.RemoveAll();
  m_arDebugText.RemoveAll();
}

CString CEventLog::FormatLogMessage(std::wstring text) {
  if (text.size() > static_cast<std::size_t>(kMaxMessage)) text.resize(kMaxMessage);
  return CString(std::move(text));
}

void CEventLog::WriteEvent(const CString& message, const CString& category) { Write(Kind::Event, message, category); }

void CEventLog::WriteDebug(const CString& message, const CString& category) { Write(Kind::Debug, message, category); }

void CEventLog::Open(Kind kind, const SYSTEMTIME& now) {
  FILE*& fp = kind == Kind::Event ? m_fpEvent : m_fpDebug;
  CString name = kind == Kind::Event ? EventLogName(now) : DebugLogName(now);
  m_stFileDate = now;
  fp = std::fopen(kfs::Resolve(name.str()).c_str(), "ab");
}

void CEventLog::OnNewDay() {
  CSingleLock guard(&m_Lock, TRUE);
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (m_fpDebug) {
    std::fclose(m_fpDebug);
    m_fpDebug = nullptr;
    m_arDebugHeader.RemoveAll();
    m_arDebugText.RemoveAll();
  }
  Open(Kind::Debug, now);
  if (m_fpEvent) {
    std::fclose(m_fpEvent);
    m_fpEvent = nullptr;
    m_arEventHeader.RemoveAll();
    m_arEventText.RemoveAll();
  }
  Open(Kind::Event, now);
  m_nLastNotified = m_arEventHeader.GetSize() - 1;
}

void CEventLog::Write(Kind kind, const CString& message, const CString& category) {
  if (category.IsEmpty()) return;
  const bool event = kind == Kind::Event;
  bool newDay = false;
  HWND viewer = nullptr;
  {
    CSingleLock guard(&m_Lock, TRUE);
    SYSTEMTIME now;
    GetLocalTime(&now);
    if ((event ? m_fpEvent : m_fpDebug) && !SameDate(now, m_stFileDate)) {
      OnNewDay();
      newDay = true;
    }
    FILE*& fp = event ? m_fpEvent : m_fpDebug;
    if (!fp) Open(kind, now);

    CString header;
    header.Format(L"[ %02d:%02d:%02d ] %s", now.wHour, now.wMinute, now.wSecond, category);
    (event ? m_arEventHeader : m_arDebugHeader).Add(header);
    (event ? m_arEventText : m_arDebugText).Add(message);

    if (fp) {
      std::string bytes = ToDiskText(header) + ToDiskText(message);
      std::fwrite(bytes.data(), 1, bytes.size(), fp);
      std::fflush(fp);
    }
    viewer = m_hWndViewer;
  }
  EventLogSender send = g_sender.load();
  if (!send || !viewer) return;
  if (newDay) send(viewer, WM_EVENTLOG_NEWDAY, 0, 0);
  if (event) send(viewer, WM_EVENTLOG_UPDATE, 0, 0);
}

CString CEventLog::GetEventHeader(int index) {
  CSingleLock guard(&m_Lock, TRUE);
  if (index < 0 || index >= m_arEventHeader.GetSize()) throw std::out_of_range("CEventLog::GetEventHeader");
  return m_arEventHeader[index];
}

CString CEventLog::GetEventText(int index) {
  CSingleLock guard(&m_Lock, TRUE);
  if (index < 0 || index >= m_arEventText.GetSize()) throw std::out_of_range("CEventLog::GetEventText");
  return m_arEventText[index];
}

void CEventLog::ReadLogFile(CStringArray& headers, CStringArray& texts, const CString& path) {
  std::optional<std::string> file = ReadTextFile(path);
  if (!file) return;
  std::wstring wide = kbase::NarrowToWide(*file);
  PairPieces(wide, kPieceChars, headers, texts, [](const std::wstring& p) { return CString(p); });
}

void CEventLog::LoadTodayEvents(CStringArray& headers, CStringArray& texts, const SYSTEMTIME& date) {
  std::optional<std::string> file = ReadTextFile(EventLogName(date));
  if (!file) return;
  PairPieces(*file, kPieceBytes, headers, texts,
             [](const std::string& p) { return CString(kbase::NarrowToWide(p)); });
}
