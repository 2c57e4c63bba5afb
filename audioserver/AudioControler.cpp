/*
 * Plays audio files and CD tracks, changes the PC's master volume and sends the disc's track list
 * to the local program. CAudioControler carries out the commands: volume goes straight to kaudio,
 * files to the players in CPlayClass, and CD requests through CMCICtrl to the device. Pausing is
 * recorded twice, in the controller's m_bCdPaused and in the device class's m_bPaused, and
 * resuming needs both. Initialize creates the player and capture parts, and ReleaseParts takes
 * them down again, either when the window is destroyed or in the destructor.
 */
#include "audioserver/AudioControler.h"

#include <algorithm>
#include <cstdlib>

#include "audioserver/AudioLink.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

namespace {

constexpr long kVolumeStep = 2000;
constexpr long kMaxVolume = 65535;
constexpr UINT IDC_PLAY_CLASS = 2;
constexpr UINT IDC_AUDIO_CAPTURE = 3;

}  // namespace

long GetMasterVolume() { return kaudio::GetMasterVolume(); }
void SetMasterVolume(long value) { kaudio::SetMasterVolume(value); }

// ---- the CD device ----------------------------------------------------------------------------

int CMCICtrl::TimeToSeconds(const std::string& time) {
  // 60 x the first two characters plus the two after the first colon.
  if (time.size() < 2) return 0;
  // "03:25:40" gives 60 x 3 = 180 here, then 25 from after the first colon, so 205; the 40 frames
  // are not read.
  int seconds = 60 * std::atoi(time.substr(0, 2).c_str());
  const std::size_t colon = time.find(':');
  if (colon != std::string::npos) seconds += std::atoi(time.substr(colon + 1, 2).c_str());
  return seconds;
}

BOOL CMCICtrl::Open() {
  m_bOpen = Done(m_Device.Open());
  m_nTracks = m_bOpen ? m_Device.TrackCount() : 0;
  return m_bOpen;
}

// The flags are cleared whatever the device answers; m_nTracks keeps its last count.
void CMCICtrl::Close() {
  // The device closes stopped (closing stops a paused or playing disc as well).
  if (IsReady() && (m_bPaused || IsPlaying())) Stop();
  m_Device.Close();
  m_bOpen = FALSE;
  m_bPaused = FALSE;
}

BOOL CMCICtrl::IsMediaPresent() { return Done(m_Device.MediaPresent()); }
BOOL CMCICtrl::IsReady() {
  const bool ready = m_Device.Mode() != kaudio::CdMode::NotReady;
  return Done(ready);
}
BOOL CMCICtrl::IsPlaying() {
  const bool playing = m_Device.Mode() == kaudio::CdMode::Playing;
  return Done(playing);
}

int CMCICtrl::GetTrackLength(int track) {
  // No disc gives 0 without asking for a length. An empty answer from the device also ends as 0,
  // because TimeToSeconds returns 0 for fewer than two characters.
  if (!IsMediaPresent()) return 0;
  const std::string t = m_Device.TrackLength(track);
  Done(!t.empty());
  return TimeToSeconds(t);
}

int CMCICtrl::GetTrackStart(int track) {
  const std::string t = m_Device.TrackStart(track);
  Done(!t.empty());
  return TimeToSeconds(t);
}

int CMCICtrl::GetTrackPosition(int track) {
  if (!IsMediaPresent()) return 0;
  const std::string t = m_Device.Position();
  Done(!t.empty());
  // The device's position counts from the start of the disc, so the track's start is taken off.
  // With a start of 190 s and a position of 200 s the result is 11, as the first second counts as
  // 1.
  return TimeToSeconds(t) - GetTrackStart(track) + 1;
}

BOOL CMCICtrl::AUDIOCD_Play_Track(int track) {
  // The whole track, from its first frame to its last: whole seconds would start inside the
  // track before and cut the end of this one.
  const std::string start = m_Device.TrackStart(track), length = m_Device.TrackLength(track);
  // Both times are parsed to frames to add them: a start of 02:00:10 and a length of 03:00:00 end
  // at 05:00:10. An empty or unreadable time fails here, before anything is played.
  long from = 0, frames = 0;
  if (!kaudio::ParseCdTime(start, &from) || !kaudio::ParseCdTime(length, &frames)) return Done(false);
  return Done(m_Device.Play(start, kaudio::CdTimeText(from + frames)));
}

BOOL CMCICtrl::Pause() {
  if (!Done(m_Device.Pause())) return FALSE;
  m_bPaused = TRUE;
  return TRUE;
}

BOOL CMCICtrl::Resume() {
  if (!m_bPaused) return FALSE;
  m_bPaused = FALSE;
  return Done(m_Device.Resume());
}

BOOL CMCICtrl::Stop() {
  // The track is read before the stop, so that the disc can be set back to its beginning. A seek
  // that fails does not fail the stop, but its error code replaces the stop's in m_nLastError.
  const int track = GetCurrentTrack();
  if (!Done(m_Device.Stop())) return FALSE;
  SeekToTrack(track);
  m_bPaused = FALSE;
  return TRUE;
}

int CMCICtrl::GetCurrentTrack() {
  const int t = m_Device.CurrentTrack();
  Done(t > 0);
  return t;
}

int CMCICtrl::GetTrackCount() {
  const int n = m_Device.TrackCount();
  Done(n > 0);
  return n;
}

BOOL CMCICtrl::SeekToTrack(int track) {
  // A track below 1 is refused without asking the device; otherwise the count is read afresh from
  // the disc.
  if (track < 1 || track > GetTrackCount()) return FALSE;
  const std::string start = m_Device.TrackStart(track);
  if (start.empty()) return Done(false);
  return Done(m_Device.Seek(start));
}

BOOL CMCICtrl::FindCdDrive() {
  const std::string drive = kaudio::CdAudio::FindDrive();
  if (!drive.empty()) m_strDrive = drive;  // none found: the drive stays as it was
  // The result tells whether the disc can be read, not whether a drive was found: with none found,
  // the drive kept from before is tried.
  return kaudio::CdAudio::DiscReadable(m_strDrive) ? TRUE : FALSE;
}

BOOL CMCICtrl::IsAudioCd() { return kaudio::CdAudio::IsAudioDisc(m_strDrive) ? TRUE : FALSE; }

// ---- the file players -------------------------------------------------------------------------

namespace {

// Taking the pointer by reference lets it be set to null, so releasing the same slot again does
// nothing.
void ReleasePlayer(kaudio::Player*& p) {
  if (!p) return;
  p->Close();
  p->Release();
  p = nullptr;
}

}  // namespace

CPlayClass::~CPlayClass() { ReleasePlayers(); }

int CPlayClass::Play(PlayerState& s, const CString& path) {
  // The old player goes first, so a play that fails leaves the slot empty and GetPlayer returns
  // null.
  ReleasePlayer(s.pPlayer);
  s.status = {};
  s.position = {};
  s.info = {};
  kaudio::Player* p = kaudio::CreatePlayer();
  if (!p) return 3;
  if (p->GetVersion() <= 189) {
    p->Release();
    return 1;
  }
  // The path is only ever opened as a file to play.
  if (!p->OpenFile(path.GetString(), kaudio::kFormatAutodetect)) {
    p->Release();
    return 2;
  }
  p->GetStreamInfo(&s.info);
  if (!p->Play()) {
    p->Release();
    return 3;
  }
  // The slot takes over the player only once it runs; on each failure above, the player is
  // released here instead.
  s.pPlayer = p;
  return 0;
}

int CPlayClass::GetFileLength(const CString& path) {
  // A player of its own reads the length, so that files playing on players 1 and 2 are not
  // disturbed.
  ReleasePlayer(m_pLengthPlayer);
  m_pLengthPlayer = kaudio::CreatePlayer();
  if (!m_pLengthPlayer) return 0;
  kaudio::StreamInfo info;
  const bool opened = m_pLengthPlayer->OpenFile(path.GetString(), kaudio::kFormatAutodetect);
  if (opened) m_pLengthPlayer->GetStreamInfo(&info);
  ReleasePlayer(m_pLengthPlayer);
  // The whole seconds of the exact decoded length (hours included).
  return opened ? static_cast<int>(std::min<std::uint32_t>(info.length.sec, 0x7FFFFFFF)) : 0;
}

CPlayClass::PlayerState& CPlayClass::Refresh(int index) {
  // The index must be 0 or 1 and is not checked. The returned record is the live one, which the
  // next refresh or play overwrites; its info stays as Play read it.
  PlayerState& s = m_Player[index];
  if (s.pPlayer) {
    s.pPlayer->GetStatus(&s.status);
    s.pPlayer->GetPosition(&s.position);
  } else {
    s.status = {};
    s.position = {};
  }
  return s;
}

void CPlayClass::ReleasePlayers() {
  for (PlayerState& s : m_Player) ReleasePlayer(s.pPlayer);
  ReleasePlayer(m_pLengthPlayer);
}

// ---- the controller ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAudioControler, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAudioControler::~CAudioControler() { ReleaseParts(); }

BOOL CAudioControler::Initialize(COrvexView* view) {
  m_pView = view;
  // Each part is created only when missing, so a repeated call keeps the existing ones.
  if (!m_pPlayClass) {
    m_pPlayClass = new CPlayClass;
    m_pPlayClass->Create(nullptr, L"LED", WS_CHILD, CRect(0, 0, 10, 10), this, IDC_PLAY_CLASS);
  }
  if (!m_pAudioCapture && view) {
    m_pAudioCapture = new CAudioCapture;
    // The mode decides what CAudioCapture::Stop ends: the AudioLink server in mode 1, otherwise
    // the microphone sender.
    m_pAudioCapture->m_nMode = view->m_nOperationMode;
    m_pAudioCapture->m_pView = view;
    m_pAudioCapture->m_pControler = this;
    m_pAudioCapture->Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), view, IDC_AUDIO_CAPTURE);
  }
  // Ready when the output can play, whether or not the PC has a hardware volume control.
  return kaudio::ActiveSink() != kaudio::SinkKind::None ? TRUE : FALSE;
}

BOOL CAudioControler::PrepareCd() {
  m_bCdPlaying = FALSE;
  m_bCdPaused = FALSE;
  m_nCdTrack = 0;
  m_nCdTracks = 0;
  m_bDiscPresent = FALSE;
  m_bDeviceOpen = FALSE;
  return GetMasterVolume() >= 0 ? TRUE : FALSE;
}

int CAudioControler::VolumeUp() {
  const long v = GetMasterVolume();
  // A step past the top is cut: 64500 + 2000 = 66500 becomes 65535. A volume that cannot be read
  // (-1) is left alone.
  if (v >= 0) SetMasterVolume(std::min(v + kVolumeStep, kMaxVolume));
  return 0;
}

int CAudioControler::VolumeDown() {
  const long v = GetMasterVolume();
  if (v >= 0) SetMasterVolume(std::max(v - kVolumeStep, 0L));
  return 0;
}

int CAudioControler::SetVolume(long value) {
  SetMasterVolume(std::clamp(value, 0L, kMaxVolume));
  return 0;
}

void CAudioControler::Mute() {
  // A second mute keeps the volume of the first, so that the restore brings back the sound.
  if (m_nSavedVolume < 0) m_nSavedVolume = GetMasterVolume();
  // If the volume could not be read, nothing was saved and the sound stays on, as no restore could
  // bring it back.
  if (m_nSavedVolume >= 0) SetMasterVolume(0);
}

void CAudioControler::RestoreVolume() {
  // Without a volume saved by a mute there is nothing to restore.
  if (m_nSavedVolume >= 0) SetMasterVolume(m_nSavedVolume);
  m_nSavedVolume = -1;
}

int CAudioControler::CdPlay(int track) {
  // While paused, a play resumes the paused track and ignores the requested one.
  if (m_bCdPaused) {
    if (!m_MCI.m_bPaused) return 1;
    if (!m_MCI.Resume()) return 1;
    m_bCdPaused = FALSE;
    return 0;
  }
  // A track that has played to its end no longer counts as playing.
  if (m_bCdPlaying && !m_MCI.IsPlaying()) m_bCdPlaying = FALSE;
  // A track still playing is left to run and counts as success; to change tracks, CdStop must come
  // first.
  if (m_bCdPlaying) return 0;
  if (track < 0) return 2;
  if (!m_MCI.AUDIOCD_Play_Track(track)) return 3;
  m_bCdPlaying = TRUE;
  m_nCdTrack = track;
  return 0;
}

int CAudioControler::CdStop() {
  // m_bCdPlaying stays set during a pause, so a paused disc can be stopped too.
  if (!m_bCdPlaying) return 1;
  if (!m_MCI.Stop()) return 2;
  m_bCdPlaying = FALSE;
  m_bCdPaused = FALSE;
  return 0;
}

int CAudioControler::CdPause(int pause) {
  if (!m_bCdPlaying) return 1;
  // Already in the requested state: a second pause, or a resume without a pause, succeeds without
  // a device call.
  if ((m_bCdPaused ? 1 : 0) == (pause ? 1 : 0)) return 0;
  if (pause) {
    if (!m_MCI.Pause()) return 1;
    m_bCdPaused = TRUE;
    return 0;
  }
  if (!m_MCI.Resume()) return 1;
  m_bCdPaused = FALSE;
  return 0;
}

int CAudioControler::CdPrevious() {
  const int tracks = m_nCdTracks > 0 ? m_nCdTracks : m_MCI.GetTrackCount();
  int track = m_nCdTrack - 1;
  // Wraps round: before track 1 of a 12-track disc comes track 12.
  if (track < 1) track = tracks;
  // Without this stop, CdPlay would resume the paused track or keep the playing one. Its result is
  // not needed, since a disc that is not playing also returns an error.
  CdStop();
  return CdPlay(track);
}

int CAudioControler::CdNext() {
  const int tracks = m_nCdTracks > 0 ? m_nCdTracks : m_MCI.GetTrackCount();
  int track = m_nCdTrack + 1;
  // Wraps round: after track 12 of 12 comes track 1.
  if (track > tracks) track = 1;
  CdStop();
  return CdPlay(track);
}

int CAudioControler::CDROM_TRACKINFO() {
  auto whyNone = [](BYTE why) {
    std::vector<BYTE> d = {FRAME_AUDIO_COMMAND, 0, 0, 0, 0, 0, 0x00, 0x02, 0x29, why};
    orvex::SendToGui(d);
  };
  if (!m_MCI.FindCdDrive()) {
    if (m_bDiscPresent) {
      m_bDiscPresent = FALSE;
      if (m_bDeviceOpen) {
        m_MCI.Close();
        m_bDeviceOpen = FALSE;
      }
    }
    // With the count at 0, CdPrevious and CdNext ask the device for it instead.
    m_nCdTracks = 0;
    whyNone(1);
    return 0;
  }
  m_bDiscPresent = TRUE;
  if (!m_MCI.IsAudioCd()) {
    m_nCdTracks = 0;
    whyNone(2);
    return 0;
  }
  m_MCI.Open();
  m_bDeviceOpen = TRUE;
  const int n = m_MCI.GetTrackCount();
  m_nCdTracks = n;
  // The payload is three bytes (1, 0x27 and the track count) plus two for each track: 12 tracks
  // give 3 + 24 = 27, after 8 bytes of header.
  const int payload = 3 + 2 * n;
  std::vector<BYTE> d = {FRAME_AUDIO_COMMAND, 0, 0, 0, 0, 0, static_cast<BYTE>(payload >> 8),
                         static_cast<BYTE>(payload & 0xFF), 1, 0x27, static_cast<BYTE>(n & 0xFF)};
  for (int t = 1; t <= n; ++t) {
    // Each length must fit two bytes, high byte first: 300 s is sent as 0x01 0x2C.
    const int seconds = std::clamp(m_MCI.GetTrackLength(t), 0, 0xFFFF);
    d.push_back(static_cast<BYTE>(seconds >> 8));
    d.push_back(static_cast<BYTE>(seconds & 0xFF));
  }
  orvex::SendToGui(d);
  return 0;
}

int CAudioControler::GetFileLength(const CString& path) { return m_pPlayClass ? m_pPlayClass->GetFileLength(path) : 0; }

// This can run twice, from OnDestroy and then the destructor; the null pointers and the cleared
// flag make the second run do nothing.
void CAudioControler::ReleaseParts() {
  if (m_pAudioCapture) {
    // The capture is stopped before its object is deleted, which ends the microphone sender or the
    // AudioLink server it started.
    m_pAudioCapture->Stop();
    if (::IsWindow(m_pAudioCapture->m_hWnd)) m_pAudioCapture->DestroyWindow();
    delete m_pAudioCapture;
    m_pAudioCapture = nullptr;
  }
  if (m_pPlayClass) {
    m_pPlayClass->ReleasePlayers();
    if (::IsWindow(m_pPlayClass->m_hWnd)) m_pPlayClass->DestroyWindow();
    delete m_pPlayClass;
    m_pPlayClass = nullptr;
  }
  if (m_bDeviceOpen) m_MCI.Close();
  m_bDeviceOpen = FALSE;
}

void CAudioControler::OnDestroy() {
  ReleaseParts();
  CWnd::OnDestroy();
}
