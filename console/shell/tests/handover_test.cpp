// The link's receiver against the console's own screens: answers that lead to work on the
// configuration are handed over to the main view, the operation screen and the device control
// page, whose handlers do the work on the thread that owns the configuration while that thread
// changes it, as the settings pages do. The console is started as it starts (screens, link),
// then the link's own threads are stopped and each case's thread is the receiver for many
// answers, while this thread changes the model and runs its messages until the receiver is through.
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "console/shell/tests/main_view_fixture.h"

namespace {

using namespace viewtest;

// A controller answer as the audio server relays it (FRAME_SERIAL_DATA): 'Z' 91 00 'w',
// LEN = payload + 2 (low byte first), code, seq, payload, the 8-bit sum of the bytes from 0x91
// on, 0x95; the datagram's length field [6..7] holds its own length, big-endian.
Bytes ControllerAnswer(BYTE code, const Bytes& payload = {}, BYTE seq = 0) {
  Bytes f = {0x5A, 0x91, 0x00, 0x77, static_cast<BYTE>((payload.size() + 2) & 0xFF),
             static_cast<BYTE>((payload.size() + 2) >> 8), code, seq};
  f.insert(f.end(), payload.begin(), payload.end());
  unsigned sum = 0;
  for (std::size_t i = 1; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<BYTE>(sum));
  f.push_back(0x95);
  Bytes d = {0x21, 0, 0, 0, 0, 0, static_cast<BYTE>((f.size() + 8) >> 8), static_cast<BYTE>((f.size() + 8) & 0xFF)};
  for (BYTE b : f) d.push_back(b);
  return d;
}

class Handover : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    StartedView();
    // This test's thread is the link's receiver from here on; frames stay in the send queue.
    Link().StopThreads();
    g_SystemConfig.g_hWndManager = view_->m_ManagerWnd.m_hWnd;
    ASSERT_EQ(Link().m_hWndView, viewHwnd_);
    ASSERT_EQ(Link().m_hWndManager, view_->m_ManagerWnd.m_hWnd);
    ASSERT_EQ(Link().m_hWndControl, view_->m_ManagerWnd.m_wndControl.m_hWnd);
    Sent();
    ui_->Pump();
  }

  CNetwork_Wnd& Link() { return view_->g_Network; }
  // One datagram taken by a receiver thread (what it hands over reaches the screens as messages),
  // then this thread's messages.
  void Feed(const Bytes& d) {
    std::atomic<bool> done{false};
    std::thread receiver([&] {
      Link().OnDatagram(d.data(), static_cast<int>(d.size()));
      done = true;
    });
    while (!done) ui_->Pump();
    receiver.join();
    ui_->Pump();
  }
  // The frames queued since the last call, oldest first.
  std::vector<Bytes> Sent() {
    std::vector<Bytes> out;
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (Link().m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.emplace_back(buf.begin(), buf.begin() + length);
    return out;
  }

  // The receiver takes `answers` datagrams from `receive` (one per call) while this thread runs
  // `change` and its messages; then this thread runs what is left. `pumping` (optional) is told
  // when this thread starts and ends running its messages.
  void Race(int answers, const std::function<Bytes(int)>& receive, const std::function<void(int)>& change,
            const std::function<void(bool)>& pumping = nullptr) {
    std::atomic<bool> done{false};
    std::thread receiver([&] {
      for (int i = 0; i < answers; ++i) {
        const Bytes d = receive(i);
        Link().OnDatagram(d.data(), static_cast<int>(d.size()));
      }
      done = true;
    });
    auto pump = [&] {
      if (pumping) pumping(true);
      ui_->Pump();
      if (pumping) pumping(false);
    };
    for (int i = 0; !done; ++i) {
      change(i);
      pump();
      // Room for the receiver to run while this thread runs no messages.
      if (pumping) std::this_thread::yield();
    }
    receiver.join();
    pump();
  }
  static Bytes ScenarioKeys() { return ControllerAnswer('j', Bytes(2 * 322, 0)); }
  // The frames queued so far, kept across calls.
  std::vector<Bytes> frames_;
  void Collect() {
    for (Bytes& d : Sent()) frames_.push_back(std::move(d));
  }
};

// The emergency router saves scenario 0 again and again (a new first step each time, the request
// flagged) while the receiver takes scenario keys and the acknowledgements of the download's
// frames. The main view runs the download on this thread only, and the last save is never wiped:
// its step is the last one sent for the scenario.
TEST_F(Handover, TheScenarioDownloadRunsOnTheInterfaceThreadWhileTheRouterSaves) {
  auto& gc = g_GrolbalControl;
  for (auto& changed : Link().m_bScenarioChanged) changed = 0;
  gc.m_nScenarioSeq = -1;
  gc.m_nScenarioSending = -1;
  int saved = 0;
  auto save = [&](int i) {
    _scenario_info& sc = g_SystemConfig.m_ScenarioTable[0];
    sc.byStepCnt = 1;
    sc.Steps[0].wDuration = static_cast<WORD>(saved = i % 0xFFFE + 1);
    sc.Steps[0].bZone[i % 4] = 1;
    Link().m_bScenarioChanged[0] = 1;
    gc.m_bScenarioSendDone = 0;
    gc.m_bSendTable[11] = 1;
    Collect();
  };
  Race(
      600,
      [&](int i) {
        // Keys and acknowledgements of whichever frame the download last sent.
        if (i % 3 == 0) return ScenarioKeys();
        const int seq = gc.m_nScenarioSeq;
        return ControllerAnswer(0x60, {}, static_cast<BYTE>(seq < 0 ? 0 : seq));
      },
      save);
  // The download of the last save to its end.
  Feed(ScenarioKeys());
  for (int k = 0; k < 1000 && gc.m_bScenarioSendDone != 1; ++k) Feed(ControllerAnswer(0x60, {}, static_cast<BYTE>(gc.m_nScenarioSeq.load())));
  Collect();
  EXPECT_EQ(gc.m_bScenarioSendDone, 1);
  EXPECT_EQ(gc.m_bSendTable[11], 0);
  int last = -1;
  for (const Bytes& d : frames_)
    if (d[14] == 0x24 && d[16] == 0 && d[17] == 0) last = d[18] | (d[19] << 8);
  EXPECT_EQ(last, saved);
}

// The fire settings change the input types and the scenario use while the receiver takes state
// changes of a unit's inputs: the operation screen sorts each change once, on this thread; its
// normal macro (input 1, on and off in turn) runs once per change. Input 1 is a normal-macro
// input only while this thread runs its messages (a kind the link does not know otherwise), so a
// sort on the receiver's thread misses its changes.
TEST_F(Handover, InputChangesAreSortedOnTheInterfaceThreadWhileTheFireSettingsChange) {
  constexpr int kAnswers = 600;
  auto& sc = g_SystemConfig;
  sc.m_bScenarioBypass = 0;
  for (auto& unit : sc.m_FireInputs)
    for (auto& input : unit) input.byType = 9;  // no kind the link knows
  auto word = [](int i) { return static_cast<WORD>(i % 2 ? 0x0003 : 0x0001); };
  markEvents_ = EventCount();
  Race(
      kAnswers,
      [&](int i) {
        const WORD w = word(i);
        return ControllerAnswer('V', {2, 0, 4, static_cast<BYTE>(w & 0xFF), static_cast<BYTE>(w >> 8)});
      },
      [&](int i) {
        sc.m_FireInputs[2][0].byType = static_cast<BYTE>(i % 2 ? 0 : 2);  // fire or EP MIC
        sc.m_bScenarioUse = static_cast<BYTE>(i % 2);
      },
      [&](bool pumping) { sc.m_FireInputs[2][1].byType = static_cast<BYTE>(pumping ? 1 : 9); });
  // Input 1 goes on with every odd answer and off with every even one but the first (counted by
  // their texts among the entries since the mark).
  EXPECT_EQ(CountLogged(L"Normal Macro on Lumo:3 Zone:2!! "), kAnswers / 2);
  EXPECT_EQ(CountLogged(L"Normal Macro off Lumo:3 Zone:2!! "), kAnswers / 2 - 1);
  EXPECT_EQ(WORD{Link().GetLumoInput(2).wInput}, word(kAnswers - 1));
}

// Without a view to take the table keys, nothing reads the configuration on the receiver while
// the group page edits it: the flagged table waits for a later key answer.
TEST_F(Handover, TableKeysWithoutAViewLeaveTheTablesFlaggedWhileAPageEditsThem) {
  Link().m_hWndView = nullptr;
  g_SystemConfig.m_nZoneCount = 4;
  CArray<int, int>& zones = g_SystemConfig.m_Groups[0].arZones;
  Race(
      400, [](int) { return ControllerAnswer('W', Bytes(2 * 67, 0)); },
      [&](int i) {
        if (zones.GetSize() > 8) zones.RemoveAll();
        zones.Add(i % 4);
        g_GrolbalControl.m_bSendTable[1] = 1;
      });
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(g_GrolbalControl.m_bSendTable[1], 1);
  Link().m_hWndView = viewHwnd_;
}

// The PC player's list arrives file by file while this thread reads and empties it: the device
// control page adds every file to the list, on this thread.
TEST_F(Handover, PlayerFilesAreAddedOnTheInterfaceThreadWhileTheListIsEmptied) {
  constexpr int kFiles = 600;
  auto& list = g_SystemConfig.m_Mp3List;
  list.RemoveAll();
  int removed = 0;
  Race(
      kFiles + 1,
      [](int i) {
        // The list's start, then one report per file (index, name length 5, value, name).
        Bytes d = {0x90, 0, 0, 0, 0, 0, 0, 0};
        const Bytes p = i == 0 ? Bytes{3, 'B', 0, 0, kFiles >> 8, kFiles & 0xFF, 0, 0}
                               : Bytes{3, 'C', static_cast<BYTE>((i - 1) >> 8), static_cast<BYTE>(i - 1), 0, 5, 0, 7,
                                       'a', '.', 'm', 'p', '3'};
        d[7] = static_cast<BYTE>(p.size());
        for (BYTE b : p) d.push_back(b);
        return d;
      },
      [&](int) {
        for (int k = 0; k < list.GetSize(); ++k) EXPECT_EQ(CString(list[k].szText), L"a.mp3");
        if (list.GetSize() > 10) {
          removed += static_cast<int>(list.GetSize());
          list.RemoveAll();
        }
      });
  EXPECT_EQ(removed + list.GetSize(), kFiles);
  EXPECT_FALSE(Link().m_bListLoading);
}

}  // namespace
