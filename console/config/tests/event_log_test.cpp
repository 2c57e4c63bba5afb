/*
 * Runs CEventLog against real files in a temporary folder, with a manual clock for the date and
 * RecordingSender in place of the window message. A logged entry goes to the arrays in memory and
 * to the day's file, and then reaches RecordingSender, which notes the message and, if a test asks
 * for it, reads the log or takes entries over from inside the notice. The sender is a plain
 * function, so tests and sender share state through globals that SetUp resets. The folder and the
 * clock must be in place before a CEventLog is constructed, because construction already reads the
 * file of the current date.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/config/EventLog.h"
#include "platform/base/codepage.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/sys_test_util.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using systest::At;

// An arbitrary non-null handle: RecordingSender just stores it for comparison, so the tests need
// no real window.
HWND const kViewer = reinterpret_cast<HWND>(0x51);

// What the viewer received, and what it saw from inside each notice.
struct Received {
  HWND hwnd;
  UINT msg;
  std::string headerSameThread;
  std::string headerOtherThread;
};
std::vector<Received> g_received;
// The log that RecordingSender reads. It is dereferenced without a check, so a test must set it
// before it turns on g_readInsideNotice.
CEventLog* g_log = nullptr;
bool g_readInsideNotice = false;
// A viewer that takes over every entry at each notice, as the log viewer page does.
CEventLog* g_takeOver = nullptr;
std::vector<std::wstring> g_takenOver;

// Takes over what the viewer has not seen yet, first the entries that already left memory, then
// those still in the arrays. The lock is held from start to end, so no entry can be added or
// dropped between the two parts. Each entry becomes "header|text", the same form that Entries
// builds.
void TakeOver(CEventLog& log, std::vector<std::wstring>& out) {
  CSingleLock lock(&log.m_Lock, TRUE);
  CStringArray headers, texts;
  log.TakeMissedEvents(headers, texts);
  // A header without a message gives "?" instead of an index past the end, so a broken pairing
  // shows up in the comparison.
  for (int i = 0; i < headers.GetSize(); ++i)
    out.push_back(headers[i].str() + L"|" + (i < texts.GetSize() ? texts[i].str() : L"?"));
  // m_nLastNotified is the index of the last entry taken over, or -1 for none. With three entries
  // in memory and a value of 0, this loop takes entries 1 and 2, and the value then becomes 2.
  for (int i = log.m_nLastNotified + 1; i < log.m_arEventHeader.GetSize(); ++i)
    out.push_back(log.m_arEventHeader[i].str() + L"|" + log.m_arEventText[i].str());
  log.m_nLastNotified = log.m_arEventHeader.GetSize() - 1;
}

std::string Narrow(const CString& s) { return kbase::WideToNarrow(s.str()); }

// Stands in for the call that notifies the viewer window, and runs inside LogEvent. Every message
// is recorded, but taking over and reading back happen for WM_EVENTLOG_UPDATE alone. The record is
// added last, so it holds what was read during the notice.
void RecordingSender(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  Received r{hwnd, msg, {}, {}};
  if (g_takeOver && msg == WM_EVENTLOG_UPDATE) TakeOver(*g_takeOver, g_takenOver);
  if (g_readInsideNotice && msg == WM_EVENTLOG_UPDATE) {
    // The entry being announced is already in memory at this point, so it is the last one.
    int last = g_log->m_arEventHeader.GetSize() - 1;
    r.headerSameThread = Narrow(g_log->GetEventHeader(last));
    // A viewer on another thread takes the lock too; it must not wait for the writer.
    std::promise<std::string> done;
    std::future<std::string> result = done.get_future();
    std::thread([&done, last] { done.set_value(Narrow(g_log->GetEventHeader(last))); }).detach();
    // The wait is bounded because a notice sent with the lock held would keep the reader waiting
    // until this function returns. The test then fails with "<blocked>" instead of hanging. The
    // read on the same thread cannot show this if the lock lets its owner enter again.
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready) r.headerOtherThread = result.get();
    else r.headerOtherThread = "<blocked>";
  }
  g_received.push_back(r);
}

// Each test runs in a working folder of its own with an installation's "Log" folder, on the
// manual clock at 2024-03-05 07:05:00.
class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The log is given no path and uses names relative to the working folder, so this decides
    // where its files go.
    fs::current_path(dir_.path());
    clock_ = std::make_unique<ksys::ManualClock>(At(2024, 3, 5, 7, 5, 0));
    ksys::SetClock(clock_.get());
    g_received.clear();
    g_readInsideNotice = false;
    g_takeOver = nullptr;
    g_takenOver.clear();
    SetEventLogSender(&RecordingSender);
  }
  // Takes the clock and the sender out before the fixture's members are destroyed, since SetClock
  // was given a bare pointer to clock_. The working folder is also moved back before dir_ goes
  // away, because Windows does not remove a folder that is some process's current one.
  void TearDown() override {
    g_takeOver = nullptr;
    SetEventLogSender(nullptr);
    ksys::SetClock(nullptr);
    fs::current_path(old_);
  }
  std::string Disk(const std::string& rel) { return ktest::ReadFile(dir_ / rel); }
  // The recorded message numbers in order of arrival, for comparing a whole sequence at once.
  std::vector<UINT> Messages() {
    std::vector<UINT> m;
    for (const auto& r : g_received) m.push_back(r.msg);
    return m;
  }

  ktest::TempDir dir_;
  fs::path old_;
  std::unique_ptr<ksys::ManualClock> clock_;
};

// An entry is a line with time and category, then a line with the message. The two Hangul
// characters become two bytes each in the file, and a lone line feed in a message becomes CR LF
// there, while memory keeps the text as it was logged. The debug file lies in the working folder
// itself, not in "Log".
TEST_F(EventLogTest, EntriesAreWrittenAsTwoLinesInTheNarrowCodePage) {
  fs::create_directory(dir_ / "Log");
  CEventLog log;
  log.m_hWndViewer = kViewer;
  log.LogEvent(L" System : ", L"%s %d", L"\xD55C\xAE00", 5);  // Hangul "hangeul"
  log.LogEvent(L" Network : ", L"a\nb");
  log.LogDebug(L" Monitoring : ", L"PD %d fault", 3);

  EXPECT_EQ(Disk("Log/VemoM_20240305.log"),
            "[ 07:05:00 ]  System : \r\n\xC7\xD1\xB1\xDB 5\r\n"
            "[ 07:05:00 ]  Network : \r\na\r\nb\r\n");
  EXPECT_EQ(Disk("debug_20240305.log"), "[ 07:05:00 ]  Monitoring : \r\nPD 3 fault\r\n");

  EXPECT_EQ(log.GetEventHeader(0), CString(L"[ 07:05:00 ]  System : "));
  EXPECT_EQ(log.GetEventText(0), CString(L"\xD55C\xAE00 5"));
  EXPECT_EQ(log.GetEventText(1), CString(L"a\nb"));
  // Two entries exist, so 2 is the first index past the end. A negative index is refused in the
  // same way.
  EXPECT_THROW(log.GetEventHeader(2), std::out_of_range);
  EXPECT_THROW(log.GetEventText(-1), std::out_of_range);
  ASSERT_EQ(log.m_arDebugText.GetSize(), 1);
  // Only operation entries are announced.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_EVENTLOG_UPDATE, WM_EVENTLOG_UPDATE}));
  EXPECT_EQ(g_received[0].hwnd, kViewer);
}

// An empty category drops the entry before it reaches file, memory or viewer. A single space
// already counts as a category, which leaves two spaces after the bracket in the file.
TEST_F(EventLogTest, CategoryFilterAndMessageLength) {
  fs::create_directory(dir_ / "Log");
  CEventLog log;
  log.m_hWndViewer = kViewer;
  log.LogEvent(L"", L"dropped");
  log.LogDebug(L"", L"dropped");
  EXPECT_FALSE(fs::exists(dir_ / "Log/VemoM_20240305.log"));
  EXPECT_FALSE(fs::exists(dir_ / "debug_20240305.log"));
  EXPECT_EQ(log.m_arEventHeader.GetSize() + log.m_arDebugHeader.GetSize(), 0);
  EXPECT_TRUE(g_received.empty());

  log.LogEvent(L" ", L"x");
  EXPECT_EQ(Disk("Log/VemoM_20240305.log"), "[ 07:05:00 ]  \r\nx\r\n");

  std::wstring longText(5000, L'm');
  log.LogEvent(L" System : ", L"%s!", longText);
  // The formatted message would be 5001 characters long. It is cut to 4095, so the closing "!" is
  // lost along with the rest.
  EXPECT_EQ(log.GetEventText(1), CString(std::wstring(4095, L'm')));
}

// Without the folder an entry still goes to memory and is still announced. The file is tried again
// at the next entry, but an entry that failed is not written later: the file ends up with "second"
// alone, while memory holds both.
TEST_F(EventLogTest, MissingLogFolderKeepsTheEntryAndTriesAgain) {
  CEventLog log;
  log.m_hWndViewer = kViewer;
  log.LogEvent(L" System : ", L"first");
  EXPECT_EQ(log.m_arEventHeader.GetSize(), 1);
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_EVENTLOG_UPDATE});
  EXPECT_FALSE(fs::exists(dir_ / "Log"));  // never created by the log

  // The installation's folder, in another case: found all the same.
  fs::create_directory(dir_ / "log");
  log.LogEvent(L" System : ", L"second");
  EXPECT_EQ(Disk("log/VemoM_20240305.log"), "[ 07:05:00 ]  System : \r\nsecond\r\n");
  EXPECT_EQ(log.m_arEventHeader.GetSize(), 2);
}

TEST_F(EventLogTest, NoticesGoOutAfterTheLockIsReleased) {
  fs::create_directory(dir_ / "Log");
  CEventLog log;
  g_log = &log;
  log.LogEvent(L" System : ", L"no viewer yet");
  EXPECT_TRUE(g_received.empty());

  log.m_hWndViewer = kViewer;
  g_readInsideNotice = true;
  // One second later the new entry reads 07:05:01, which tells it apart from the first one when
  // the header is read back.
  clock_->Advance(1000);
  log.LogEvent(L" System : ", L"seen");
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].headerSameThread, "[ 07:05:01 ]  System : ");
  EXPECT_EQ(g_received[0].headerOtherThread, "[ 07:05:01 ]  System : ");

  // With no sender installed, logging goes on and the notice is simply not sent.
  SetEventLogSender(nullptr);
  log.LogEvent(L" System : ", L"no sender");
  EXPECT_EQ(g_received.size(), 1u);
  g_log = nullptr;
}

// One change of date. eventFile is relative to "Log" and debugFile to the working folder.
struct RollOverCase {
  const char* name;
  SYSTEMTIME next;
  const char* eventFile;
  const char* debugFile;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const RollOverCase& c, std::ostream* os) { *os << c.name; }

class EventLogRollOverTest : public EventLogTest, public ::testing::WithParamInterface<RollOverCase> {};

// The first entry after the date changes triggers the roll-over, even if it comes a month or a
// year later. The new-day message must arrive before the update, so that a viewer can empty its
// box before it takes the new entry.
TEST_P(EventLogRollOverTest, NewDateReopensBothFilesAndEmptiesTheDay) {
  const RollOverCase& c = GetParam();
  fs::create_directory(dir_ / "Log");
  CEventLog log;
  log.m_hWndViewer = kViewer;
  log.LogEvent(L" System : ", L"day one");
  log.LogDebug(L" System : ", L"debug one");
  // Marks the first entry as taken over, so that the -1 checked below can only come from the
  // roll-over.
  log.m_nLastNotified = 0;
  g_received.clear();

  clock_->SetLocalTime(c.next);
  log.LogEvent(L" System : ", L"day two");

  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_EVENTLOG_NEWDAY, WM_EVENTLOG_UPDATE}));
  EXPECT_EQ(log.m_arEventHeader.GetSize(), 1);
  EXPECT_EQ(log.GetEventText(0), CString(L"day two"));
  EXPECT_EQ(log.m_arDebugHeader.GetSize(), 0);
  EXPECT_EQ(log.m_nLastNotified, -1);
  EXPECT_EQ(Disk(std::string("Log/") + c.eventFile), "[ 00:00:01 ]  System : \r\nday two\r\n");
  // No debug entry has been logged on the new day yet: the operation entry alone opened both
  // files.
  EXPECT_TRUE(fs::exists(dir_ / c.debugFile));
  EXPECT_EQ(Disk("Log/VemoM_20240305.log"), "[ 07:05:00 ]  System : \r\nday one\r\n");

  // The debug log goes on in the new day's file.
  log.LogDebug(L" System : ", L"debug two");
  EXPECT_EQ(Disk(c.debugFile), "[ 00:00:01 ]  System : \r\ndebug two\r\n");
  EXPECT_EQ(Disk("debug_20240305.log"), "[ 07:05:00 ]  System : \r\ndebug one\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Dates, EventLogRollOverTest,
    ::testing::Values(RollOverCase{"NextDay", At(2024, 3, 6, 0, 0, 1), "VemoM_20240306.log", "debug_20240306.log"},
                      // Same day of the month, another month or year: still a new day.
                      RollOverCase{"SameDayNextMonth", At(2024, 4, 5, 0, 0, 1), "VemoM_20240405.log",
                                   "debug_20240405.log"},
                      RollOverCase{"SameDayNextYear", At(2025, 3, 5, 0, 0, 1), "VemoM_20250305.log",
                                   "debug_20250305.log"}),
    [](const ::testing::TestParamInfo<RollOverCase>& info) { return std::string(info.param.name); });

// Lines are read in turn as header, message, header, message, with no check of what they contain.
// The 300 bytes split into 255 and 45, so the 45-byte rest becomes the third header and the real
// header after it becomes the third message.
TEST_F(EventLogTest, StartUpReadsTodaysOperationLogInPairs) {
  const std::string longLine(300, 'a');
  ktest::WriteFile(dir_ / "Log/VemoM_20240305.log",
                   "[ 06:00:00 ]  System : \r\n\xC7\xD1\xB1\xDB\r\n"
                   "[ 06:01:00 ]  Network : \r\n" + longLine + "\r\n"
                   "[ 06:02:00 ]  System : \r\n");
  // A file of another date, there to show that its entries are not loaded.
  ktest::WriteFile(dir_ / "Log/VemoM_20240304.log", "[ 23:59:00 ]  System : \r\nyesterday\r\n");

  CEventLog log;
  // The 300-byte line comes as two pieces, so the pairing runs out of step from there.
  const std::vector<std::wstring> headers = {L"[ 06:00:00 ]  System : ", L"[ 06:01:00 ]  Network : ",
                                             std::wstring(45, L'a')};
  const std::vector<std::wstring> texts = {L"\xD55C\xAE00", std::wstring(255, L'a'), L"[ 06:02:00 ]  System : "};
  ASSERT_EQ(log.m_arEventHeader.GetSize(), 3);
  ASSERT_EQ(log.m_arEventText.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log.GetEventHeader(i).str(), headers[static_cast<size_t>(i)]);
    EXPECT_EQ(log.GetEventText(i).str(), texts[static_cast<size_t>(i)]);
  }
  // Loaded entries count as already taken over: the value is the index of the last of three.
  EXPECT_EQ(log.m_nLastNotified, 2);
}

// The file has five pieces: header, 200 Hangul characters, header, 255 of the 256 letters, and the
// one letter left over. Taken in turn they give three headers and two messages, so the arrays may
// differ in length by one. The path is given in another case than the file's name and is still
// found.
TEST_F(EventLogTest, ReadLogFileCountsCharactersAndKeepsArraysOfMissingFiles) {
  // 200 Hangul characters are 400 bytes but one piece for the viewer's read.
  std::string hangul;
  for (int i = 0; i < 200; ++i) hangul += "\xB0\xA1";
  ktest::WriteFile(dir_ / "Log/VemoM_20240301.log",
                   "[ 08:00:00 ]  System : \r\n" + hangul + "\r\n[ 08:00:01 ] x\r\n" + std::string(256, 'b') + "\r\n");
  CStringArray headers, texts;
  CEventLog::ReadLogFile(headers, texts, L"./log/vemom_20240301.log");
  ASSERT_EQ(headers.GetSize(), 3);
  ASSERT_EQ(texts.GetSize(), 2);
  EXPECT_EQ(texts[0].str(), std::wstring(200, L'\xAC00'));
  EXPECT_EQ(texts[1].str(), std::wstring(255, L'b'));
  EXPECT_EQ(headers[2].str(), L"b");

  // This file does not exist, so the arrays must keep what the first read put there.
  CEventLog::ReadLogFile(headers, texts, L"./Log/VemoM_20200101.log");
  EXPECT_EQ(headers.GetSize(), 3);
  EXPECT_EQ(texts.GetSize(), 2);
}

// What the log wrote for "event 0" to "event n-1" (operation log) at 07:05:00.
std::vector<std::wstring> Entries(int from, int to, const wchar_t* category, const wchar_t* text) {
  std::vector<std::wstring> e;
  // The range is half open, so Entries(30, 60, ...) ends with number 59. The category brings its
  // own leading space, which makes two after the bracket.
  for (int i = from; i < to; ++i) e.push_back(std::wstring(L"[ 07:05:00 ] ") + category + L"|" + text + std::to_wstring(i));
  return e;
}

// The cap applies to operation and debug entries alike, but both files keep all hundred.
TEST_F(EventLogTest, MemoryKeepsTheLatestEntriesAndTheFilesEveryEntry) {
  fs::create_directory(dir_ / "Log");
  CEventLog log;
  log.m_nKeptEntries = 8;
  log.m_hWndViewer = kViewer;
  g_takeOver = &log;
  std::string events, debug;
  for (int i = 0; i < 100; ++i) {
    log.LogEvent(L" System : ", L"event %d", i);
    log.LogDebug(L" Network : ", L"debug %d", i);
    events += "[ 07:05:00 ]  System : \r\nevent " + std::to_string(i) + "\r\n";
    debug += "[ 07:05:00 ]  Network : \r\ndebug " + std::to_string(i) + "\r\n";
    ASSERT_LE(log.m_arEventHeader.GetSize(), 8);
    ASSERT_LE(log.m_arDebugHeader.GetSize(), 8);
  }
  EXPECT_EQ(Disk("Log/VemoM_20240305.log"), events);
  EXPECT_EQ(Disk("debug_20240305.log"), debug);
  // Memory holds the latest entries, headers and messages in step.
  for (const CStringArray* texts : {&log.m_arEventText, &log.m_arDebugText}) {
    // Six to eight entries are accepted, which leaves the log free to drop a few at once when it
    // reaches the cap.
    ASSERT_GE(texts->GetSize(), 6);
    const std::wstring last = texts == &log.m_arEventText ? L"event 99" : L"debug 99";
    EXPECT_EQ((*texts)[texts->GetSize() - 1].str(), last);
  }
  EXPECT_EQ(log.m_arEventHeader.GetSize(), log.m_arEventText.GetSize());
  EXPECT_EQ(log.m_arDebugHeader.GetSize(), log.m_arDebugText.GetSize());
  // A viewer that keeps up took over every entry once, in order, none of them from the file.
  EXPECT_EQ(g_takenOver, Entries(0, 100, L" System : ", L"event "));
  // The index must move down whenever the oldest entries leave the arrays. Left alone it would
  // count towards 99 and point past an array of at most eight.
  EXPECT_EQ(log.m_nLastNotified, log.m_arEventHeader.GetSize() - 1);
}

// Of 30 entries at least 22 have left memory by the first TakeOver, so TakeMissedEvents has to
// fetch them from the file and stop exactly where the arrays begin. An overlap would show as a
// duplicate, a gap as a missing number.
TEST_F(EventLogTest, EntriesTheViewerMissedAreReadBackFromTheFile) {
  fs::create_directory(dir_ / "Log");
  CEventLog log;
  log.m_nKeptEntries = 8;
  // No viewer takes anything over: past the cap the oldest entries leave memory unseen.
  log.LogEvent(L" System : ", L"%s", L"\xD55C\xAE00 0");  // Hangul, through the narrow code page
  for (int i = 1; i < 30; ++i) log.LogEvent(L" System : ", L"event %d", i);
  std::vector<std::wstring> expected = Entries(1, 30, L" System : ", L"event ");
  expected.insert(expected.begin(), L"[ 07:05:00 ]  System : |\xD55C\xAE00 0");
  std::vector<std::wstring> seen;
  TakeOver(log, seen);
  EXPECT_EQ(seen, expected);
  seen.clear();
  TakeOver(log, seen);
  EXPECT_TRUE(seen.empty()) << "each entry once";

  // A viewer that takes over part of the entries misses only the rest.
  for (int i = 30; i < 33; ++i) log.LogEvent(L" System : ", L"event %d", i);
  TakeOver(log, seen);
  // These 27 entries exceed the cap by at least 19. seen is not cleared in between, so the two
  // takeovers must join without a gap at number 33.
  for (int i = 33; i < 60; ++i) log.LogEvent(L" System : ", L"event %d", i);
  TakeOver(log, seen);
  EXPECT_EQ(seen, Entries(30, 60, L" System : ", L"event "));

  // What was missed on one day is not shown on the next: the viewer empties its box.
  for (int i = 60; i < 80; ++i) log.LogEvent(L" System : ", L"event %d", i);
  clock_->SetLocalTime(At(2024, 3, 6, 0, 0, 1));
  log.LogEvent(L" System : ", L"next day");
  seen.clear();
  TakeOver(log, seen);
  EXPECT_EQ(seen, std::vector<std::wstring>{L"[ 00:00:01 ]  System : |next day"});
}

// Entries that left memory have no file to come back from, so the takeover gives just what the
// arrays still hold and must not fail.
TEST_F(EventLogTest, EntriesMissedWithoutALogFileAreGone) {
  CEventLog log;  // no "Log" folder: nothing reaches a file
  log.m_nKeptEntries = 8;
  for (int i = 0; i < 30; ++i) log.LogEvent(L" System : ", L"event %d", i);
  std::vector<std::wstring> seen;
  TakeOver(log, seen);
  ASSERT_GE(seen.size(), 6u);
  ASSERT_LE(seen.size(), 8u);
  // With seven entries kept, for example, these must be numbers 23 to 29.
  EXPECT_EQ(seen, Entries(30 - static_cast<int>(seen.size()), 30, L" System : ", L"event "));
}

TEST_F(EventLogTest, StartUpKeepsOnlyTheLatestEntriesOfALongDay) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "[ 06:00:00 ]  System : \r\nold " + std::to_string(i) + "\r\n";
  ktest::WriteFile(dir_ / "Log/VemoM_20240305.log", text);
  CStringArray headers, texts;
  CEventLog::LoadTodayEvents(headers, texts, At(2024, 3, 5, 7, 5, 0), 8);
  ASSERT_GE(headers.GetSize(), 6);
  ASSERT_LE(headers.GetSize(), 8);
  ASSERT_EQ(texts.GetSize(), headers.GetSize());
  // The number of the oldest entry kept: with eight of fifty loaded, the first is "old 42" and the
  // last "old 49".
  const int first = 50 - headers.GetSize();
  for (int i = 0; i < headers.GetSize(); ++i) {
    EXPECT_EQ(headers[i].str(), L"[ 06:00:00 ]  System : ");
    EXPECT_EQ(texts[i].str(), L"old " + std::to_wstring(first + i));
  }

  // The file is read in blocks: a CR LF split between two of them is still one line end.
  ktest::WriteFile(dir_ / "Log/VemoM_20240305.log", std::string(65535, 'a') + "\r\nx\r\n");
  headers.RemoveAll();
  texts.RemoveAll();
  CEventLog::LoadTodayEvents(headers, texts, At(2024, 3, 5, 7, 5, 0));
  // 257 pieces of 255 bytes, the empty rest of the line, then "x".
  ASSERT_EQ(headers.GetSize(), 130);
  ASSERT_EQ(texts.GetSize(), 129);
  EXPECT_EQ(texts[128].str(), L"");
  EXPECT_EQ(headers[129].str(), L"x");
}

}  // namespace
