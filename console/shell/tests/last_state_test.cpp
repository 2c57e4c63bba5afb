// Last.cfg: its 306 bytes field by field, short files, the schedule position check, the round trip
// through the main view, and the replay of the remote-microphone events 500 ms after the levels.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/shell/LastState.h"
#include "console/shell/MyVemo_MultiView.h"
#include "console/shell/tests/console_fixture.h"
#include "platform/base/bytes.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"

namespace {

namespace fs = std::filesystem;

// The file as the format table gives it, written field by field.
std::string Golden(std::int32_t week, std::int32_t list, const std::vector<std::pair<int, int>>& flagsOn,
                   const std::vector<std::tuple<int, int, int>>& lumo, std::int32_t cdpFirst, std::int32_t lastPd) {
  kbase::ByteWriter w;
  w.Le32(static_cast<std::uint32_t>(week));
  w.Le32(static_cast<std::uint32_t>(list));
  std::vector<std::uint8_t> flags(192, 0);
  for (auto [r, m] : flagsOn) flags[static_cast<std::size_t>(48 * r + m)] = 1;
  for (auto b : flags) w.U8(b);
  std::vector<std::uint8_t> inputs(30, 0);
  for (auto [u, unit, mask] : lumo) {
    inputs[static_cast<std::size_t>(3 * u)] = static_cast<std::uint8_t>(unit);
    inputs[static_cast<std::size_t>(3 * u + 1)] = static_cast<std::uint8_t>(mask & 0xFF);
    inputs[static_cast<std::size_t>(3 * u + 2)] = static_cast<std::uint8_t>(mask >> 8);
  }
  for (auto b : inputs) w.U8(b);
  for (int i = 0; i < 18; ++i) w.Le32(static_cast<std::uint32_t>(i == 0 ? cdpFirst : i));
  w.Le32(static_cast<std::uint32_t>(lastPd));
  auto d = w.Data();
  return std::string(d.begin(), d.end());
}

TEST(ConsoleLastState, EncodesEveryFieldAtItsPlace) {
  klast::Image image;
  image.nWeek = 3;
  image.nListInWeek = 79;
  image.flags[0][0] = 1;
  image.flags[2][47] = 1;
  image.flags[3][5] = 1;
  image.lumo[0] = {0, 0x0102};
  image.lumo[9] = {9, 0x8001};
  std::int32_t cdp[18];
  for (int i = 0; i < 18; ++i) cdp[i] = i;
  cdp[0] = -7;
  std::memcpy(image.cdp, cdp, sizeof cdp);
  image.nLastPD = 1;
  auto bytes = klast::Encode(image);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            Golden(3, 79, {{0, 0}, {2, 47}, {3, 5}}, {{0, 0, 0x0102}, {9, 9, 0x8001}}, -7, 1));

  klast::Image back;
  klast::Decode(bytes.data(), bytes.size(), back);
  EXPECT_EQ(klast::Encode(back), bytes);
}

TEST(ConsoleLastState, AShortFileFillsAsFarAsItGoesAndALongOneIsReadTo306Bytes) {
  const std::string full = Golden(2, 5, {{1, 1}}, {{4, 4, 0xFFFF}}, 11, 0);
  klast::Image start;
  start.nWeek = -1;
  start.nListInWeek = -1;
  start.nLastPD = 9;
  start.flags[3][3] = 1;
  auto base = klast::Encode(start);
  for (std::size_t n : {std::size_t{0}, std::size_t{6}, std::size_t{8}, std::size_t{201}, std::size_t{305}}) {
    SCOPED_TRACE(n);
    klast::Image image = start;
    klast::Decode(reinterpret_cast<const std::uint8_t*>(full.data()), n, image);
    auto got = klast::Encode(image);
    std::string expected = full.substr(0, n) + std::string(base.begin() + static_cast<long>(n), base.end());
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);
  }
  klast::Image image = start;
  std::string longer = full + "more bytes";
  klast::Decode(reinterpret_cast<const std::uint8_t*>(longer.data()), longer.size(), image);
  auto got = klast::Encode(image);
  EXPECT_EQ(std::string(got.begin(), got.end()), full);
}

TEST(ConsoleLastState, ASchedulePositionOutsideTheWeekIsNone) {
  struct Case {
    int week, list;
    bool kept;
  } cases[] = {{-1, -1, true}, {0, 0, true},   {6, 79, true},  {7, 0, false},         {0, 80, false},
               {-1, 3, false}, {2, -1, false}, {-5, -5, false}, {0x7FFFFFFF, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.week << "," << c.list);
    klast::Image image;
    image.nWeek = c.week;
    image.nListInWeek = c.list;
    klast::CheckSchedulePosition(image);
    EXPECT_EQ(image.nWeek, c.kept ? c.week : -1);
    EXPECT_EQ(image.nListInWeek, c.kept ? c.list : -1);
  }
}

// The operation screen's side of the replay: what arrived, and the microphone's flags as the
// screen saw them during the message.
class CRecordingScreen : public CWnd {
 public:
  struct Got {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    std::vector<BYTE> row;
  };
  std::vector<Got> got;
  CNetwork_Wnd* link = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NET_EVENT_STATE || message == WM_LAST_STATE_LOADED) {
      Got g{message, wParam, lParam, {}};
      if (message == WM_NET_EVENT_STATE && link && wParam < 4)
        for (int m = 0; m < 48; ++m) g.row.push_back(link->m_bEventLamp[wParam][m]);
      got.push_back(g);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CTestView : public CMyVemo_MultiView {
 public:
  CTestView() = default;
};

class ConsoleLastStateView : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    fs::create_directories(app_ / "INI");
    CMyVemo_MultiView::RegisterConfigFiles();
    top_.CreateEx(0, nullptr, L"top", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0);
    screen_.CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &top_, 1);
    g_SystemConfig.g_hWndManager = screen_.m_hWnd;
  }
  void TearDown() override {
    for (HWND v : views_)
      if (::IsWindow(v)) ::DestroyWindow(v);
    top_.DestroyWindow();
    g_SystemConfig.g_hWndManager = nullptr;
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  // A main view without its start-up (deleted with its window).
  CTestView* NewView() {
    auto* v = new CTestView();
    EXPECT_TRUE(v->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 768), &top_, 2));
    views_.push_back(v->m_hWnd);
    screen_.link = &v->g_Network;
    return v;
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 5, 0, 12, 8, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_ / "Keldra"};
  fs::path app_ = folder_.path();
  CWnd top_;
  CRecordingScreen screen_;
  std::vector<HWND> views_;  // the views delete themselves with their windows
};

TEST_F(ConsoleLastStateView, SavedWhenTheViewGoesAndGivenBackWhenTheLevelsArrive) {
  CTestView* first = NewView();
  g_SystemConfig.m_nWeek = 4;
  g_SystemConfig.m_nListInWeek = 12;
  first->g_Network.m_bEventLamp[1][2] = 1;
  first->g_Network.m_bEventLamp[3][47] = 1;
  first->g_Network.m_LumoInput[6] = {6, 0x00F0};
  for (int i = 0; i < 72; ++i) first->m_CdpBlock[i] = static_cast<BYTE>(i + 1);
  g_GrolbalControl.m_nLastPD = 0;
  first->DestroyWindow();  // saves

  const std::string file = ktest::ReadFile(app_ / "Last.cfg");
  ASSERT_EQ(file.size(), 306u);
  std::string expected = Golden(4, 12, {{1, 2}, {3, 47}}, {{6, 6, 0x00F0}}, 0, 0);
  for (int i = 0; i < 72; ++i) expected[230 + static_cast<std::size_t>(i)] = static_cast<char>(i + 1);
  EXPECT_EQ(file, expected);
  EXPECT_EQ(g_INIManager.GetInt(0, L"ETC", L"LAST PD", -1), 0);

  // The next start: the file's values go to their owners only when the levels arrive.
  g_SystemConfig.m_nWeek = -1;
  g_SystemConfig.m_nListInWeek = -1;
  g_GrolbalControl.m_nLastPD = 1;  // "LAST PD" of System_Cfg; the file's value wins
  CTestView* second = NewView();
  EXPECT_EQ(g_SystemConfig.m_nWeek, -1);
  second->PostMessage(WM_NET_VOLUME_RECEIVED, 0, 0);
  ui_->Pump();
  EXPECT_EQ(g_SystemConfig.m_nWeek, 4);
  EXPECT_EQ(g_SystemConfig.m_nListInWeek, 12);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 0);
  EXPECT_EQ(g_GrolbalControl.m_bLevelsReceived, 1);
  EXPECT_EQ(second->m_SavedEventFlags[1][2], 1);
  EXPECT_EQ(second->m_SavedEventFlags[3][47], 1);
  EXPECT_EQ(WORD{second->m_SavedLumoInput[6].wInput}, 0x00F0);
  EXPECT_EQ(second->m_CdpBlock[71], 72);
  ASSERT_EQ(screen_.got.size(), 1u);
  EXPECT_EQ(screen_.got[0].msg, WM_LAST_STATE_LOADED);

  // A schedule position outside the week table is not taken.
  ktest::WriteFile(app_ / "Last.cfg", Golden(9, 3, {}, {}, 0, 1));
  second->LoadLastState();
  EXPECT_EQ(g_SystemConfig.m_nWeek, -1);
  EXPECT_EQ(g_SystemConfig.m_nListInWeek, -1);
}

TEST_F(ConsoleLastStateView, WithoutAFileTheOperationScreenIsToldAllTheSame) {
  CTestView* view = NewView();
  g_SystemConfig.m_nWeek = 2;
  view->LoadLastState();
  EXPECT_EQ(g_SystemConfig.m_nWeek, 2);
  ASSERT_EQ(screen_.got.size(), 1u);
  EXPECT_EQ(screen_.got[0].msg, WM_LAST_STATE_LOADED);
}

TEST_F(ConsoleLastStateView, ReplaysTheRemoteMicrophoneEventsThatChanged) {
  // Saved at exit (s) and reported by the controller now (c), per microphone.
  //  0: macro 5 was on and is off now, macro 9 too: two "off" messages, each seeing its flag.
  //  1: macro 3 is on now and was off: one "on" message; the scan of the microphone ends there.
  //  2: both on (values 1 and 2, not alike): no message, the scan ends.
  //  3: nothing changed.
  std::vector<std::uint8_t> saved(192, 0), current(192, 0);
  saved[5] = saved[9] = 1;
  current[48 + 3] = 1;
  saved[48 + 10] = 1;  // after the "on" message of microphone 1: never looked at
  saved[96 + 1] = 2;
  current[96 + 1] = 1;
  saved[96 + 20] = 1;  // after the ended scan of microphone 2
  saved[144 + 7] = current[144 + 7] = 1;
  std::string file = Golden(-1, -1, {}, {}, 0, 1);
  std::copy(saved.begin(), saved.end(), file.begin() + 8);
  ktest::WriteFile(app_ / "Last.cfg", file);

  CTestView* view = NewView();
  for (int i = 0; i < 192; ++i) view->g_Network.m_bEventLamp[i / 48][i % 48] = current[static_cast<std::size_t>(i)];
  view->PostMessage(WM_NET_VOLUME_RECEIVED, 0, 0);
  ui_->Advance(499);
  ASSERT_EQ(screen_.got.size(), 1u);  // WM_LAST_STATE_LOADED only
  screen_.got.clear();
  ui_->Advance(1);

  ASSERT_EQ(screen_.got.size(), 3u);
  auto row = [](std::initializer_list<int> on) {
    std::vector<BYTE> r(48, 0);
    for (int m : on) r[static_cast<std::size_t>(m)] = 1;
    return r;
  };
  EXPECT_EQ(screen_.got[0].wp, 0u);
  EXPECT_EQ(screen_.got[0].lp, 0);
  EXPECT_EQ(screen_.got[0].row, row({5}));
  EXPECT_EQ(screen_.got[1].wp, 0u);
  EXPECT_EQ(screen_.got[1].lp, 0);
  EXPECT_EQ(screen_.got[1].row, row({9}));  // macro 5 was cleared again
  EXPECT_EQ(screen_.got[2].wp, 1u);
  EXPECT_EQ(screen_.got[2].lp, 1);
  EXPECT_EQ(screen_.got[2].row, row({3}));

  EXPECT_EQ(view->g_Network.m_bEventLamp[0][5], 0);
  EXPECT_EQ(view->m_SavedEventFlags[0][5], 0);
  EXPECT_EQ(view->m_SavedEventFlags[0][9], 0);
  EXPECT_EQ(view->m_SavedEventFlags[1][10], 1);
  EXPECT_EQ(view->m_SavedEventFlags[2][20], 1);
  ui_->Advance(2000);
  EXPECT_EQ(screen_.got.size(), 3u);  // once only
}

}  // namespace
