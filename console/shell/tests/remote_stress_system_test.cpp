// Six remote clients at full rate against the demo installation, while the operator clicks on
// the operation screen: the console runs in this process with the real audio server and the
// controller simulator; six remote PCs (a client-mode audio server each, on loopback addresses of
// their own) log in with accounts of their own and send unit-monitor requests, zone ONs and OFFs
// with a source of their own, output levels and presets, each keeping a few requests in flight.
// What reaches the controller's line is read from the simulator's traffic log: every request
// that must reach it does so once with its own bytes, a zone ON goes out with its own client's
// source only, and no two frames close together on the line carry the same sequence byte.
//
// KELDRA_STRESS_SECONDS sets how long the clients send (default 5); the counts are printed.
//
// Six remote clients at one request a second, each its own mix of zone ONs and OFFs, EQ values
// and unit switches, while the console's operator moves level and EQ faders: a tap on the
// console's local link keeps every message the console sends its remote clients. Once the
// requests end, each client comes to show what the console shows, by the client's own rules for
// each kind of message (common/testsupport/client_view.h): what it got came in the console's
// order, every message that sets no state reached it, and each zone action ended with an unlock.
// KELDRA_STRESS_SECONDS sets how long these clients send too (default 10).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/accounts/Accounts.h"
#include "common/testsupport/client_view.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/devices/Manager_Control_CDP.h"
#include "console/shell/tests/demo_fixture.h"
#include "platform/profile/profile.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/testkit/ui_driver.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;
using consoletest::PumpUntil;

constexpr int kClients = 6;
constexpr int kInFlight = 6;          // requests of a client sent but not yet seen on the line
constexpr int kSeqWindow = 64;        // frames on the line within which a sequence byte must not repeat
constexpr int kFirstUnit = 10;        // client i switches PD unit kFirstUnit + i (0-based)
constexpr BYTE kLevelOff = 161;       // a muted mixing channel
constexpr int kFirstSourceChannel = 6;  // source k is mixed on input channel 6 + k

// ---- the controller's line, as the simulator's traffic log shows it -------------------------------

// One frame the controller received: "HH:MM:SS.mmm rx  NN bytes  5A 91 00 77 LL LL CODE SEQ ..".
struct LineFrame {
  std::string time;
  BYTE code = 0;
  BYTE seq = 0;
  Bytes payload;
};

std::optional<LineFrame> ParseReceived(const std::string& line) {
  if (line.size() < 16 || line.compare(13, 2, "rx") != 0) return std::nullopt;
  const std::size_t at = line.find("bytes  ");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t from = at + 7, to = std::min(line.find("  ", from), line.size());
  Bytes frame;
  std::istringstream hex(line.substr(from, to - from));
  for (std::string b; hex >> b;) frame.push_back(static_cast<BYTE>(std::strtoul(b.c_str(), nullptr, 16)));
  if (frame.size() < 10 || frame[0] != 0x5A || frame.back() != 0x95) return std::nullopt;
  return LineFrame{line.substr(0, 12), frame[6], frame[7], Bytes(frame.begin() + 8, frame.end() - 2)};
}

// Reads the lines the log gained since the last call (from where it stood when opened).
class LogTail {
 public:
  explicit LogTail(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ >= 0) ::lseek(fd_, 0, SEEK_END);
  }
  ~LogTail() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogTail(const LogTail&) = delete;
  LogTail& operator=(const LogTail&) = delete;

  std::vector<LineFrame> Next() {
    std::vector<LineFrame> out;
    char buf[65536];
    for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0;) partial_.append(buf, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
      if (auto f = ParseReceived(partial_.substr(start, end - start))) out.push_back(*f);
    partial_.erase(0, start);
    return out;
  }

 private:
  int fd_;
  std::string partial_;
};

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// ---- what each client sends ------------------------------------------------------------------------

enum Kind { kUnit, kZoneOn, kLevel, kPreset, kZoneOff, kKinds };
const char* const kKindName[kKinds] = {"unit-monitor", "zone ON", "output level", "preset", "zone OFF"};

// Client i's requests, a cycle of seven from its own place (i): PD unit kFirstUnit+i on, zone i
// ON with source i, output i to level 20, preset 1+i, the PD unit off, zone i OFF, output i to
// level 30.
struct Request {
  Kind kind;
  BYTE opcode;
  Bytes data;
  int value;  // the unit's switch (1 on, 0 off) or the level
};

Request RequestOf(int client, long n) {
  const auto i = static_cast<BYTE>(client);
  n += client;  // the clients' zone commands arrive at different times
  switch (n % 7) {
    case 0:
    case 4: {
      const BYTE on = n % 7 == 0 ? 1 : 0;
      return {kUnit, '.', {0, static_cast<BYTE>(kFirstUnit + i), 1, on}, on};
    }
    case 1:
    case 5: {
      // On or off, by zone masks; zone i is bit i of the first mask; the ON's source word.
      const bool on = n % 7 == 1;
      Bytes d(24, 0);
      d[0] = on ? 1 : 0;
      d[2] = static_cast<BYTE>(1u << i);
      if (on) d[22] = static_cast<BYTE>(1u << i);
      return {on ? kZoneOn : kZoneOff, 'p', d, 0};
    }
    case 2:
    case 6: {
      const BYTE level = n % 7 == 2 ? 20 : 30;
      return {kLevel, 'x', {i, 0, level}, level};
    }
    default:
      return {kPreset, 'R', {static_cast<BYTE>(1 + i)}, 1 + i};
  }
}

struct ClientState {
  BYTE slot = 0;
  long sent = 0;
  std::array<std::vector<long>, kKinds> sentAt;  // indexes of the requests sent, by kind
  std::vector<int> unitValues;                   // the unit switches sent, in order
  // What reached the line for this client.
  std::vector<int> unitSeen;
  std::vector<BYTE> levelCodes;
  int presetsSeen = 0;
  int onsSeen = 0;     // zone commands that name this client's zone, on
  int rowsSeen = 0;    // mixing rows of this client's output that carry a source
  std::vector<std::string> foreign;  // rows of this client's output with another source
  std::vector<std::string> sessionLost;

  // Requests known to have passed the client's link: up to the latest one seen on the line.
  long Passed() const {
    long passed = 0;
    auto upTo = [&](Kind k, std::size_t seen) {
      if (seen > 0 && seen <= sentAt[k].size()) passed = std::max(passed, sentAt[k][seen - 1] + 1);
    };
    upTo(kUnit, unitSeen.size());
    upTo(kLevel, levelCodes.size());
    upTo(kPreset, static_cast<std::size_t>(presetsSeen));
    return passed;
  }
  std::size_t Seen() const { return unitSeen.size() + levelCodes.size() + static_cast<std::size_t>(presetsSeen); }
  // Every request that must show on the line has done so.
  bool AllSeen() const {
    return unitSeen.size() == sentAt[kUnit].size() && levelCodes.size() == sentAt[kLevel].size() &&
           static_cast<std::size_t>(presetsSeen) == sentAt[kPreset].size();
  }
};

class RemoteStress : public consoletest::DemoSystem {
 protected:
  // Six accounts of their own (managers, who may also move levels), the zones 1..6 on outputs
  // 0..5 of their own (the others on outputs 6 and 7), a preset for each, and no weekly
  // schedule, which would put its own source on those zones.
  void PrepareInstallation() {
    const CString login = consoletest::Wide(app_ / "INI" / "Login_Cfg.INI");
    CArray<_listmember> users;
    ASSERT_GE(LoadLoginUsers(login, kAccountListReader, CString(), users), 1);
    admin_ = users[0];
    for (int i = 0; i < kClients; ++i) {
      _listmember u{};
      std::swprintf(u.id, 64, L"Client%d", i + 1);
      u.role = ROLE_MANAGER;
      ASSERT_TRUE(SetPassword(u, L"stress"));
      users.Add(u);
    }
    ASSERT_TRUE(SaveLoginUsers(login, users, CString()));
    const std::wstring zones = consoletest::Wide(app_ / "INI" / "Zone_Cfg.INI").GetString();
    for (int z = 0; z < 20; ++z) {
      const std::wstring section = L"Zone " + std::to_wstring(z + 1);
      const std::wstring out = std::to_wstring(z < kClients ? z : 6 + z % 2);
      ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), L"out", out.c_str(), zones.c_str()));
    }
    // Presets 2..7 (one for each client) mix no input into any output, so that a preset run
    // between a client's ONs leaves the outputs' sources to the ONs.
    const std::wstring presets = consoletest::Wide(app_ / "INI" / "Preset_Cfg.INI").GetString();
    auto list = [](const wchar_t* value, int count) {
      std::wstring s = value;
      for (int k = 1; k < count; ++k) s = s + L"," + value;
      return s;
    };
    for (int i = 0; i < kClients; ++i) {
      const std::wstring section = L"Preset " + std::to_wstring(i + 2);
      const std::pair<const wchar_t*, std::wstring> keys[] = {
          {L"Name", L"Client " + std::to_wstring(i + 1)}, {L"Output", list(L"30", 8)}, {L"Input", list(L"30", 16)},
          {L"Mixing", list(L"0", 128)}, {L"EQ", list(L"12", 56)}, {L"Output Source", list(L"0", 8)}};
      for (const auto& [key, value] : keys)
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key, value.c_str(), presets.c_str()));
    }
    ASSERT_TRUE(WritePrivateProfileStringW(L"Preset", L"Total", std::to_wstring(1 + kClients).c_str(), presets.c_str()));
    const std::wstring schedule = consoletest::Wide(app_ / "INI" / "Scheduler_Cfg.INI").GetString();
    ASSERT_TRUE(WritePrivateProfileStringW(L"Schedule", L"Enable", L"0", schedule.c_str()));
    kprofile::FlushCache();
  }

  // Files each frame to the client it belongs to, and checks the sequence bytes.
  void Take(const LineFrame& f) {
    const Bytes& p = f.payload;
    if (f.code == 0x61) return;  // the audio server's acknowledgement of a controller frame
    const int n = static_cast<int>(lineFrames_++);
    if (lastAt_[f.seq] >= 0 && n - lastAt_[f.seq] < kSeqWindow)
      sharedSeq_.push_back(f.time + " seq " + std::to_string(f.seq) + ": command " + Hex(lastCode_[f.seq]) +
                           " and " + Hex(f.code) + ", " + std::to_string(n - lastAt_[f.seq]) + " frames apart");
    lastAt_[f.seq] = n;
    lastCode_[f.seq] = f.code;

    switch (f.code) {
      case 0x90:  // a device register frame: a PD unit's power register written
        if (p.size() >= 17 && p[0] == '[' && Le16(&p[2]) == 0x0202 && p[6] == 0x80 && Le16(&p[12]) == 0x041D) {
          const int client = Le16(&p[4]) - 1 - kFirstUnit;
          if (client >= 0 && client < kClients) clients_[client].unitSeen.push_back(p[15]);
        }
        break;
      case 0x17:  // one output's level
        if (p.size() >= 2 && p[0] < kClients) clients_[p[0]].levelCodes.push_back(p[1]);
        break;
      case 0x3D:  // a preset run
        if (p.size() >= 1 && p[0] >= 1 && p[0] <= kClients) ++clients_[p[0] - 1].presetsSeen;
        break;
      case 0x05:  // a zone command: an ON names the zones of one client only
        if (p.size() >= 21 && p[0] == 0) {
          const WORD unit0 = Le16(&p[1]);
          int others = 0;
          for (int u = 1; u < 10; ++u) others |= Le16(&p[1 + 2 * u]);
          for (int i = 0; i < kClients; ++i)
            if (unit0 & (1u << i)) ++clients_[i].onsSeen;
          if ((unit0 & (unit0 - 1)) != 0 || (unit0 & ~0x3Fu) != 0 || others)
            mixedOns_.push_back(f.time + " zone ON of unit 0 mask " + Hex(unit0) + (others ? " and other units" : ""));
        }
        break;
      case 0x35:  // a mixing row: head = output; the channels not muted are its sources
        if (p.size() >= 17 && p[0] < kClients) {
          ClientState& c = clients_[p[0]];
          bool any = false, other = false;
          for (int ch = 0; ch < 16; ++ch) {
            if (p[1 + ch] == kLevelOff) continue;
            any = true;
            other = other || ch != kFirstSourceChannel + p[0];
          }
          if (any) ++c.rowsSeen;
          if (other) c.foreign.push_back(f.time + " seq " + std::to_string(f.seq) + " row" + HexBytes(p));
        }
        break;
      default:
        break;
    }
  }

  void Send(int i) {
    ClientState& c = clients_[i];
    const Request r = RequestOf(i, c.sent);
    remote_[i].Send(orvextest::RemoteRequest(c.slot, r.opcode, r.data, static_cast<BYTE>(c.sent)));
    c.sentAt[r.kind].push_back(c.sent);
    if (r.kind == kUnit) c.unitValues.push_back(r.value);
    ++c.sent;
  }

  // Reads what the remote PCs got (a session that ended is noted) and what reached the line.
  void Observe(LogTail& tail) {
    for (int i = 0; i < kClients; ++i)
      for (auto d = remote_[i].Waiting(); d; d = remote_[i].Waiting())
        if (d->size() >= 11 && (*d)[0] == 0x36 && (*d)[8] == 3 && (*d)[10] == 0 && ((*d)[9] == 4 || (*d)[9] == 6))
          clients_[i].sessionLost.push_back("status " + std::to_string((*d)[9]));
    for (const LineFrame& f : tail.Next()) Take(f);
  }

  static std::string HexBytes(const Bytes& b) {
    std::string s;
    for (BYTE v : b) s += " " + Hex(v);
    return s;
  }
  static std::string Hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", v);
    return s;
  }

  // Lines of the console's debug log that contain text.
  int DebugLines(const std::string& text) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(app_)) {
      if (e.path().filename().string().rfind("debug_", 0) != 0) continue;
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    }
    return n;
  }

  _listmember admin_{};
  ClientState clients_[kClients];
  long lineFrames_ = 0;
  std::array<long, 256> lastAt_ = [] {
    std::array<long, 256> a{};
    a.fill(-1);
    return a;
  }();
  std::array<BYTE, 256> lastCode_{};
  std::vector<std::string> sharedSeq_, mixedOns_;
};

// The first difference of two sequences, or empty when they are equal.
template <class T>
std::string Difference(const std::vector<T>& sent, const std::vector<T>& seen) {
  std::size_t k = 0;
  while (k < sent.size() && k < seen.size() && sent[k] == seen[k]) ++k;
  if (k == sent.size() && k == seen.size()) return "";
  return "sent " + std::to_string(sent.size()) + ", reached " + std::to_string(seen.size()) + ", first difference at " +
         std::to_string(k);
}

std::string Listed(const std::vector<std::string>& lines, std::size_t most = 12) {
  std::string s;
  for (std::size_t k = 0; k < lines.size() && k < most; ++k) s += "\n  " + lines[k];
  if (lines.size() > most) s += "\n  ... " + std::to_string(lines.size() - most) + " more";
  return s;
}

TEST_F(RemoteStress, SixClientsAtFullRateWhileTheOperatorClicksReachTheControllerOnceEach) {
  const char* env = std::getenv("KELDRA_STRESS_SECONDS");
  const int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
  ASSERT_NO_FATAL_FAILURE(PrepareInstallation());

  ASSERT_TRUE(app_obj_.InitInstance());
  CMyVemo_MultiView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([] { return g_SystemConfig.m_bLinkUp == 1 && !g_GrolbalControl.m_bStartupPending; }, 60000));
  CManagerWnd& screen = view->m_ManagerWnd;
  ASSERT_EQ(g_SystemConfig.m_Zones[5].nOut, 5);

  // The six remote PCs log in, each with its own account.
  std::string address = ktest::LoopbackAddress();
  for (int i = 0; i < kClients; ++i) {
    address = orvextest::NextLoopback(address);
    remote_[i].pump = [] { kui::PumpUntilIdle(); };
    ASSERT_TRUE(remote_[i].Start(ORVEX_PROGRAM, remoteDir_[i].path(), address));
    const auto status = remote_[i].LogIn("Client" + std::to_string(i + 1), "stress", ktest::LoopbackAddress());
    ASSERT_TRUE(status.has_value() && (*status)[9] == 1) << "client " << i + 1;
    const auto record = remote_[i].Next(0x30, 0x11, 15000);
    ASSERT_TRUE(record.has_value()) << "client " << i + 1;
    clients_[i].slot = (*record)[1];
  }

  // The administrator at the console, on the device panels with the CD player.
  g_GrolbalControl.m_CurrentUser = admin_;
  g_GrolbalControl.m_bLocked = 0;
  ktest::UiDriver ui;
  CManager_Group_Wnd& zones = screen.m_wndGroup;
  CManager_Control_Wnd& control = screen.m_wndControl;
  ui.Click(control.m_hWnd, control.m_rcTab[3].CenterPoint());
  ASSERT_TRUE(control.m_pCDP && control.m_pCDP->IsWindowVisible());
  CManager_Control_CDP& cd = *control.m_pCDP;
  // The operator's clicks, in turn: zones that are no client's, sources, groups, the first two
  // zone pages and the CD player's keys. None of them starts a broadcast.
  int clicks = 0;
  auto click = [&] {
    const int k = clicks++;
    switch (k % 6) {
      case 0: {
        const int slot = zones.m_nZoneSlot[kClients + (k / 6) % (20 - kClients)];
        if (slot >= 0) ui.Click(zones.m_hWnd, zones.m_rcCell[slot].CenterPoint());
        break;
      }
      case 1:
        if (CBmpButton* b = screen.m_wndSource.m_pSourceBtn[(k / 6) % 4]) ui.Click(screen.m_wndSource.m_hWnd, b->m_rcButton.CenterPoint());
        break;
      case 2:
        ui.Click(cd.m_hWnd, cd.m_rcTransport[CManager_Control_CDP::kPlayButton].CenterPoint());
        break;
      case 3:
        if (CBmpButton* b = zones.m_pGroupBtn[(k / 6) % 3]) ui.Click(zones.m_hWnd, b->m_rcButton.CenterPoint());
        break;
      case 4:
        ui.Click(cd.m_hWnd, cd.m_rcTransport[CManager_Control_CDP::kStopButton].CenterPoint());
        break;
      default:
        if (CBmpButton* b = zones.m_pPageBtn[(k / 6) % 2]) ui.Click(zones.m_hWnd, b->m_rcButton.CenterPoint());
        break;
    }
  };

  // Full rate: each client keeps kInFlight requests between its own link and the line.
  LogTail tail(app_ / "zorn-sim.log");
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  auto nextClick = start;
  while (Clock::now() < end) {
    kui::PumpUntilIdle();
    Observe(tail);
    for (int i = 0; i < kClients; ++i)
      while (clients_[i].sent - clients_[i].Passed() < kInFlight) Send(i);
    if (Clock::now() >= nextClick) {
      click();
      nextClick += std::chrono::milliseconds(20);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The requests still on their way: until all have shown or none has for 15 s.
  std::size_t lastSeen = 0;
  auto lastMove = Clock::now();
  for (;;) {
    kui::PumpUntilIdle();
    Observe(tail);
    bool all = true;
    std::size_t seen = 0;
    for (const ClientState& c : clients_) {
      all = all && c.AllSeen();
      seen += c.Seen();
    }
    if (all) break;
    if (seen != lastSeen) {
      lastSeen = seen;
      lastMove = Clock::now();
    } else if (Clock::now() - lastMove > std::chrono::seconds(15)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  // The counts of the run, then the checks.
  long requests = 0;
  for (const ClientState& c : clients_) requests += c.sent;
  std::printf("%ld requests of %d clients in %d s (%.1f s with the last ones), %ld frames on the line, %d clicks, "
              "%zu modal boxes\n",
              requests, kClients, seconds, elapsed, lineFrames_, clicks, ui.Shown().size());
  for (int i = 0; i < kClients; ++i) {
    const ClientState& c = clients_[i];
    std::printf("client %d: %ld sent; unit-monitor %zu/%zu, levels %zu/%zu, presets %d/%zu, zone ONs %d of %zu "
                "(rows %d), OFFs %zu\n",
                i + 1, c.sent, c.unitSeen.size(), c.sentAt[kUnit].size(), c.levelCodes.size(), c.sentAt[kLevel].size(),
                c.presetsSeen, c.sentAt[kPreset].size(), c.onsSeen, c.sentAt[kZoneOn].size(), c.rowsSeen,
                c.sentAt[kZoneOff].size());
  }
  // A handshake that its timer had to free is one whose acknowledgement was lost, wiped or late:
  // every ON, OFF or preset run was refused until then. Counted for the long runs' report.
  std::printf("handshakes freed by their timers: zone commands %d, preset runs %d\n",
              DebugLines("Zone command: no acknowledgement"), DebugLines("Preset run: no acknowledgement"));
  // The console's debug log (which notes each preset run) says the send queue refused nothing.
  ASSERT_GT(DebugLines("run command"), 0);
  EXPECT_EQ(DebugLines("Send queue full"), 0) << "the console refused frames: the clients sent faster than the line takes";
  for (int i = 0; i < kClients; ++i) {
    const ClientState& c = clients_[i];
    SCOPED_TRACE("client " + std::to_string(i + 1));
    EXPECT_GT(c.sent, 2 * 7);
    EXPECT_TRUE(c.sessionLost.empty()) << Listed(c.sessionLost);
    // Each unit-monitor request once, in order, with its own switch.
    EXPECT_EQ(Difference(c.unitValues, c.unitSeen), "") << kKindName[kUnit];
    // Each level once: the two levels alternate.
    EXPECT_EQ(c.levelCodes.size(), c.sentAt[kLevel].size()) << kKindName[kLevel];
    std::size_t repeated = 1;
    while (repeated < c.levelCodes.size() && c.levelCodes[repeated] != c.levelCodes[repeated - 1]) ++repeated;
    EXPECT_GE(repeated, c.levelCodes.size()) << "level " << repeated << " came twice or one was lost";
    EXPECT_EQ(static_cast<std::size_t>(c.presetsSeen), c.sentAt[kPreset].size()) << kKindName[kPreset];
    // A zone ON goes out at most once (the console takes none while the last zone command
    // waits for its acknowledgement) and with its own client's source only.
    EXPECT_LE(static_cast<std::size_t>(c.onsSeen), c.sentAt[kZoneOn].size());
    EXPECT_LE(static_cast<std::size_t>(c.rowsSeen), c.sentAt[kZoneOn].size());
    EXPECT_TRUE(c.foreign.empty()) << "zone ONs with another client's source:" << Listed(c.foreign);
  }
  int rows = 0;
  for (const ClientState& c : clients_) rows += c.rowsSeen;
  EXPECT_GT(rows, 0) << "no zone ON went out";
  EXPECT_TRUE(mixedOns_.empty()) << "zone ONs naming other clients' zones:" << Listed(mixedOns_);
  EXPECT_TRUE(sharedSeq_.empty()) << "frames sharing a sequence byte:" << Listed(sharedSeq_);

  // Every audio server still runs (a sanitizer that reported in one would have stopped it).
  EXPECT_TRUE(consoletest::Alive(consoletest::ReadPid(app_ / "orvex.pid")));
  for (int i = 0; i < kClients; ++i) {
    EXPECT_TRUE(remote_[i].orvex.Running()) << "client " << i + 1 << ": "
                                            << ktest::ReadFile(remoteDir_[i].path() / "orvex.err");
  }
}


// ---- what the remote clients see -------------------------------------------------------------------

// The console's link port moved to kConsolePort (it listens one above): the tap hands on what the
// console sends to the server's port, keeping each message to remote clients (FRAME_REMOTE) with
// its time, and hands the server's datagrams (to the console's usual port) on to the console's.
class ConsoleTap {
 public:
  static constexpr std::uint16_t kConsolePort = 4200, kServerPort = 4100, kAnswerPort = 4101;
  struct Message {
    Bytes bytes;
    Clock::time_point at;
  };

  bool Start() {
    if (!fromConsole_.Open() || !fromConsole_.BindLocalLink(kConsolePort) || !fromServer_.Open() ||
        !fromServer_.BindLocalLink(kAnswerPort) || !toServer_.Open() || !toServer_.BindLocalLink(0) ||
        !toConsole_.Open() || !toConsole_.BindLocalLink(0))
      return false;
    run_ = true;
    threads_[0] = std::thread([this] { Relay(fromConsole_, toServer_, kServerPort, true); });
    threads_[1] = std::thread([this] { Relay(fromServer_, toConsole_, kConsolePort + 1, false); });
    return true;
  }
  ~ConsoleTap() {
    run_ = false;
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  std::vector<Message> Messages() {
    std::lock_guard lk(m_);
    return messages_;
  }

 private:
  void Relay(knet::UdpSocket& in, knet::UdpSocket& out, std::uint16_t port, bool keep) {
    const std::string address = knet::LoopbackAddress();
    Bytes buf(65536);
    while (run_) {
      const int n = in.RecvFrom(buf.data(), buf.size(), nullptr, 20);
      if (n <= 0) continue;
      if (keep && n > 9 && buf[0] == 0x30) {
        std::lock_guard lk(m_);
        messages_.push_back({Bytes(buf.begin(), buf.begin() + n), Clock::now()});
      }
      out.SendTo(buf.data(), static_cast<std::size_t>(n), address, port);
    }
  }

  knet::UdpSocket fromConsole_, fromServer_, toServer_, toConsole_;
  std::atomic<bool> run_{false};
  std::thread threads_[2];
  std::mutex m_;
  std::vector<Message> messages_;
};

class RemoteClientsSee : public RemoteStress {
 protected:
  struct Seen {
    Bytes bytes;
    Clock::time_point at;
  };
  struct ZoneAction {
    Clock::time_point sent;
    std::optional<Clock::time_point> unlocked;
  };
  struct Client {
    std::vector<Seen> seen;  // the console's messages to every client, as they came
    std::vector<ZoneAction> zoneActions;
    bool locked = false;  // after a zone action, until an unlock comes (as the remote client)
    bool zoneOn = false;
    long sent = 0;
    std::vector<std::string> sessionLost;
  };

  void Receive(int i) {
    Client& c = clientsSeen_[i];
    for (auto d = remote_[i].Waiting(); d; d = remote_[i].Waiting()) {
      const Bytes& b = *d;
      if (b.size() >= 11 && b[0] == 0x36 && b[8] == 3 && b[10] == 0 && (b[9] == 4 || b[9] == 6))
        c.sessionLost.push_back("status " + std::to_string(b[9]));
      if (b.size() < 10 || b[0] != 0x30 || b[1] != 0) continue;
      c.seen.push_back({b, Clock::now()});
      if (b[8] == 0x4C && b.size() >= 13 && b[12] != 0) {
        c.locked = false;
        for (ZoneAction& a : c.zoneActions)
          if (!a.unlocked) a.unlocked = Clock::now();
      }
    }
  }

  // Client i's next request: a zone action (its zone ON with its source, or OFF) when it is not
  // locked, an EQ value of its output, or its PD unit on or off.
  void SendNext(int i) {
    Client& c = clientsSeen_[i];
    const auto me = static_cast<BYTE>(i);
    const long n = c.sent++;
    if (n % 3 == 0 && !c.locked) {
      c.zoneOn = !c.zoneOn;
      Bytes d(24, 0);
      d[0] = c.zoneOn ? 1 : 0;
      d[2] = static_cast<BYTE>(1u << i);
      if (c.zoneOn) d[22] = static_cast<BYTE>(1u << i);
      remote_[i].Send(orvextest::RemoteRequest(slot_[i], 'p', d, static_cast<BYTE>(n)));
      c.locked = true;
      c.zoneActions.push_back({Clock::now(), std::nullopt});
    } else if (n % 3 == 2) {
      const BYTE on = (n / 3) % 2 == 0 ? 1 : 0;
      remote_[i].Send(orvextest::RemoteRequest(slot_[i], '.', {0, static_cast<BYTE>(kFirstUnit + i), 1, on},
                                               static_cast<BYTE>(n)));
    } else {
      const Bytes eq = {me, static_cast<BYTE>(n % 7), static_cast<BYTE>(6 + n % 12)};
      remote_[i].Send(orvextest::RemoteRequest(slot_[i], 'y', eq, static_cast<BYTE>(n)));
    }
  }

  Client clientsSeen_[kClients];
  BYTE slot_[kClients] = {};
  ConsoleTap tap_;
};

TEST_F(RemoteClientsSee, EveryChangeOfTheConsoleAtARequestASecondEach) {
  const char* env = std::getenv("KELDRA_STRESS_SECONDS");
  const int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 10;
  ASSERT_NO_FATAL_FAILURE(PrepareInstallation());
  // The console's and the servers' link port (the servers listen for remote PCs two above).
  int portFiles = 0;
  for (const char* name : {"System_Cfg.INI", "System_Cfg.QXF"}) {
    if (!fs::exists(app_ / "INI" / name)) continue;
    ++portFiles;
    ASSERT_TRUE(WritePrivateProfileStringW(L"NETWORK", L"Port", std::to_wstring(ConsoleTap::kConsolePort).c_str(),
                                           consoletest::Wide(app_ / "INI" / name).GetString()));
  }
  ASSERT_GT(portFiles, 0);
  kprofile::FlushCache();
  ASSERT_TRUE(tap_.Start());

  ASSERT_TRUE(app_obj_.InitInstance());
  CMyVemo_MultiView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([] { return g_SystemConfig.m_bLinkUp == 1 && !g_GrolbalControl.m_bStartupPending; }, 60000));
  ASSERT_EQ(view->g_Network.m_nPort, ConsoleTap::kConsolePort);

  // The six remote PCs log in, each with its own account, and end a download as the client does
  // (the console then sends its states and the units' status).
  std::string address = ktest::LoopbackAddress();
  for (int i = 0; i < kClients; ++i) {
    address = orvextest::NextLoopback(address);
    remote_[i].pump = [] { kui::PumpUntilIdle(); };
    ASSERT_TRUE(remote_[i].Start(ORVEX_PROGRAM, remoteDir_[i].path(), address));
    const auto status = remote_[i].LogIn("Client" + std::to_string(i + 1), "stress", ktest::LoopbackAddress(), 10,
                                         ConsoleTap::kConsolePort);
    ASSERT_TRUE(status.has_value() && (*status)[9] == 1) << "client " << i + 1;
    const auto record = remote_[i].Next(0x30, 0x11, 15000);
    ASSERT_TRUE(record.has_value()) << "client " << i + 1;
    slot_[i] = (*record)[1];
  }
  for (int i = 0; i < kClients; ++i) remote_[i].Send(orvextest::RemoteRequest(slot_[i], 0x6F));
  // From here on every message to every client counts: all six sessions have their queues.
  const std::size_t first = tap_.Messages().size();

  // One request a second each, the clients a sixth of a second apart; meanwhile the console's
  // operator moves its faders about three times a second: one strip, all strips (index 255), an
  // EQ band, all levels at once, as the control page tells the clients.
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  auto nextSend = start, nextMove = start;
  int next = 0, move = 0;
  while (Clock::now() < end) {
    kui::PumpUntilIdle();
    for (int i = 0; i < kClients; ++i) Receive(i);
    if (Clock::now() >= nextSend) {
      SendNext(next);
      next = (next + 1) % kClients;
      nextSend += std::chrono::milliseconds(1000 / kClients);
    }
    if (Clock::now() >= nextMove) {
      const int m = move++;
      const auto level = static_cast<BYTE>(5 + (m * 7) % 45);
      switch (m % 4) {
        case 0:
          view->g_Network.SendLevelChangeToClients(1, m % 12 == 0 ? 255 : static_cast<BYTE>(m % 16), level);
          break;
        case 1:
          view->g_Network.SendLevelChangeToClients(2, m % 12 == 1 ? 255 : static_cast<BYTE>(m % 8), level);
          break;
        case 2:
          view->g_Network.SendEqChangeToClients(static_cast<BYTE>(m % 8), static_cast<BYTE>(m % 7), static_cast<BYTE>(m % 25));
          break;
        default: {
          BYTE outputs[8], inputs[16];
          for (int o = 0; o < 8; ++o) outputs[o] = static_cast<BYTE>((level + 3 * o) % 51);
          for (int s = 0; s < 16; ++s) inputs[s] = static_cast<BYTE>((level + 2 * s) % 51);
          view->g_Network.SendLevelsToClients(outputs, inputs);
          break;
        }
      }
      nextMove += std::chrono::milliseconds(300);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Then, with no request more, each client must come to show what the console shows, by the
  // client's own rules for each kind of message, every message that sets no state having reached
  // it, in the console's order. The console goes on sending (the units' status): the clients are
  // judged at a moment when each has caught up, waited for up to a minute.
  struct Judgement {
    std::string orderFaults, differences;
    std::size_t eventsSent = 0, eventsGot = 0;
    long locked = 0;
  };
  std::vector<ConsoleTap::Message> pushes;
  clientview::View console;
  std::array<Judgement, kClients> judged;
  auto judge = [&] {
    const std::vector<ConsoleTap::Message> all = tap_.Messages();
    pushes.clear();
    for (std::size_t k = first; k < all.size(); ++k)
      if (all[k].bytes[1] == 0) pushes.push_back(all[k]);
    console = clientview::View();
    for (const ConsoleTap::Message& m : pushes) console.Apply(m.bytes);
    bool all_ = true;
    for (int i = 0; i < kClients; ++i) {
      const Client& c = clientsSeen_[i];
      Judgement& j = judged[static_cast<std::size_t>(i)];
      j = Judgement();
      clientview::View view;
      // The client's messages in the console's order: each is the console's next or a later one.
      // Those before the first of the counted ones were sent before all sessions had their queues.
      std::size_t next = 0;
      bool started = false;
      for (const Seen& seen : c.seen) {
        const std::size_t bound = started ? pushes.size() : std::min<std::size_t>(pushes.size(), 200);
        std::size_t k = next;
        while (k < bound && pushes[k].bytes != seen.bytes) ++k;
        if (k < bound) {
          view.Apply(seen.bytes);
          next = k + 1;
          started = true;
          continue;
        }
        if (!started) continue;
        // Not after the last one: an earlier message that came late (applied all the same, so
        // that what the client shows is judged too), or one the console never sent.
        k = 0;
        while (k < next && pushes[k].bytes != seen.bytes) ++k;
        if (k < next) view.Apply(seen.bytes);
        if (j.orderFaults.size() < 2000)
          j.orderFaults += " opcode " + Hex(seen.bytes[8]) + " seq " + std::to_string(seen.bytes[9]) +
                           (k < next ? " (console message " + std::to_string(k) + ")" : std::string(" (never sent)")) +
                           " after console message " + std::to_string(next - 1) + ";";
      }
      j.differences = view.Differences(console);
      j.eventsSent = console.events.size();
      j.eventsGot = view.events.size();
      const bool eventsEqual = view.events == console.events;
      for (const ZoneAction& a : c.zoneActions) j.locked += a.unlocked ? 0 : 1;
      all_ = all_ && j.orderFaults.empty() && j.differences.empty() && eventsEqual && j.locked == 0;
    }
    return all_;
  };
  const auto sendingEnded = Clock::now();
  bool caughtUp = false;
  while (!caughtUp && Clock::now() < sendingEnded + std::chrono::seconds(60)) {
    const auto until = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < until) {
      kui::PumpUntilIdle();
      for (int i = 0; i < kClients; ++i) Receive(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    caughtUp = judge();
    // A message out of order stays so: no need to wait longer.
    if (std::any_of(judged.begin(), judged.end(), [](const Judgement& j) { return !j.orderFaults.empty(); })) break;
  }

  // The counts, then the checks.
  long requests = 0, zoneActions = 0;
  std::vector<double> unlockMs;
  for (const Client& c : clientsSeen_) {
    requests += c.sent;
    for (const ZoneAction& a : c.zoneActions) {
      ++zoneActions;
      if (a.unlocked) unlockMs.push_back(std::chrono::duration<double, std::milli>(*a.unlocked - a.sent).count());
    }
  }
  std::sort(unlockMs.begin(), unlockMs.end());
  std::printf("%ld requests of %d clients in %d s, %zu messages to every client (%zu events), %ld zone actions, "
              "%zu unlocked (median %.0f ms, most %.0f ms); the clients caught up %.1f s after the last request\n",
              requests, kClients, seconds, pushes.size(), console.events.size(), zoneActions, unlockMs.size(),
              unlockMs.empty() ? 0.0 : unlockMs[unlockMs.size() / 2], unlockMs.empty() ? 0.0 : unlockMs.back(),
              std::chrono::duration<double>(Clock::now() - sendingEnded).count());
  std::map<int, int> kinds;
  for (const ConsoleTap::Message& m : pushes) ++kinds[m.bytes[8]];
  std::string kindCounts;
  for (const auto& [kind, count] : kinds) kindCounts += " " + Hex(static_cast<unsigned>(kind)) + " x" + std::to_string(count);
  std::printf("messages by kind:%s\n", kindCounts.c_str());
  ASSERT_GT(pushes.size(), static_cast<std::size_t>(seconds));
  for (int i = 0; i < kClients; ++i) {
    const Client& c = clientsSeen_[i];
    const Judgement& j = judged[static_cast<std::size_t>(i)];
    SCOPED_TRACE("client " + std::to_string(i + 1));
    EXPECT_TRUE(c.sessionLost.empty()) << Listed(c.sessionLost);
    EXPECT_EQ(j.orderFaults, "") << "messages out of the console's order";
    EXPECT_EQ(j.differences, "") << "what the client shows against what the console shows";
    EXPECT_EQ(j.eventsGot, j.eventsSent) << "messages that set no state";
    EXPECT_EQ(j.locked, 0) << "of " << c.zoneActions.size() << " zone actions without their unlock";
  }
  EXPECT_TRUE(caughtUp);
}

}  // namespace
