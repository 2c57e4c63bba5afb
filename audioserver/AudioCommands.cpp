// The audio server's player, CD, capture and list commands (on the user-interface thread, sent
// by the dispatcher, which waits) and the play-time reports its timers send.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audioserver/AudioControler.h"
#include "audioserver/AudioLink.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "platform/audio/output.h"
#include "platform/base/codepage.h"

namespace {

constexpr UINT kFileReportMs = 600;
constexpr UINT kCdReportMs = 1000;
constexpr int kMaxTrackIndex = 50;
constexpr std::size_t kListReplyMax = 100;  // bytes of a list item reply
constexpr int kListNameChars = 41;          // what fits: 16 + 2 x 41 + 2 = 100

// The UTF-16LE path of a player's buffer, up to its terminating zero.
CString PathOf(const BYTE* buffer, std::size_t size) {
  std::size_t n = 0;
  while (n + 1 < size && (buffer[n] | buffer[n + 1])) n += 2;
  return CString(kbase::Utf16LeToWide(buffer, n));
}

void PutBe16(std::vector<BYTE>& d, std::size_t at, int v) {
  v = std::clamp(v, 0, 0xFFFF);
  d[at] = static_cast<BYTE>(v >> 8);
  d[at + 1] = static_cast<BYTE>(v & 0xFF);
}

}  // namespace

LRESULT COrvexView::OnFilePlayerCommand(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  CAudioControler* audio = m_pAudioControler;
  if (!audio || code < 2 || code > 164) return 0;
  CPlayClass* players = audio->m_pPlayClass;
  auto player = [&](int index) { return players ? players->GetPlayer(index) : nullptr; };
  switch (code) {
    case 2:
      return orvex::SendPlayerAck(audio->VolumeUp() == 0 ? 0 : 2), 0;
    case 3:
      return orvex::SendPlayerAck(audio->VolumeDown() == 0 ? 0 : 3), 0;
    case 4:
      return orvex::SendPlayerAck(audio->SetVolume(static_cast<long>(lParam)) == 0 ? 0 : 4), 0;
    case 5:
      audio->Mute();
      return orvex::SendPlayerAck(0), 0;
    case 6:
      audio->RestoreVolume();
      return orvex::SendPlayerAck(0), 0;
    case 17:
    case 161: {
      const int index = code == 17 ? 0 : 1;
      if (kaudio::Player* p = player(index)) p->Stop();
      KillTimer(index == 0 ? TIMER_PLAYER1_TIME : TIMER_PLAYER2_TIME);
      return orvex::SendPlayerAck(0), 0;
    }
    case 18:
    case 162: {
      const bool first = code == 18;
      BYTE* buffer = first ? m_PlayerPath1 : m_PlayerPath2;
      if (lParam) std::memcpy(buffer, reinterpret_cast<const BYTE*>(lParam), sizeof m_PlayerPath1);
      const CString path = PathOf(buffer, sizeof m_PlayerPath1);
      const int result = !players ? 3 : first ? players->PlayFile(path) : players->PlayFile2(path);
      if (result != 0) {
        orvex::SendPlayerAck(static_cast<BYTE>(code));
        // The output failed since the last command: from here on audio is not ready.
        if (result == 3 && kaudio::ActiveSink() == kaudio::SinkKind::None) AudioOutage();
        return 0;
      }
      (first ? m_nReportedTime1 : m_nReportedTime2) = -1;
      SetTimer(first ? TIMER_PLAYER1_TIME : TIMER_PLAYER2_TIME, kFileReportMs);
      return orvex::SendPlayerAck(0), 0;
    }
    case 19:
    case 163: {
      const int index = code == 19 ? 0 : 1;
      if (kaudio::Player* p = player(index)) p->Pause();
      KillTimer(index == 0 ? TIMER_PLAYER1_TIME : TIMER_PLAYER2_TIME);
      return orvex::SendPlayerAck(0), 0;
    }
    case 20:
    case 164: {
      const int index = code == 20 ? 0 : 1;
      if (kaudio::Player* p = player(index)) p->Resume();
      (index == 0 ? m_nReportedTime1 : m_nReportedTime2) = -1;
      SetTimer(index == 0 ? TIMER_PLAYER1_TIME : TIMER_PLAYER2_TIME, kFileReportMs);
      return orvex::SendPlayerAck(0), 0;
    }
    default:
      return 0;  // no such command: no answer
  }
}

LRESULT COrvexView::OnCdCommand(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  CAudioControler* audio = m_pAudioControler;
  if (!audio) return 0;
  auto answer = [&](int result) { orvex::SendPlayerAck(result == 0 ? 0 : static_cast<BYTE>(code)); };
  switch (code) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      return OnFilePlayerCommand(wParam, lParam);
    case 33: {
      const int r = audio->CdStop();
      if (r == 0) KillTimer(TIMER_CD_TIME);
      answer(r);
      return 0;
    }
    case 34: {
      if (lParam < 0 || lParam > kMaxTrackIndex) return orvex::SendPlayerAck(1), 0;
      const int r = audio->CdPlay(static_cast<int>(lParam) + 1);
      // The reports run only for a track that plays (a failed play would report nothing true).
      if (r == 0) SetTimer(TIMER_CD_TIME, kCdReportMs);
      answer(r);
      return 0;
    }
    case 35: {
      const int r = audio->CdPause(1);
      if (r == 0) KillTimer(TIMER_CD_TIME);
      answer(r);
      return 0;
    }
    case 36: {
      const int r = audio->CdPause(0);
      if (r == 0) SetTimer(TIMER_CD_TIME, kCdReportMs);
      answer(r);
      return 0;
    }
    case 37:
      answer(audio->CdPrevious());
      return 0;
    case 38:
      answer(audio->CdNext());
      return 0;
    case 39:
      answer(audio->CDROM_TRACKINFO());
      return 0;
    default:
      return 0;
  }
}

LRESULT COrvexView::OnCaptureCommand(WPARAM wParam, LPARAM) {
  CAudioCapture* capture = AudioCapture();
  if (m_nAdapterState == 1 || !capture) return 0;  // no network: no microphone stream
  if (wParam == '1')
    capture->Start(0, m_nControlPortBase + 3);
  else if (wParam == '2')
    capture->StopMicrophone();  // the microphone only: in server mode the AudioLink server stays
  return 0;
}

CAudioCapture* COrvexView::AudioCapture() const {
  return m_pAudioControler ? m_pAudioControler->m_pAudioCapture : nullptr;
}

bool COrvexView::StartCaptureGraph() {
  // Built once and kept; a build that failed is tried again at the next start (a microphone may
  // have been plugged in meanwhile), so that a start never runs without one.
  if (m_bCaptureGraphStarted && m_pCaptureGraph) return true;
  auto fail = [this](WPARAM code) {
    ::PostMessage(m_hWnd, WM_SRV_STATUS_CAPTURE, code, 1);
    return false;
  };
  auto graph = std::make_shared<CDShowInterface>();
  if (!graph->Init()) return fail(3);
  if (!graph->EnumerateDevices()) return fail(4);
  if (graph->m_nDevices == 0) return fail(5);
  // The first device, unless KELDRA_CAPTURE_DEVICE names one.
  const char* named = std::getenv("KELDRA_CAPTURE_DEVICE");
  graph->SelectDevice(named && *named ? std::string(named) : graph->m_strDevices[0]);
  if (!graph->BuildGraph(::GetParent(m_hWnd))) return fail(6);
  m_pCaptureGraph = graph;
  m_bCaptureGraphStarted = 1;
  return true;
}

LRESULT COrvexView::OnListCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam < 0 || lParam > orvex::kClientCount) return 0;
  const int client = static_cast<int>(lParam);
  switch (wParam) {
    case 0x42:
      SendMp3ListCount(client);
      break;
    case 0x43:
      SendMp3ListItems(client);
      break;
    case 0x44:
      LoadMp3List();
      break;
    case 0x45:
      LoadLoginConfig();
      break;
    default:
      break;
  }
  return 0;
}

void COrvexView::SendListReply(int client, const std::vector<BYTE>& reply) {
  // The console asks for the list itself (client 0): the replies are its own.
  if (client == 0)
    orvex::SendToGui(reply);
  else
    OnRemoteSend(reply.data(), static_cast<int>(reply.size()));
}

void COrvexView::SendMp3ListCount(int client) {
  std::vector<BYTE> d = {FRAME_AUDIO_COMMAND, static_cast<BYTE>(client), 0, 0, 0, 0, 0, 6, 3, 0x42, 0, 2, 0, 0};
  PutBe16(d, 12, static_cast<int>(m_strMp3Names.GetSize()));
  SendListReply(client, d);
}

void COrvexView::SendMp3ListItems(int client) {
  const int count = std::min(static_cast<int>(m_strMp3Names.GetSize()), 0xFFFF);
  for (int i = 0; i < count; ++i) {
    // A name longer than the reply holds is cut to fit, at a character.
    std::wstring name = m_strMp3Names[i].GetString();
    if (name.size() > kListNameChars) name.resize(kListNameChars);
    const std::size_t n = 2 * name.size() + 2;
    std::string narrow = kbase::WideToNarrow(name);
    if (narrow.size() + 1 > n) narrow.resize(n - 1);
    std::vector<BYTE> d(16 + n, 0);
    d[0] = FRAME_AUDIO_COMMAND;
    d[1] = static_cast<BYTE>(client);
    d[7] = static_cast<BYTE>((n + 6) & 0xFF);
    d[8] = 3;
    d[9] = 0x43;
    PutBe16(d, 10, i);
    PutBe16(d, 12, static_cast<int>(n));
    PutBe16(d, 14, i < m_nMp3Lengths.GetSize() ? m_nMp3Lengths[i] : 0);
    std::memcpy(d.data() + 16, narrow.data(), narrow.size());
    static_assert(16 + 2 * kListNameChars + 2 == kListReplyMax);
    SendListReply(client, d);
  }
}

void COrvexView::ReportCdTime() {
  CAudioControler* audio = m_pAudioControler;
  if (!audio) return;
  const int track = audio->m_nCdTrack;
  const int length = audio->m_MCI.GetTrackLength(track);
  int position = audio->m_MCI.GetTrackPosition(track);
  std::vector<BYTE> d = {FRAME_AUDIO_COMMAND, 0, 0, 0, 0, 0, 0, 9, 1, 0x28, 0, 5, static_cast<BYTE>(track), 0, 0, 0, 0};
  if (position >= length) {
    KillTimer(TIMER_CD_TIME);
    d[9] = 0x29;
    position = length;
  }
  PutBe16(d, 13, length);
  PutBe16(d, 15, position);
  orvex::SendToGui(d);
}

void COrvexView::ReportFileTime(int index, int& reported, UINT_PTR timer, BYTE code, BYTE endCode) {
  if (!m_pAudioControler || !m_pAudioControler->m_pPlayClass) return;
  const CPlayClass::PlayerState& s = m_pAudioControler->m_pPlayClass->Refresh(index);
  // A play that the output's loss ended is no play that ended: its reports stop without an end.
  if (s.status.failed) {
    KillTimer(timer);
    return;
  }
  // Whole seconds of the exact lengths: an hour-long file keeps its hours.
  const int length = static_cast<int>(std::min<std::uint32_t>(s.info.length.sec, 0xFFFF));
  int position = static_cast<int>(std::min<std::uint32_t>(s.position.sec, 0xFFFF));
  if (!s.status.playing && !s.status.paused) position = length + 1;
  if (position == reported) return;
  reported = position;
  if (position == 0) return;
  std::vector<BYTE> d = {FRAME_AUDIO_COMMAND, 0, 0, 0, 0, 0, 0, 8, 0, code, 0, 4, 0, 0, 0, 0};
  if (position >= length) {
    KillTimer(timer);
    d[9] = endCode;
    position = length;
  }
  PutBe16(d, 12, length);
  PutBe16(d, 14, position);
  orvex::SendToGui(d);
}

void COrvexView::ACKAudioFilePlaytime() { ReportFileTime(0, m_nReportedTime1, TIMER_PLAYER1_TIME, 0x15, 0x16); }
void COrvexView::ReportPlayPosition() { ReportFileTime(1, m_nReportedTime2, TIMER_PLAYER2_TIME, 0xA5, 0xA6); }
