// Remote-client messages: the requests of remote clients (relayed by the audio server with the
// client's slot in byte 1), the configuration download answered step by step, the state pushes
// to every connected client, and the user record sent to each new client.
//
// Every record goes on the wire field by field in its wire layout, never as a memory image.
// A request shorter than the fields its opcode reads is dropped, and a client's requests are
// held to the rights of the account its session logged in with.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/base/codepage.h"
#include "platform/sys/clock.h"
#include "platform/ui/winuser.h"

namespace {

const wchar_t* const kNetwork = L" Network : ";
constexpr int kSystemCfg = 0;
constexpr int kDeviceCfg = 1;
constexpr int kLoginCfg = 3;
constexpr int kNameBytes = 64;      // names of zones, groups, presets and Brak units on the wire
constexpr int kNamesPerFrame = 30;  // entries of one zone-name or group-name frame

using Bytes = std::vector<BYTE>;

void Put16Be(Bytes& d, int v) {
  d.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
  d.push_back(static_cast<BYTE>(v & 0xFF));
}
void Put16Le(Bytes& d, int v) {
  d.push_back(static_cast<BYTE>(v & 0xFF));
  d.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}
void Put32Le(Bytes& d, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<BYTE>((v >> (8 * i)) & 0xFF));
}
void Set16Be(Bytes& d, std::size_t at, int v) {
  d[at] = static_cast<BYTE>((v >> 8) & 0xFF);
  d[at + 1] = static_cast<BYTE>(v & 0xFF);
}
// A text as UTF-16LE in a zero-filled field of `bytes` bytes (cut to the field).
void PutText(Bytes& d, const wchar_t* text, std::size_t bytes) {
  std::vector<std::uint8_t> utf16 = kbase::WideToUtf16Le(text ? text : L"");
  utf16.resize(bytes & ~std::size_t{1}, 0);
  d.insert(d.end(), utf16.begin(), utf16.end());
  d.resize(d.size() + (bytes & 1), 0);
}
// A text of at most `maxChars` characters as UTF-16LE, with its character count.
std::vector<std::uint8_t> Utf16Cut(const CString& text, std::size_t maxChars, std::size_t& chars) {
  std::wstring w = text.GetString();
  if (w.size() > maxChars) w.resize(maxChars);
  chars = w.size();
  std::vector<std::uint8_t> bytes = kbase::WideToUtf16Le(w.c_str());
  chars = bytes.size() / 2;
  return bytes;
}
WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// The header of a configuration answer (to one client): [0] 0x30, [1] slot, [6..7], [8] opcode.
Bytes AnswerHeader(BYTE opcode, int client, int field67) {
  Bytes d(9, 0);
  d[0] = FRAME_REMOTE;
  d[1] = static_cast<BYTE>(client);
  Set16Be(d, 6, field67);
  d[8] = opcode;
  return d;
}

// Fixed places each request reads, as datagram lengths: a shorter request is dropped.
int RequiredLength(BYTE opcode) {
  switch (opcode) {
    case '.': return 16;
    case 'N': return 11;
    case 'R': case 's': case 'z': return 13;
    case 'p': return 36;
    case 'q': case 0x81: return 17;
    case 'r': return 34;
    case 't': return 14;
    case 'u': case 'w': case 'x': case 'y': return 15;
    case 'v': return 33;
    default: return 9;
  }
}

// What an account may ask of the console from a remote client, as the remote client itself
// offers it: a guest changes nothing but may run a preset and switch units from the unit
// popups; a user of role 2 selects only the zones of its own output and its own source, and
// neither moves faders nor presses device keys.
bool RequestAllowed(BYTE opcode, const _listmember& account) {
  switch (opcode) {
    case 'R': case '.':
      return true;
    case 'w': case 'x': case 'y': case 0x81: case 'N':
      return account.role <= ROLE_MANAGER;
    default:
      return account.role != ROLE_GUEST;
  }
}

// Zone flags from ten little-endian masks.
CNetwork_Wnd::ZoneSelection ZonesOfMasks(const BYTE* masks) {
  CNetwork_Wnd::ZoneSelection flags{};
  for (int z = 0; z < MAX_ZONE; ++z) flags[static_cast<std::size_t>(z)] = (Le16(masks + 2 * (z / 16)) >> (z % 16)) & 1;
  return flags;
}

// The output channel a user of role 2 is kept to (0-based; output 0 of the account: every one,
// -1). The zones' outputs are checked on the user-interface thread, which owns the zone table.
int OutputLimit(const _listmember& account) {
  return account.role == ROLE_USER && account.output != 0 ? account.output - 1 : -1;
}

}  // namespace

// ---- sending ------------------------------------------------------------------------------------

int CNetwork_Wnd::GetOnAirCount() const {
  CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
  return g_SystemConfig.m_OnAirList.GetSize();
}

bool CNetwork_Wnd::RemoteGateOpen(Gate gate) const {
  const bool server = g_GrolbalControl.m_bRemoteServer != 0;
  const bool clients = GetOnAirCount() > 0;
  switch (gate) {
    case Gate::ServerOnly: return server;
    case Gate::ClientsOnly: return clients;
    default: return server && clients;
  }
}

int CNetwork_Wnd::SendToClient(Bytes& d) { return SendImmediate(d.data(), static_cast<int>(d.size())); }

int CNetwork_Wnd::SendCounted(Bytes& d, int seqAt) {
  std::lock_guard lk(m_csRemoteSeq);
  if (seqAt >= 0 && static_cast<std::size_t>(seqAt) < d.size()) d[static_cast<std::size_t>(seqAt)] = m_nRemoteSeq;
  if (!SendToClient(d)) return 0;
  ++m_nRemoteSeq;
  return 1;
}

bool CNetwork_Wnd::PushToClients(BYTE opcode, const Bytes& data, int field67, int field1011, Gate gate) {
  if (!RemoteGateOpen(gate)) return false;
  // A push without data and count ends at the sequence byte.
  Bytes d(field1011 < 0 ? 10 : 12, 0);
  d[0] = FRAME_REMOTE;
  d[1] = 0;  // every client
  Set16Be(d, 6, field67);
  d[8] = opcode;
  if (field1011 >= 0) Set16Be(d, 10, field1011);
  d.insert(d.end(), data.begin(), data.end());
  return SendCounted(d, 9) != 0;
}

void CNetwork_Wnd::SendPdStatusToClients(int unit, DWORD value1, DWORD value2) {
  if (!g_SystemConfig.m_Monitoring.bUse[0] || !g_GrolbalControl.m_bMonitorToClients) return;
  Bytes d{static_cast<BYTE>(unit)};
  Put32Le(d, value1);
  Put32Le(d, value2);
  PushUnitStatus(0, unit, value1 == 0xFFFFFFFF && value2 == 0xFFFFFFFF, '*', d, 13, 8);
}

void CNetwork_Wnd::SendPbStatusToClients(int unit, DWORD value1, WORD value2, BYTE value3) {
  if (!g_SystemConfig.m_Monitoring.bUse[1] || !g_GrolbalControl.m_bMonitorToClients) return;
  Bytes d{static_cast<BYTE>(unit)};
  Put32Le(d, value1);
  Put16Le(d, value2);
  d.push_back(value3);
  PushUnitStatus(1, unit, value1 == 0xFFFFFFFF && value2 == 0xFFFF && value3 == 0xFF, '+', d, 12, 7);
}

void CNetwork_Wnd::SendScStatusToClients(int unit, DWORD value1, DWORD value2, DWORD value3) {
  if (!g_SystemConfig.m_Monitoring.bUse[2] || !g_GrolbalControl.m_bMonitorToClients) return;
  Bytes d{static_cast<BYTE>(unit)};
  Put32Le(d, value1);
  Put32Le(d, value2);
  Put32Le(d, value3);
  PushUnitStatus(2, unit, value1 == 0xFFFFFFFF && value2 == 0xFFFFFFFF && value3 == 0xFFFFFFFF, ',', d, 17, 12);
}

void CNetwork_Wnd::SendAfdStatusToClients(int unit, DWORD value1, DWORD value2, WORD value3, BYTE value4) {
  if (!g_SystemConfig.m_Monitoring.bUse[3] || !g_GrolbalControl.m_bMonitorToClients) return;
  Bytes d{static_cast<BYTE>(unit)};
  Put32Le(d, value1);
  Put32Le(d, value2);
  Put16Le(d, value3);
  d.push_back(value4);
  PushUnitStatus(3, unit, value1 == 0xFFFFFFFF && value2 == 0xFFFFFFFF && value3 == 0xFFFF && value4 == 0xFF, '-', d,
                 16, 11);
}

void CNetwork_Wnd::PushUnitStatus(int kind, int unit, bool noData, BYTE opcode, const Bytes& data, int field67,
                                  int field1011) {
  if (unit < 0 || unit >= kPdUnits) return;
  std::atomic<bool>& pushed = m_bNoDataPushed[static_cast<std::size_t>(kind * kPdUnits + unit)];
  if (noData && pushed) return;
  if (PushToClients(opcode, data, field67, field1011)) pushed = noData;
}

void CNetwork_Wnd::SendUnitSwitchToClients(BYTE kind, BYTE unit, BYTE flag1, BYTE flag2) {
  PushToClients('.', {kind, unit, flag1, flag2, 0}, 5, 1);
}

void CNetwork_Wnd::SendOutputStateToClients() {
  Bytes d;
  for (const _output_channel& out : g_SystemConfig.m_OutputChannels) {
    d.insert(d.end(), std::begin(out.bKind), std::end(out.bKind));
    d.push_back(out.bBrakServed);
    Put16Be(d, out.wState);
  }
  PushToClients(0x40, d, 108, 104);
}

void CNetwork_Wnd::SendZoneStateToClients() {
  const int z = std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE);
  Bytes d;
  for (int i = 0; i < z; ++i) {
    const _zone_info& zone = g_SystemConfig.m_Zones[i];
    int shown = 0, on = 0;
    for (int k = 0; k < MAX_EVENT_KIND; ++k) {
      if (zone.bEventShown[k]) shown |= 1 << k;
      if (zone.bEventOn[k]) on |= 1 << k;
    }
    Put16Le(d, shown);
    Put16Le(d, on);
    Put16Le(d, zone.wSources);
  }
  PushToClients('A', d, 6 * z + 2, z);
}

void CNetwork_Wnd::SendLevelChangeToClients(BYTE kind, BYTE index, BYTE level) {
  PushToClients('B', {kind, index, level}, 5, 3);
}

void CNetwork_Wnd::SendEqChangeToClients(BYTE output, BYTE band, BYTE value) {
  PushToClients('C', {output, band, value}, 5, 3);
}

void CNetwork_Wnd::SendSourceStateToClients() {
  Bytes d;
  for (const _brak_info& brak : g_SystemConfig.m_BrakInfo) {
    d.push_back(brak.bActive);
    Put16Be(d, brak.wBrakSources);
  }
  PushToClients('D', d, 16, 12);
}

void CNetwork_Wnd::SendPresetStateToClients(BOOL on, int preset) {
  PushToClients('E', {static_cast<BYTE>(on ? 1 : 0), static_cast<BYTE>(preset)}, 6, 2);
}

void CNetwork_Wnd::SendPowerStateToClients(BYTE state) { PushToClients('F', {state}, 5, 1); }

void CNetwork_Wnd::SendLevelsToClients(const BYTE* outputs, const BYTE* inputs) {
  if (!outputs || !inputs) return;
  Bytes d(inputs, inputs + MAX_INPUT_CH);
  Put16Be(d, MAX_OUTPUT);
  d.insert(d.end(), outputs, outputs + MAX_OUTPUT);
  PushToClients('G', d, 30, 16, Gate::ServerOnly);
}

void CNetwork_Wnd::SendSourceAnswerToClients(const BYTE* bytes, int count, BYTE value) {
  if (!bytes || count < 0) return;
  count = std::min(count, 255);
  Bytes d{value, static_cast<BYTE>(count)};
  d.insert(d.end(), bytes, bytes + count);
  PushToClients('H', d, count + 6, count + 2);
}

void CNetwork_Wnd::KeepTunerText(BYTE value, BYTE flag, const CString& text1, const CString& text2) {
  CSingleLock lk(&m_csLock, TRUE);
  m_TunerText = {true, value, flag, text1, text2};
}

void CNetwork_Wnd::SendTunerTextToClients(BYTE value, BYTE flag, const CString& text1, const CString& text2) {
  KeepTunerText(value, flag, text1, text2);
  // The client keeps 20 bytes of the first text and 64 of the second: longer texts are cut.
  std::size_t p = 0, q = 0;
  std::vector<std::uint8_t> t1 = Utf16Cut(text1, 10, p);
  std::vector<std::uint8_t> t2 = Utf16Cut(text2, 32, q);
  Bytes d{value, flag};
  Put16Be(d, static_cast<int>(2 * p));
  d.insert(d.end(), t1.begin(), t1.end());
  Put16Be(d, static_cast<int>(2 * q));
  d.insert(d.end(), t2.begin(), t2.end());
  const int n = static_cast<int>(2 * (p + q) + 18);
  PushToClients('I', d, n - 8, static_cast<int>(2 * (p + q) + 2));
}

void CNetwork_Wnd::SendPcPlayerStateToClients(WORD length, WORD position, BYTE flag, const CString& text) {
  std::size_t c = 0;
  std::vector<std::uint8_t> t = Utf16Cut(text, 260, c);  // the client keeps 260 characters
  Bytes d;
  Put16Be(d, length);
  Put16Be(d, position);
  d.push_back(flag);
  Put16Be(d, static_cast<int>(c));
  d.insert(d.end(), t.begin(), t.end());
  PushToClients('J', d, static_cast<int>(2 * c + 11), static_cast<int>(2 * c + 7));
}

void CNetwork_Wnd::SendDeckKeyToClients(BYTE key) { PushToClients('K', {key}, 5, 1); }

void CNetwork_Wnd::SendLockToClients() { PushToClients('L', {1}, 5, 1); }

void CNetwork_Wnd::SendSourceBitsToClients(WORD value) {
  Bytes d;
  Put16Be(d, value);
  PushToClients('P', d, 6, 2);
}

void CNetwork_Wnd::SendGridSelectToClients(BOOL select, int group) {
  PushToClients('Q', {static_cast<BYTE>(select ? 1 : 0), static_cast<BYTE>(group)}, 6, 2);
}

void CNetwork_Wnd::SendSystemLockToClients(BOOL locked) { PushToClients(0x12, {static_cast<BYTE>(locked ? 1 : 0)}, 5, 2); }

void CNetwork_Wnd::SendConfigChangedToClients() { PushToClients(0x13, {}, 2, -1, Gate::ClientsOnly); }

void CNetwork_Wnd::SendUserRecordToClient(int user, int client, const CString& sessionId) {
  if (!g_GrolbalControl.m_bRemoteServer) return;
  // The account at this place of the list as every reader of the file takes it.
  CArray<_listmember> users;
  LoadLoginUsers(g_INIManager.GetFilePath(kLoginCfg), kLinkUserReader, CString(), users);
  const _listmember account = user >= 0 && user < users.GetSize() ? users[user] : _listmember{};
  const int role = account.role;
  const int source = account.source;
  const int output = account.output;
  std::size_t chars = 0;
  std::vector<std::uint8_t> id = Utf16Cut(sessionId, 66, chars);
  const int l = static_cast<int>(chars);
  Bytes d(12, 0);
  d[0] = FRAME_REMOTE;
  d[1] = static_cast<BYTE>(client);
  Set16Be(d, 6, 2 * l + 10);
  d[8] = 0x11;
  Set16Be(d, 10, 2 * l + 6);
  d.push_back(static_cast<BYTE>(role));
  d.push_back(static_cast<BYTE>(output));
  d.push_back(static_cast<BYTE>(source));
  d.push_back(static_cast<BYTE>(user + 1));
  Put16Be(d, 2 * l);
  d.insert(d.end(), id.begin(), id.end());
  SendCounted(d, 9);
}

// ---- the client list ------------------------------------------------------------------------------

void CNetwork_Wnd::OnConnectList() {
  CArray<_connect_info> connected;
  {
    CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
    connected.Copy(g_SystemConfig.m_ConnectList);
  }
  CArray<_connect_info> known;
  {
    CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
    known.Copy(g_SystemConfig.m_OnAirList);
  }
  for (int i = 0; i < connected.GetSize(); ++i) {
    const CString id = connected[i].szUserID;
    bool seen = false;
    for (int k = 0; k < known.GetSize() && !seen; ++k) seen = id == CString(known[k].szUserID);
    if (seen) continue;
    // The audio server takes an ID in any letter case for its account: so does the search, over
    // the accounts after the administrator's.
    CArray<_listmember> users;
    LoadLoginUsers(g_INIManager.GetFilePath(kLoginCfg), kLinkUserReader, CString(), users);
    CString upper = id;
    upper.MakeUpper();
    for (int m = 1; m < users.GetSize(); ++m) {
      CString stored = users[m].id;
      stored.MakeUpper();
      if (stored != upper) continue;
      SendUserRecordToClient(m, connected[i].nClient, id);
      break;
    }
  }
  CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
  g_SystemConfig.m_OnAirList.Copy(g_SystemConfig.m_ConnectList);
}

bool CNetwork_Wnd::SessionAccount(int client, _listmember& account) const {
  CString id;
  if (!GetSessionUserId(client, id) || id.IsEmpty()) return false;
  id.MakeUpper();
  CArray<_listmember> users;
  LoadLoginUsers(g_INIManager.GetFilePath(kLoginCfg), kLinkUserReader, CString(), users);
  for (int i = 0; i < users.GetSize(); ++i) {
    CString stored = users[i].id;
    stored.MakeUpper();
    if (stored != id) continue;
    account = users[i];
    return true;
  }
  return false;
}

// ---- requests ---------------------------------------------------------------------------------------

void CNetwork_Wnd::PostWithSelection(UINT msg, WPARAM wParam, LPARAM lParam, const ZoneSelection& flags,
                                     int output) {
  std::lock_guard lk(m_csSelections);
  m_Selections.push_back({flags, output});
  // One selection waits for each message posted (no screen, no message: nothing waits).
  if (!::PostMessage(g_SystemConfig.g_hWndManager, msg, wParam, lParam)) m_Selections.pop_back();
}

bool CNetwork_Wnd::TakeRemoteSelection(ZoneSelection& flags) {
  std::lock_guard lk(m_csSelections);
  if (m_Selections.empty()) return false;
  const RemoteSelection taken = m_Selections.front();
  m_Selections.pop_front();
  flags = taken.zones;
  if (taken.output >= 0)
    for (int z = 0; z < MAX_ZONE; ++z)
      if (g_SystemConfig.m_Zones[z].nOut != taken.output) flags[static_cast<std::size_t>(z)] = 0;
  return true;
}

void CNetwork_Wnd::OnRemoteRequest(const BYTE* message, int length, int client) {
  if (!message || length < 1) return;
  const BYTE opcode = message[0];
  // Configuration download requests carry nothing but their opcode.
  if ((opcode >= 0x60 && opcode <= 0x6F && opcode != 'j' && opcode != 'n') || opcode == 'S' || opcode == 'T' ||
      opcode == 'U' || opcode == 'V' || opcode == '_') {
    // The answer is built from the configuration, which the view's thread owns.
    if (m_hWndView && ::GetWindowThreadProcessId(m_hWndView) != ::GetCurrentThreadId())
      ::SendMessage(m_hWndView, WM_NET_REMOTE_DOWNLOAD, opcode, client);
    else
      AnswerDownload(opcode, client);
    return;
  }
  static constexpr BYTE kRequests[] = {'.', 'N', 'R', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 0x81};
  if (std::find(std::begin(kRequests), std::end(kRequests), opcode) == std::end(kRequests)) return;
  // Offsets below are those of the datagram (the message starts at its byte 8).
  const int n = length + 8;
  if (n < RequiredLength(opcode)) {
    g_EventLog.LogDebug(kNetwork, L"Remote request %02x of client %d too short (%d bytes): dropped", opcode, client, n);
    return;
  }
  _listmember account{};
  if (!SessionAccount(client, account)) {
    g_EventLog.LogDebug(kNetwork, L"Remote request %02x of client %d without a known account: dropped", opcode, client);
    return;
  }
  if (!RequestAllowed(opcode, account)) {
    g_EventLog.LogDebug(kNetwork, L"Remote request %02x of client %d not allowed for role %d: dropped", opcode, client,
                        account.role);
    return;
  }
  const BYTE* d = message + 4;
  HWND manager = g_SystemConfig.g_hWndManager;
  switch (opcode) {
    case '.':
      ::PostMessage(manager, WM_NET_REMOTE_DEVICE_CMD, 0,
                    static_cast<LPARAM>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<DWORD>(d[3]) << 24));
      break;
    case 'N':
      ::PostMessage(manager, WM_NET_REMOTE_PCPLAY, message[2], 0);
      break;
    case 'R':
      // Presets 0..11, or 255 for none.
      if (d[0] >= MAX_PRESET && d[0] != 255) {
        g_EventLog.LogDebug(kNetwork, L"Remote preset %d of client %d out of range: dropped", d[0], client);
        return;
      }
      // The screen shows the preset and runs it on the controller: the preset panel's handshake
      // belongs to its thread.
      ::PostMessage(manager, WM_NET_PRESET_STATE, d[0], kPresetRunRequest);
      break;
    case 'p': {
      // An ON carries its source value in the message; an OFF carries none.
      const LPARAM value = d[0] ? static_cast<LPARAM>(2 | Le16(d + 22) << 16) : 0;
      if (d[1] == 0)
        PostWithSelection(WM_NET_REMOTE_ZONES, d[0] ? 1 : 0, value, ZonesOfMasks(d + 2), OutputLimit(account));
      else
        ::PostMessage(manager, WM_NET_REMOTE_ZONES, d[0] ? 1 : 0, value | 1);
      break;
    }
    case 'q': {
      const WORD brak = static_cast<WORD>(Be16(d + 1) & ((1u << MAX_BRAK) - 1));
      WORD value = Be16(d + 3);
      ::SendMessage(manager, WM_NET_REMOTE_SOURCES, static_cast<WPARAM>((d[0] ? 1 : 0) | brak << 8),
                    reinterpret_cast<LPARAM>(&value));
      break;
    }
    case 'r':
      PostWithSelection(WM_NET_REMOTE_R, d[0] ? 1 : 0, 0, ZonesOfMasks(d + 2), OutputLimit(account));
      break;
    case 's':
      ::PostMessage(manager, WM_NET_REMOTE_POWER, d[0] ? 1 : 0, 0);
      break;
    case 't': {
      WORD v = Be16(d);
      if (account.role == ROLE_USER && account.source >= 1 && account.source <= 16)
        v &= static_cast<WORD>(1u << (account.source - 1));
      ::SendMessage(manager, WM_NET_REMOTE_SOURCE_SELECT, 0, reinterpret_cast<LPARAM>(&v));
      SendSourceBitsToClients(v);
      break;
    }
    case 'u':
      // The host finds the account of this client's session by the slot in bits 16..23.
      ::PostMessage(manager, WM_NET_REMOTE_USER, d[0] ? 1 : 0,
                    static_cast<LPARAM>((client & 0xFF) << 16 | d[1] << 8 | d[2]));
      break;
    case 'v':
      PostWithSelection(WM_NET_REMOTE_ZONE_MASK, d[0] ? 1 : 0, 0, ZonesOfMasks(d + 1), OutputLimit(account));
      break;
    case 'w':
      ::PostMessage(manager, WM_NET_REMOTE_INPUT_LEVEL, d[0], d[2]);
      break;
    case 'x':
      ::PostMessage(manager, WM_NET_REMOTE_OUTPUT_LEVEL, d[0], d[2]);
      break;
    case 'y':
      ::PostMessage(manager, WM_NET_REMOTE_EQ, d[0] * 256 + d[1], d[2]);
      break;
    case 'z':
      ::PostMessage(manager, WM_NET_REMOTE_Z, d[0] ? 1 : 0, 0);
      break;
    case 0x81: {
      BYTE command[5];
      std::memcpy(command, d, sizeof command);
      if (command[1] != 0)
        ::SendMessage(m_hWndControl, WM_NET_REMOTE_TRANSPORT, reinterpret_cast<WPARAM>(command), 0);
      else
        g_EventLog.LogDebug(kNetwork, L"[Keldra] trell_cmd.nCmd == 0");
      break;
    }
    default:
      break;
  }
}

// ---- the configuration download ------------------------------------------------------------------

void CNetwork_Wnd::AnswerDownload(BYTE opcode, int client) {
  std::vector<ClientFrame> frames = BuildDownloadAnswer(opcode, client);
  if (!m_hWndView || ::GetWindowThreadProcessId(m_hWndView) != ::GetCurrentThreadId()) {
    for (const ClientFrame& f : frames) SendClientFrame(f);  // nothing to time them by: at once
    return;
  }
  // Each frame goes its time after the one before; frames of other answers already waiting keep
  // their places (a later frame due at the same time goes after them).
  std::int64_t due = ksys::GetClock().NowMs();
  for (ClientFrame& f : frames) {
    due += f.after;
    auto at = std::upper_bound(m_DueFrames.begin(), m_DueFrames.end(), due,
                               [](std::int64_t t, const DueFrame& q) { return t < q.due; });
    m_DueFrames.insert(at, DueFrame{due, std::move(f)});
  }
  SendDueClientFrames();
}

void CNetwork_Wnd::SendDueClientFrames() {
  if (m_hWndView) ::KillTimer(m_hWndView, kClientFramesTimer);
  const std::int64_t now = ksys::GetClock().NowMs();
  while (!m_DueFrames.empty() && m_DueFrames.front().due <= now) {
    ClientFrame f = std::move(m_DueFrames.front().frame);
    m_DueFrames.pop_front();
    SendClientFrame(f);
  }
  if (!m_DueFrames.empty() && m_hWndView)
    ::SetTimer(m_hWndView, kClientFramesTimer, static_cast<UINT>(m_DueFrames.front().due - now), nullptr);
}

void CNetwork_Wnd::SendClientFrame(const ClientFrame& f) {
  switch (f.kind) {
    case ClientFrame::Kind::Answer:
      SendImmediate(f.bytes.data(), static_cast<int>(f.bytes.size()));
      break;
    case ClientFrame::Kind::OutputState:
      SendOutputStateToClients();
      break;
    case ClientFrame::Kind::ZoneState: {
      SendZoneStateToClients();
      for (auto& pushed : m_bNoDataPushed) pushed = false;  // the new client has seen no unit yet
      // The tuner's state, which the download does not carry.
      CSingleLock lk(&m_csLock, TRUE);
      const TunerText tuner = m_TunerText;
      lk.Unlock();
      if (tuner.known) SendTunerTextToClients(tuner.value, tuner.flag, tuner.text1, tuner.text2);
      g_GrolbalControl.m_bMonitorToClients = 1;
      break;
    }
  }
}

std::vector<CNetwork_Wnd::ClientFrame> CNetwork_Wnd::BuildDownloadAnswer(BYTE opcode, int client) {
  auto& sc = g_SystemConfig;
  auto& gc = g_GrolbalControl;
  const int zoneCount = std::clamp(sc.m_nZoneCount, 0, MAX_ZONE);
  std::vector<ClientFrame> out;
  // A frame to the client, `after` ms after the one before.
  auto answer = [&out](Bytes& d, std::int64_t after = 0) {
    out.push_back({ClientFrame::Kind::Answer, after, std::move(d)});
  };
  switch (opcode) {
    case 0x60: {
      Bytes d = AnswerHeader(opcode, client, 0x0282);
      Put16Be(d, zoneCount);
      for (const auto& addr : sc.m_ZoneAddr) d.insert(d.end(), std::begin(addr), std::end(addr));
      answer(d);
      break;
    }
    case 'a':
    case 'c': {
      const bool zones = opcode == 'a';
      const int count = zones ? zoneCount : MAX_GROUP;
      const int frames = zones ? zoneCount / kNamesPerFrame + 1 : 2;
      for (int f = 0; f < frames; ++f) {
        const int first = kNamesPerFrame * f;
        const int entries = std::clamp(count - first, 0, kNamesPerFrame);
        Bytes d = AnswerHeader(opcode, client, 65 * entries);
        d.push_back(static_cast<BYTE>(entries));
        for (int k = 0; k < entries; ++k) {
          d.push_back(static_cast<BYTE>(first + k));
          PutText(d, zones ? sc.m_Zones[first + k].szName : sc.m_Groups[first + k].szName, kNameBytes);
        }
        answer(d);
      }
      Bytes end = AnswerHeader(opcode, client, 1);
      end.push_back(0);
      answer(end);
      break;
    }
    case 'b': {
      Bytes d = AnswerHeader(opcode, client, 0x02C0);
      for (const _group_mask& g : sc.m_GroupMasks) {
        Put16Le(d, g.wUse);
        for (WORD w : g.wZoneMask) Put16Le(d, w);
      }
      answer(d);
      break;
    }
    case 'd': {
      Bytes d = AnswerHeader(opcode, client, 0x03C0);
      for (int m = 1; m <= 4; ++m) {
        CString key;
        key.Format(L"Macro%d", m);
        Put16Be(d, g_INIManager.GetInt(kDeviceCfg, L"SOURCE", key, 0));
      }
      _listmember account{};
      const bool known = SessionAccount(client, account);
      for (int i = 0; i < MAX_SOURCE; ++i) {
        const _source_info& s = sc.m_Sources[i];
        const bool permitted =
            known && (account.role != ROLE_USER || account.source == 0 || account.source == i + 1);
        d.push_back(permitted ? 1 : 0);
        d.push_back(s.bUse);
        d.push_back(0);
        d.push_back(0);
        Put32Le(d, static_cast<std::uint32_t>(s.nPort));
        Put32Le(d, static_cast<std::uint32_t>(s.nType));
        d.insert(d.end(), std::begin(s.byOrder), std::end(s.byOrder));
        PutText(d, s.szName, 40);
      }
      answer(d);
      break;
    }
    case 'e': {
      Bytes d = AnswerHeader(opcode, client, 0x030C);
      d.push_back(MAX_PRESET);
      for (int p = 0; p < MAX_PRESET; ++p) {
        d.push_back(static_cast<BYTE>(p));
        PutText(d, sc.m_Presets[p].szName, kNameBytes);
      }
      answer(d);
      break;
    }
    case 'f': {
      Bytes d = AnswerHeader(opcode, client, 0x0589);
      for (const _preset_info& p : sc.m_Presets) {
        Put16Le(d, p.wSource);
        for (int w = 0; w < MAX_ZONE / 16; ++w) {
          int mask = 0;
          for (int b = 0; b < 16; ++b)
            if (p.bZone[16 * w + b]) mask |= 1 << b;
          Put16Le(d, mask);
        }
        d.insert(d.end(), std::begin(p.byOutput), std::end(p.byOutput));
        d.insert(d.end(), std::begin(p.byInput), std::end(p.byInput));
        for (const auto& eq : p.byEq) d.insert(d.end(), std::begin(eq), std::end(eq));
        for (WORD w : p.wOutputSource) Put16Le(d, w);
      }
      answer(d);
      break;
    }
    case 'g': {
      Bytes d = AnswerHeader(opcode, client, 0x0121);
      for (const _brak_info& b : sc.m_BrakInfo) {
        Put32Le(d, static_cast<std::uint32_t>(b.nFirstOut));
        Put32Le(d, static_cast<std::uint32_t>(b.nSecondOut));
        PutText(d, b.szName, kNameBytes);
      }
      answer(d);
      break;
    }
    case 'h': {
      // The eight output words stay 0: nothing in the console sets the field they come from.
      Bytes d = AnswerHeader(opcode, client, 0);
      d.push_back(sc.m_bOutputMixing);
      d.resize(26, 0);
      answer(d);
      break;
    }
    case 'i': {
      Bytes d = AnswerHeader(opcode, client, 0x0051);
      for (int o = 0; o < kOutputs; ++o) d.push_back(static_cast<BYTE>(m_nOutputLevel[o]));
      for (int c = 0; c < kInputChannels; ++c) d.push_back(static_cast<BYTE>(m_nInputLevel[c]));
      for (int b = 0; b < kEqBands; ++b)
        for (int o = 0; o < kOutputs; ++o) d.push_back(static_cast<BYTE>(m_nEqLevel[o][b]));
      g_EventLog.LogEvent(kNetwork, L"volume [%x][%x][%x][%x][%x][%x][%x][%x]", d[9], d[10], d[11], d[12], d[13],
                          d[14], d[15], d[16]);
      answer(d);
      break;
    }
    case 'k': {
      Bytes d = AnswerHeader(opcode, client, 0x000B);
      d.push_back(gc.m_nLastPD == 1 ? 1 : 0);
      d.push_back(gc.m_bLocked == 1 ? 1 : 0);
      for (int k = 0; k < MONITOR_KINDS; ++k)
        d.push_back(sc.m_Monitoring.bUse[k] ? static_cast<BYTE>(sc.m_Monitoring.nCount[k]) : 0);
      for (int k = 0; k < MONITOR_KINDS; ++k) d.push_back(gc.m_nMonitorLamp[k] == 2 ? 1 : 0);
      answer(d);
      break;
    }
    case 'l': {
      Bytes d = AnswerHeader(opcode, client, 0x001A);
      d.push_back(gc.m_byDeckState);
      for (const auto& value : gc.m_CdpState)
        for (const auto& b : value) d.push_back(b);
      answer(d);
      break;
    }
    case 'm': {
      Bytes d = AnswerHeader(opcode, client, 0x0009);
      for (int i = 0; i < MAX_RM; ++i) {
        d.push_back(sc.m_bBGMUse[i]);
        d.push_back(sc.m_bRMUse[i]);
      }
      d.resize(89, 0);
      answer(d);
      break;
    }
    case 'S':
    case 'T': {
      Bytes d = AnswerHeader(opcode, client, 0);
      Put16Be(d, 0x0320);
      CSingleLock lk(&m_csLock, TRUE);
      const auto& names = opcode == 'S' ? m_PdNames : m_PbNames;
      for (const auto& name : names) d.insert(d.end(), std::begin(name), std::end(name));
      lk.Unlock();
      answer(d);
      break;
    }
    case 'U':
      for (int u = 0; u < kScUnits; u += 2) {
        Bytes d = AnswerHeader(opcode, client, 0);
        d.push_back(static_cast<BYTE>(u));
        CSingleLock lk(&m_csLock, TRUE);
        for (int k = u; k < u + 2; ++k)
          for (const auto& name : m_ScChannelNames[k]) d.insert(d.end(), std::begin(name), std::end(name));
        lk.Unlock();
        answer(d, u == 0 ? 0 : 5);  // 5 ms apart
      }
      break;
    case 'V':
      for (int u = 0; u < kAfdUnits; u += 4) {
        Bytes d = AnswerHeader(opcode, client, 0);
        d.push_back(static_cast<BYTE>(u));
        CSingleLock lk(&m_csLock, TRUE);
        for (int k = u; k < u + 4; ++k)
          for (const auto& name : m_AfdChannelNames[k]) d.insert(d.end(), std::begin(name), std::end(name));
        lk.Unlock();
        answer(d, u == 0 ? 0 : 5);  // 5 ms apart
      }
      break;
    case '_': {
      Bytes d = AnswerHeader(opcode, client, 0);
      for (int s = 0; s < MAX_SC; ++s) d.push_back(static_cast<BYTE>(sc.m_Monitoring.nSCChannel[s] & 0xFF));
      answer(d);
      break;
    }
    case 'o': {
      // The answer, then 100 ms later the output states to all clients, 100 ms later the zone
      // states, and the unit status pushes open.
      Bytes d = AnswerHeader(opcode, client, 1);
      answer(d);
      out.push_back({ClientFrame::Kind::OutputState, 100, {}});
      out.push_back({ClientFrame::Kind::ZoneState, 100, {}});
      break;
    }
    default:
      break;  // 'j' and the other opcodes of the range: no answer
  }
  return out;
}
