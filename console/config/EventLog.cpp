#include "console/config/EventLog.h"

#include <algorithm>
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

// Text-mode reading: CR LF becomes a line feed; a CR not followed by one stays.
std::string FromDiskText(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += raw[i];
  }
  return out;
}

// The file (or its bytes [from, to)) as a text-mode stream reads it. nullopt when it cannot be
// opened.
std::optional<std::string> ReadTextFile(const CString& path, std::int64_t from = 0, std::int64_t to = -1) {
  std::ifstream f(kfs::Resolve(path.str()), std::ios::binary);
  if (!f) return std::nullopt;
  std::string raw;
  if (to < 0) {
    raw.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } else if (to > from) {
    f.seekg(from);
    raw.resize(static_cast<std::size_t>(to - from));
    f.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<std::size_t>(std::max<std::streamsize>(f.gcount(), 0)));
  }
  return FromDiskText(raw);
}

// Reads the file in blocks and hands on its pieces as PairPieces cuts them (at most max bytes,
// ending after a line feed, which is dropped), after the text-mode CR LF conversion. false when
// it cannot be opened.
template <class Sink>
bool ForEachPiece(const CString& path, std::size_t max, Sink sink) {
  std::ifstream f(kfs::Resolve(path.str()), std::ios::binary);
  if (!f) return false;
  std::string piece;
  const auto put = [&](char c) {
    piece += c;
    if (c != '\n' && piece.size() < max) return;
    if (piece.back() == '\n') piece.pop_back();
    sink(piece);
    piece.clear();
  };
  bool cr = false;
  std::vector<char> block(64 * 1024);
  while (f.read(block.data(), static_cast<std::streamsize>(block.size())) || f.gcount() > 0) {
    const std::streamsize n = f.gcount();
    for (std::streamsize i = 0; i < n; ++i) {
      const char c = block[static_cast<std::size_t>(i)];
      if (cr) {
        cr = false;
        if (c != '\n') put('\r');
      }
      if (c == '\r') {
        cr = true;
        continue;
      }
      put(c);
    }
  }
  if (cr) put('\r');
  if (!piece.empty()) sink(piece);
  return true;
}

// Drops the oldest entries of a header/message pair of arrays (the messages may lack the last
// header's) down to three quarters of keep, once there are more than keep. The number dropped.
int DropOldest(CStringArray& headers, CStringArray& texts, int keep) {
  keep = std::max(keep, 1);
  if (headers.GetSize() <= keep) return 0;
  const int drop = headers.GetSize() - std::max(keep - keep / 4, 1);
  headers.RemoveAt(0, drop);
  texts.RemoveAt(0, std::min(drop, texts.GetSize()));
  return drop;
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
    : m_nLastNotified(-1),
      m_hWndViewer(nullptr),
      m_fpEvent(nullptr),
      m_fpDebug(nullptr),
      m_stFileDate(),
      m_nKeptEntries(kKeptEntries),
      m_nMissedFrom(-1),
      m_nMissedTo(-1) {
  SYSTEMTIME today;
  GetLocalTime(&today);
  LoadTodayEvents(m_arEventHeader, m_arEventText, today, m_nKeptEntries);
  m_eventSpans.assign(static_cast<std::size_t>(m_arEventHeader.GetSize()), Span{-1, -1});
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
  m_eventSpans.clear();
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
  if (kind == Kind::Event) {
    m_strEventPath = name;
    // Entries are placed by their offsets, which start at the end of what the file holds.
    if (fp) std::fseek(fp, 0, SEEK_END);
  }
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
    m_eventSpans.clear();
  }
  ForgetMissed();  // the viewer empties its live box for the new day
  Open(Kind::Event, now);
  m_nLastNotified = m_arEventHeader.GetSize() - 1;
}

void CEventLog::ForgetMissed() {
  m_strMissedPath.Empty();
  m_nMissedFrom = m_nMissedTo = -1;
}

void CEventLog::Trim(Kind kind) {
  if (kind == Kind::Debug) {
    DropOldest(m_arDebugHeader, m_arDebugText, m_nKeptEntries);
    return;
  }
  const int before = m_arEventHeader.GetSize();
  const int drop = DropOldest(m_arEventHeader, m_arEventText, m_nKeptEntries);
  if (drop == 0) return;
  // The file keeps what the viewer has not taken over yet: note where, so that it reads them
  // from there. Entries go to the file in their order, so the bytes form one stretch.
  m_eventSpans.resize(static_cast<std::size_t>(before), Span{-1, -1});
  for (int i = std::max(m_nLastNotified + 1, 0); i < drop; ++i) {
    const Span& span = m_eventSpans[static_cast<std::size_t>(i)];
    if (span.from < 0) continue;
    if (m_nMissedFrom < 0) {
      m_nMissedFrom = span.from;
      m_strMissedPath = m_strEventPath;
    }
    m_nMissedTo = span.to;
  }
  m_eventSpans.erase(m_eventSpans.begin(), m_eventSpans.begin() + drop);
  m_nLastNotified = std::max(m_nLastNotified - drop, -1);
}

void CEventLog::TakeMissedEvents(CStringArray& headers, CStringArray& texts) {
  CSingleLock guard(&m_Lock, TRUE);
  if (m_nMissedFrom < 0) return;
  if (std::optional<std::string> text = ReadTextFile(m_strMissedPath, m_nMissedFrom, m_nMissedTo)) {
    PairPieces(kbase::NarrowToWide(*text), kPieceChars, headers, texts,
               [](const std::wstring& p) { return CString(p); });
  }
  ForgetMissed();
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

    Span span{-1, -1};
    if (fp) {
      std::string bytes = ToDiskText(header) + ToDiskText(message);
      const std::int64_t from = event ? static_cast<std::int64_t>(std::ftell(fp)) : -1;
      const bool written = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
      if (std::fflush(fp) == 0 && written && from >= 0)
        span = Span{from, from + static_cast<std::int64_t>(bytes.size())};
    }
    if (event) m_eventSpans.push_back(span);
    Trim(kind);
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

void CEventLog::LoadTodayEvents(CStringArray& headers, CStringArray& texts, const SYSTEMTIME& date, int keep) {
  bool header = true;
  ForEachPiece(EventLogName(date), kPieceBytes, [&](const std::string& piece) {
    (header ? headers : texts).Add(CString(kbase::NarrowToWide(piece)));
    header = !header;
    DropOldest(headers, texts, keep);
  });
}
