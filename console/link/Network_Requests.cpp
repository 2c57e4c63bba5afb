// Requests to the audio server: they leave at once, not through the send queue.
#include <algorithm>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/base/codepage.h"

namespace {

// A datagram of n bytes with the kind in [0] and [7] = b7, [8..] = the bytes given.
std::vector<BYTE> Request(BYTE kind, BYTE b7, std::initializer_list<BYTE> tail, std::size_t n) {
  std::vector<BYTE> d(n, 0);
  d[0] = kind;
  d[7] = b7;
  std::size_t at = 8;
  for (BYTE b : tail)
    if (at < n) d[at++] = b;
  return d;
}

// The file form of the player command: [6..7] and [10..11] big-endian lengths, then the text as
// UTF-16LE without a terminator.
std::vector<BYTE> PlayerFileCommand(BYTE code, const wchar_t* text) {
  std::vector<std::uint8_t> utf16 = kbase::WideToUtf16Le(text ? text : L"");
  const std::size_t bytes = utf16.size();
  std::vector<BYTE> d(12 + bytes, 0);  // sized once: the text is copied in, not inserted
  d[0] = FRAME_AUDIO_COMMAND;
  const std::size_t payload = bytes + 4;
  d[6] = static_cast<BYTE>(payload >> 8);
  d[7] = static_cast<BYTE>(payload & 0xFF);
  d[8] = 0;  // the file player
  d[9] = code;
  d[10] = static_cast<BYTE>(bytes >> 8);
  d[11] = static_cast<BYTE>(bytes & 0xFF);
  std::copy(utf16.begin(), utf16.end(), d.begin() + 12);
  return d;
}

}  // namespace

void CNetwork_Wnd::SendOpenSerialPort(int port) {
  if (port < 0 || port > 20) return;
  auto d = Request(FRAME_SERIAL_OPEN, 1, {static_cast<BYTE>(port)}, 9);
  SendImmediate(d.data(), static_cast<int>(d.size()));
}

void CNetwork_Wnd::SendConsoleClosing() {
  auto d = Request(FRAME_SERVER_CONTROL, 1, {1}, 9);
  SendImmediate(d.data(), static_cast<int>(d.size()));
}

void CNetwork_Wnd::SendClientListRequest() {
  auto d = Request(FRAME_CLIENT_LIST, 1, {1, 0}, 10);
  d[1] = 1;  // the console's client-list requests carry 1 as their client number
  SendImmediate(d.data(), static_cast<int>(d.size()));
}

void CNetwork_Wnd::SendClientDisconnect() {
  std::vector<std::uint8_t> id = kbase::WideToUtf16Le(g_GrolbalControl.m_StopOnAirRequest.szUserID);
  const std::size_t bytes = id.size();
  std::vector<BYTE> d(11 + bytes + 2, 0);
  d[0] = FRAME_CLIENT_LIST;
  d[1] = 1;
  d[6] = static_cast<BYTE>((bytes + 3) >> 8);
  d[7] = static_cast<BYTE>((bytes + 3) & 0xFF);
  d[8] = 2;
  d[9] = static_cast<BYTE>(bytes >> 8);
  d[10] = static_cast<BYTE>(bytes & 0xFF);
  std::copy(id.begin(), id.end(), d.begin() + 11);  // then two zero bytes
  SendCounted(d, -1);  // carries no sequence byte but counts as a client message
}

void CNetwork_Wnd::SendUserListReload() {
  auto d = Request(FRAME_LIST_COMMAND, 2, {3, 'E'}, 12);
  SendImmediate(d.data(), static_cast<int>(d.size()));
}

void CNetwork_Wnd::SendPlayerCommand(int index, int buttonId) {
  const CArray<_mp3_list, _mp3_list>& list = g_SystemConfig.m_Mp3List;
  if (list.GetSize() == 0 || index < 0) return;
  if (index >= list.GetSize()) index = 0;
  BYTE group = 0, code = 0;
  bool file = false;
  switch (buttonId) {
    case 1050: case 1053: case 1054: code = 18; file = true; break;  // play
    case 1051: code = 17; break;                                     // stop
    case 1052: code = 19; break;                                     // pause
    case 1089: code = 20; break;                                     // resume
    case 1083: group = 3; code = 0x42; break;
    case 1084: group = 3; code = 0x43; break;
    case 1085: group = 3; code = 0x44; break;
    case 1091: group = 1; code = 39; break;                          // CD track list
    default: return;
  }
  std::vector<BYTE> d;
  if (file) {
    d = PlayerFileCommand(code, list[index].szText);
  } else {
    d = Request(FRAME_AUDIO_COMMAND, 0, {group, code}, 12);
  }
  SendImmediate(d.data(), static_cast<int>(d.size()));
}

void CNetwork_Wnd::SendSchedulePlayFile(int list, int index) {
  if (index < 0) {
    g_EventLog.LogDebug(L" [SYSTEM] scheduler  ", L"scheduler error by index < 0");
    return;
  }
  if (list < 0) {
    g_EventLog.LogDebug(L" [SYSTEM] scheduler  ", L"scheduler error by nschmp3list < 0");
    return;
  }
  CString section;
  section.Format(L"%d", list);
  const std::vector<CString> files = kmodel::ReadPlayListFiles(section, g_INIManager.GetFilePath(23));
  if (files.empty()) {
    g_EventLog.LogDebug(L"[SYSTEM] scheduler ", L"list is none : %s", section);
    return;
  }
  const CString path = index < static_cast<int>(files.size()) ? files[static_cast<std::size_t>(index)] : CString();
  if (path.IsEmpty()) {
    g_EventLog.LogDebug(L" [SYSTEM] scheduler  ", L"scheduler(%s) error by nLen = 0", section);
    return;
  }
  // Code 0xA2: play on the second player.
  auto d = PlayerFileCommand(0xA2, path);
  SendImmediate(d.data(), static_cast<int>(d.size()));
}
