// The monitored field units (PD, PB, SC and AFD) on the bus behind the controller: device
// register frames, the units' answers, and the device monitor thread that polls one unit per turn,
// counts the units that stop answering and reports them.
#include <algorithm>
#include <cstring>
#include <utility>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/sys/clock.h"
#include "platform/ui/winuser.h"

namespace {

const wchar_t* const kMonitoring = L" Monitoring : ";
const wchar_t* const kNetwork = L" Network : ";

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void PutLe16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v & 0xFF);
  p[1] = static_cast<BYTE>(v >> 8);
}

// The device frame: '[' 00 address unit function seq length address2 register header-check,
// data, data-check, ']'; 16-bit fields little-endian.
constexpr int kDevHeader = 15;   // '[' up to the header checksum
constexpr int kDevTrailer = 2;   // data checksum and ']'
constexpr int kDevAt = static_cast<int>(klink::kFramePayload);  // '[' in the controller frame
// The most data a write carries: the datagram must fit the send queue's slot.
constexpr int kMaxDeviceData = static_cast<int>(CQue::kMaxLength) - static_cast<int>(klink::kHeaderSize) -
                               static_cast<int>(klink::kFrameOverhead) - kDevHeader - kDevTrailer;

HWND MonitorDialog(int kind) {
  switch (kind) {
    case 0: return g_SystemConfig.g_hWndMonPD;
    case 1: return g_SystemConfig.g_hWndMonPB;
    case 2: return g_SystemConfig.g_hWndMonSC;
    case 3: return g_SystemConfig.g_hWndMonAFD;
    default: return nullptr;
  }
}

std::atomic<int>& MissCount(int kind, int unit) { return g_SystemConfig.m_nUnitMissCount[kind][unit]; }

}  // namespace

const CNetwork_Wnd::UnitKind CNetwork_Wnd::kKinds[kUnitKinds] = {
    {L"PD", DEVICE_ADDRESS_PD, kPdUnits, CPD::kImageSize, WM_NET_PD_STATUS},
    {L"PB", DEVICE_ADDRESS_PB, kPbUnits, CPB::kImageSize, WM_NET_PB_STATUS},
    {L"SC", DEVICE_ADDRESS_SC, kScUnits, CSC::kImageSize, WM_NET_SC_STATUS},
    {L"AFD", DEVICE_ADDRESS_AFD, kAfdUnits, CFD::kImageSize, WM_NET_AFD_STATUS},
};
static_assert(CNetwork_Wnd::kPdUnits == MAX_MONITOR_UNIT && CNetwork_Wnd::kUnitKinds == MONITOR_KINDS);

int CNetwork_Wnd::KindOfAddress(WORD address) {
  for (int k = 0; k < kUnitKinds; ++k)
    if (kKinds[k].address == address) return k;
  return -1;
}

CZRProtocolCtrl* CNetwork_Wnd::UnitCtrl(int kind, int unit) const {
  if (kind < 0 || kind >= kUnitKinds || unit < 0 || unit >= kKinds[kind].units) return nullptr;
  switch (kind) {
    case 0: return m_pPdCtrl[unit].get();
    case 1: return m_pPbCtrl[unit].get();
    case 2: return m_pScCtrl[unit].get();
    default: return m_pAfdCtrl[unit].get();
  }
}

int CNetwork_Wnd::UnitsInUse(int kind) {
  if (kind < 0 || kind >= kUnitKinds) return 0;
  const _monitoring_info mon = g_SystemConfig.GetMonitoring();  // also on the device monitor's thread
  if (!mon.bUse[kind]) return 0;
  return std::clamp(mon.nCount[kind], 0, kKinds[kind].units);
}

// ---- device register frames --------------------------------------------------------------------

int CNetwork_Wnd::SendDeviceRequest(WORD reg, const BYTE* data, WORD address, WORD unit, BYTE function,
                                    WORD address2, WORD length) {
  if (g_GrolbalControl.m_nLinkLampState == 0) return 0;
  const bool read = function == kDeviceRead;
  const int carried = read ? 1 : length;
  if (!read && ((length > 0 && !data) || carried > kMaxDeviceData)) return 0;
  std::vector<BYTE> dev(static_cast<std::size_t>(kDevHeader + carried + kDevTrailer), 0);
  dev[0] = klink::kDeviceFrameStart;
  dev[1] = 0x00;
  PutLe16(&dev[2], address);
  PutLe16(&dev[4], unit);
  dev[6] = function;
  dev[7] = m_nDeviceSeq.fetch_add(1);  // every built frame takes the next device sequence
  PutLe16(&dev[8], length);
  PutLe16(&dev[10], address2);
  PutLe16(&dev[12], reg);
  dev[14] = Checksum(&dev[1], 13);
  if (read) {
    // A read carries 0x01; its check byte counts zero bytes up to the length asked for.
    dev[kDevHeader] = 0x01;
    dev[kDevHeader + 1] = Checksum(&dev[kDevHeader], 1);
  } else {
    if (carried > 0) std::memcpy(&dev[kDevHeader], data, static_cast<std::size_t>(carried));
    dev[static_cast<std::size_t>(kDevHeader + carried)] = Checksum(&dev[kDevHeader], carried);
  }
  dev.back() = klink::kDeviceFrameEnd;
  QueueNextFrame([&](BYTE seq) {
    std::vector<BYTE> d = klink::BuildSerialWrite(0x90, seq, dev);
    klink::SetLengthField(d, static_cast<std::uint16_t>(d.size() - 7), true);
    return d;
  });
  return 1;
}

void CNetwork_Wnd::OnDeviceAnswer(const BYTE* frame, int length) {
  if (!frame || length <= kDevAt || frame[kDevAt] != klink::kDeviceFrameStart) return;
  // Every device answer ends the monitor's wait, whatever it carries.
  struct Wake {
    HANDLE event;
    ~Wake() {
      if (event) SetEvent(event);
    }
  } wake{m_hMonitorEvent};
  // The header must lie inside the frame, before its sum and end byte.
  const int tail = 2;
  if (length < kDevAt + kDevHeader + tail) return;
  const BYTE* dev = frame + kDevAt;
  const int kind = KindOfAddress(Le16(dev + 2));
  if (kind < 0) return;  // an address of no monitored kind only wakes the monitor
  const int u = Le16(dev + 4);
  CZRProtocolCtrl* ctrl = UnitCtrl(kind, u - 1);
  if (!ctrl) return;  // no such unit: nothing is stored
  // The block: as many bytes as its length field says, but never more than the frame carries
  // before the data check, ']', the sum and the end byte.
  const int carried = std::max(0, length - kDevAt - kDevHeader - kDevTrailer - tail);
  const int n = std::min<int>(Le16(dev + 8), carried);
  ctrl->m_byFunction = dev[6];
  ctrl->m_wAddress2 = Le16(dev + 10);
  ctrl->m_wRegister = Le16(dev + 12);
  ctrl->ParseRegisterBlock(dev + kDevHeader, n);

  const int slot = kind * kPdUnits + (u - 1);
  // A version line is posted for the unit's version answer only: a status answer still on its
  // way when the list opened would otherwise use up the unit's one line with no text.
  if (g_GrolbalControl.m_bVersionListing == 1 && ctrl->m_wRegister == kVersionRegister &&
      m_bVersionShown[slot].exchange(1) == 0)
    ::PostMessage(g_SystemConfig.g_hWndVersion, WM_NET_UNIT_VERSION, static_cast<WPARAM>(kind), u - 1);
  if (HWND dialog = MonitorDialog(kind)) ::PostMessage(dialog, kKinds[kind].statusMessage, static_cast<WPARAM>(u - 1), 0);
  m_bUnitCommError[slot] = 0;
  // The unit answers: its misses start over (the monitor dialogs do the same at each status).
  MissCount(kind, u - 1) = 0;
  m_nAnswerKind = kind;
  m_nAnswerUnit = u - 1;
}

void CNetwork_Wnd::MarkAllUnitsCommError() {
  for (int k = 0; k < kUnitKinds; ++k)
    for (int u = 0; u < UnitsInUse(k); ++u) {
      if (MissCount(k, u) > 2) continue;  // reported already
      g_EventLog.LogEvent(kMonitoring, L"%s [%d] communication error ", kKinds[k].text, u + 1);
      m_bUnitCommError[k * kPdUnits + u] = 1;
      MissCount(k, u) = 3;
    }
  for (auto& flag : m_bUnitCommError) flag = 1;
}

// ---- the device monitor thread -----------------------------------------------------------------

bool CNetwork_Wnd::MonitorCheck(MonitorState& s, bool timedOut) {
  auto& gc = g_GrolbalControl;
  auto& sc = g_SystemConfig;
  // Monitoring off: the operation screen hears that no unit is watched.
  if (gc.m_bUnitPolling == 0) {
    m_nAnswerKind = 0;
    m_nAnswerUnit = 0;
    s.kind = -1;
    if (!gc.m_bStartupPending) ::PostMessage(m_hWndManager, WM_NET_DEVICE_ERROR, static_cast<WPARAM>(-1), 0);
    return false;
  }
  // A remote client's EQ change holds the poll; the wait that follows it is no miss either.
  if (gc.m_bRemoteEqActive) {
    s.paused = true;
    return false;
  }
  const bool resumed = s.paused;
  s.paused = false;

  // Misses: the polled unit did not answer within the wait.
  if (timedOut && !resumed && gc.m_bVersionListing == 0 && m_nPollUnit != -1 && m_nAnswerUnit != -1) {
    const int kind = m_nPollKind, unit = m_nPollUnit;
    if (s.skip) {
      s.skip = false;
    } else if (kind >= 0 && kind < kUnitKinds && unit >= 0 && unit < kKinds[kind].units &&
               m_bUnitCommError[kind * kPdUnits + unit] == 0) {
      std::atomic<int>& misses = MissCount(kind, unit);
      if (++misses == 2) {
        g_EventLog.LogEvent(kMonitoring, L"%s [%d] communication error ", kKinds[kind].text, unit + 1);
        misses = 3;
        m_bUnitCommError[kind * kPdUnits + unit] = 1;
        s.reportKind = kind;  // told once the turn's lock is let go
        s.reportUnit = unit;
      }
    }
  }

  // The link: while it is down every unit counts as not answering.
  if (sc.m_bLinkUp == 0) {
    s.clearedAfterReturn = false;
    if (!gc.m_bStartupPending) {
      for (auto& flag : m_bUnitCommError) flag = 1;
      ::PostMessage(m_hWndManager, WM_NET_DEVICE_ERROR, static_cast<WPARAM>(-1), 0);
      return false;
    }
  } else if (gc.m_bVersionListing == 0 && UnitsInUse(s.kind) > 0 && !s.clearedAfterReturn) {
    for (auto& flag : m_bUnitCommError) flag = 0;
    s.clearedAfterReturn = true;
  }

  // The turn's kind: the next kind in use after the current one.
  const int from = s.kind < 0 ? 0 : (s.kind + 1) % kUnitKinds;
  for (int i = 0; i < kUnitKinds; ++i) {
    const int k = (from + i) % kUnitKinds;
    if (UnitsInUse(k) > 0) {
      s.kind = k;
      return true;
    }
  }
  return false;  // no kind in use: the monitor only waits
}

void CNetwork_Wnd::MonitorReport(MonitorState& s) {
  const int kind = std::exchange(s.reportKind, -1), unit = std::exchange(s.reportUnit, -1);
  if (kind < 0) return;
  ::SendMessage(m_hWndView, WM_NET_COMM_ALARM, 0, 0);
  ::SendMessage(m_hWndManager, WM_NET_DEVICE_ERROR, static_cast<WPARAM>(kind), unit);
}

void CNetwork_Wnd::MonitorRequest(MonitorState& s) {
  auto& gc = g_GrolbalControl;
  const int kind = s.kind;
  const int count = UnitsInUse(kind);
  if (count <= 0) return;
  const UnitKind& info = kKinds[kind];
  if (gc.m_bVersionListing == 1) {
    // Units 1..count in turn, then one idle turn of the kind.
    if (++s.listing[kind] > count) {
      s.listing[kind] = 0;
      return;
    }
    SendDeviceRequest(kVersionRegister, nullptr, info.address, static_cast<WORD>(s.listing[kind]), kDeviceRead,
                      info.address, kVersionBytes);
    return;
  }
  std::atomic<int>* power = gc.m_bPDPowerRepeat == 1    ? &gc.m_bPDPowerRepeat
                            : gc.m_bPDPowerPending == 1 ? &gc.m_bPDPowerPending
                                                        : nullptr;
  if (power) {
    // Every PD unit's power register at once; no unit answers a frame to all, so the wait that
    // follows is no miss.
    *power = 0;
    const BYTE value = gc.m_byPDPowerValue;
    SendDeviceRequest(kPdPowerRegister, &value, DEVICE_ADDRESS_PD, kAllUnits, kDeviceWrite, DEVICE_ADDRESS_PD, 1);
    s.skip = true;
  } else {
    int unit = s.lastPolled[kind] + 1;
    if (unit >= count) unit = 0;
    s.lastPolled[kind] = unit;
    m_nPollKind = kind;
    m_nPollUnit = unit;
    SendDeviceRequest(kStatusRegister, nullptr, info.address, static_cast<WORD>(unit + 1), kDeviceRead, info.address,
                      info.statusBytes);
  }
  std::fill(std::begin(s.listing), std::end(s.listing), 0);
}

void CNetwork_Wnd::DeviceMonitorThread(int generation) {
  for (int k = 0; k < kUnitKinds; ++k)
    for (int u = 0; u < kPdUnits; ++u) MissCount(k, u) = 0;
  MonitorState s;
  while (MonitorCurrent(generation)) {
    const DWORD r = WaitTurn(m_hMonitorEvent, kMonitorWaitMs, m_MonitorWait);
    // A replaced monitor still in its turn holds the lock; its successor waits for it.
    bool goOn = false;
    {
      std::lock_guard check(m_csMonitorTurn);
      if (!MonitorCurrent(generation)) break;
      goOn = MonitorCheck(s, r == WAIT_TIMEOUT);
    }
    // The windows hear of a unit reported only now: their handlers may need the lock.
    MonitorReport(s);
    if (!goOn) continue;
    std::lock_guard turn(m_csMonitorTurn);
    if (!MonitorCurrent(generation)) break;
    WaitTurn(m_hMonitorStop, kMonitorPauseMs, m_MonitorWait);
    if (!MonitorCurrent(generation)) break;
    MonitorRequest(s);
  }
}

void CNetwork_Wnd::StartDeviceMonitor() {
  if (!m_hMonitorEvent) m_hMonitorEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!m_hMonitorStop) m_hMonitorStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(m_hMonitorStop);
  const int generation = ++m_nMonitorGeneration;
  m_hMonitorThread.Start([this, generation] { DeviceMonitorThread(generation); }, "device monitor");
}

void CNetwork_Wnd::RestartDeviceMonitor() {
  // The old monitor is told to stop on its own generation; the other link threads go on.
  ++m_nMonitorGeneration;
  if (m_hMonitorStop) SetEvent(m_hMonitorStop);
  if (m_hMonitorEvent) SetEvent(m_hMonitorEvent);
  if (m_hMonitorThread.Joinable() && !m_hMonitorThread.JoinFor(kStopWaitMs)) {
    // Still finishing a turn (it holds the turn lock, so the new monitor waits for it); it ends
    // without polling again and is joined later.
    g_EventLog.LogDebug(kNetwork, L"Device monitor thread did not stop in time.");
    m_RetiredMonitors.push_back(std::move(m_hMonitorThread));
    m_hMonitorThread = ksys::Thread();
  }
  std::erase_if(m_RetiredMonitors, [](ksys::Thread& t) { return t.JoinFor(0); });
  if (!m_bRunning) return;
  // A wake left for the old monitor only gives the new one a turn without a miss.
  StartDeviceMonitor();
}
