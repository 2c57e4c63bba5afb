#pragma once
// The audio server's players, CD drive and master volume (CAudioControler with CPlayClass and
// CMCICtrl), the owner of the microphone stream (CAudioCapture, AudioLink.h), and the calls into
// the RemoteLink server and client (RemoteLink.cpp).
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/cdaudio.h"
#include "platform/ui/ui.h"

class CAudioCapture;
class COrvexView;

// The master volume of the PC's sound output, 0..65535: the sound card's control, or the output's
// own level where there is none (-1 only when neither can be read). Writing failures are not
// reported.
long GetMasterVolume();
void SetMasterVolume(long value);

// The CD drive as the "cdaudio" device: every request stores its error code.
class CMCICtrl {
 public:
  // Times of the device ("mm:ss:ff") in seconds: the minutes and seconds, frames dropped.
  static int TimeToSeconds(const std::string& time);

  BOOL Open();
  void Close();
  BOOL IsMediaPresent();
  BOOL IsReady();
  BOOL IsPlaying();
  int GetTrackLength(int track);
  int GetTrackStart(int track);
  // Elapsed seconds of the track, counted from 1.
  int GetTrackPosition(int track);
  BOOL AUDIOCD_Play_Track(int track);
  BOOL Pause();
  BOOL Resume();
  BOOL Stop();
  int GetCurrentTrack();
  int GetTrackCount();
  BOOL SeekToTrack(int track);
  // Finds the drive and tells whether a disc can be read in it.
  BOOL FindCdDrive();
  // Every track of the disc is audio.
  BOOL IsAudioCd();

  std::string m_strDrive;   // the drive (or disc image) found last
  BOOL m_bOpen = FALSE;
  BOOL m_bPaused = FALSE;   // the device was paused
  int m_nTracks = 0;
  int m_nLastError = 0;

 private:
  BOOL Done(bool ok) {
    m_nLastError = m_Device.LastError();
    return ok ? TRUE : FALSE;
  }
  kaudio::CdAudio m_Device;
};

// Players 1 and 2 (independent), and a third player that only reads lengths. A hidden child
// window named "LED".
class CPlayClass : public CWnd {
 public:
  struct PlayerState {
    kaudio::Player* pPlayer = nullptr;  // none until the first play
    kaudio::PlayerStatus status;
    kaudio::StreamTime position;
    kaudio::StreamInfo info;
  };

  ~CPlayClass() override;
  // 0 playing; 1 the player's version is 189 or less; 2 the file cannot be opened; 3 the player
  // would not start.
  int PlayFile(const CString& path) { return Play(m_Player[0], path); }
  int PlayFile2(const CString& path) { return Play(m_Player[1], path); }
  // An audio file's length in whole seconds; 0 when it cannot be opened.
  int GetFileLength(const CString& path);
  // Player 1 or 2 (index 0 or 1); null before its first play and after a failed one.
  kaudio::Player* GetPlayer(int index) const { return m_Player[index].pPlayer; }
  // Reads the player's status and position into its records.
  PlayerState& Refresh(int index);
  void ReleasePlayers();

  PlayerState m_Player[2];

 private:
  int Play(PlayerState& p, const CString& path);
  kaudio::Player* m_pLengthPlayer = nullptr;
};

// The audio controller: the CD state, the volume state and the players.
class CAudioControler : public CWnd {
 public:
  ~CAudioControler() override;
  // Creates the player window and starts the sound output (the sound device, or the recording
  // sink in its place): FALSE when the output cannot play at all (the audio layer logs why).
  BOOL Initialize(COrvexView* view);
  // Clears the CD state and reads the master volume: FALSE when it cannot be read.
  BOOL PrepareCd();
  // Master volume steps of 2000 and a value; each returns 0.
  int VolumeUp();
  int VolumeDown();
  int SetVolume(long value);
  // Mute and restore: the volume before the mute comes back.
  void Mute();
  void RestoreVolume();
  // CD: 0 when done, else the step that failed: 1 the drive's state or a pause or resume, 2 no
  // track (play) or the stop (stop), 3 the track's start.
  int CdPlay(int track);
  int CdStop();
  int CdPause(int pause);
  int CdPrevious();
  int CdNext();
  // Sends the disc's track list (or why there is none) to the local program; 0.
  int CDROM_TRACKINFO();
  void ReleaseParts();
  // An audio file's length in whole seconds; 0 when it cannot be opened.
  int GetFileLength(const CString& path);

  COrvexView* m_pView = nullptr;
  CPlayClass* m_pPlayClass = nullptr;
  CAudioCapture* m_pAudioCapture = nullptr;  // a hidden child of the view
  CMCICtrl m_MCI;
  BYTE m_nOperationMode = 1;
  // CD state.
  BOOL m_bCdPlaying = FALSE;
  BOOL m_bCdPaused = FALSE;
  int m_nCdTrack = 0;     // 1-based
  int m_nCdTracks = 0;
  BOOL m_bDiscPresent = FALSE;
  BOOL m_bDeviceOpen = FALSE;
  // Volume state: the volume before the mute, while muted.
  long m_nSavedVolume = -1;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// The RemoteLink server (server mode, RemoteLink.cpp): 0 started or running; 1 no server object,
// 2 the port cannot be bound or listened on, 4 the accept thread cannot start. Stopping: 1 when
// not running, else 0.
int Start_NetTCPIPSever(int port);
int Stop_NetTCPIPSever();
// Ends every session of the table logged in with this user ID (byte for byte) at its next round.
namespace orvex { struct CClientTable; }
void RemoveClientById(orvex::CClientTable& table, const std::string& id);
// The RemoteLink client (client mode): logs in at port + 2 of the server and runs the session,
// both on the session's thread (the call returns at once); each outcome is reported to the view as
// status class 3. Stopping ends a log-in under way at once; it waits up to 2 s, then closes
// the connection and waits up to 1 s more; a thread that has not ended by then runs on with its
// own session and touches no other.
void GUIINFO_ClientStart(HWND view, const std::string& id, const std::string& password, const std::string& address,
                         int port);
void StopClientSession();
