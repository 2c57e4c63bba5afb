#pragma once
// The remote client's local link: the client talks only to the audio server running in client
// mode on its own PC, by datagrams on the local-link address (it sends to UDP port 4100 and
// receives on 4101). StartLink prepares that audio server (Orvex.cfg in client form, the server
// started hidden unless it runs, the three registration batch files) and starts the receive
// thread, which hands status reports and console frames to the parsers and reports link
// activity to the main view. The send functions build one datagram each and send it at once:
// nothing is queued, retried or acknowledged.
//
// The receive socket binds the local-link address only and keeps only datagrams sent from it,
// so that no other host can feed the client status reports or console frames.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/CString.h"
#include "platform/sys/thread.h"
#include "platform/ui/ui.h"

// Opcodes of the client's requests (byte [8] of a FRAME_REMOTE datagram).
constexpr BYTE REMOTE_UNIT_SWITCH = 0x2E;
constexpr BYTE REMOTE_PC_PLAYER_KEY = 0x4E;
constexpr BYTE REMOTE_PRESET_RUN = 0x52;
constexpr BYTE REMOTE_ZONE_SELECT = 0x70;
constexpr BYTE REMOTE_SOURCE_MASK = 0x71;
constexpr BYTE REMOTE_ETC_KEY = 0x73;
constexpr BYTE REMOTE_SOURCE_SELECT = 0x74;
constexpr BYTE REMOTE_GROUP_SELECT = 0x75;
constexpr BYTE REMOTE_ZONE_FLAGS = 0x76;
constexpr BYTE REMOTE_SET_INPUT_LEVEL = 0x77;
constexpr BYTE REMOTE_SET_OUTPUT_LEVEL = 0x78;
constexpr BYTE REMOTE_SET_OUTPUT_EQ = 0x79;
constexpr BYTE REMOTE_DEVICE_KEY = 0x81;

class CNetwork_Wnd {
 public:
  static constexpr std::uint16_t kServerPort = 4100;   // the audio server receives here
  static constexpr std::uint16_t kReceivePort = 4101;  // and sends the client's datagrams here
  static constexpr int kReceiveBuffer = 4096;
  static constexpr DWORD kReceiveWaitMs = 2000;
  static constexpr DWORD kStopWaitMs = 2000;

  CNetwork_Wnd();
  virtual ~CNetwork_Wnd();
  CNetwork_Wnd(const CNetwork_Wnd&) = delete;
  CNetwork_Wnd& operator=(const CNetwork_Wnd&) = delete;

  // Orvex.cfg, the audio server, the batch files and the receive thread (a receive thread
  // running from before is stopped first). Always TRUE.
  BOOL StartLink();
  // Asks the audio server to quit and stops the receive thread.
  void StopLink();
  // One datagram to the audio server; a socket that cannot be made drops it silently.
  static void SendToServer(const BYTE* bytes, int length);

  // ---- requests ----
  void SendLogin(const CString& address, int port, const CString& id, const CString& password);
  // The ID a user record must name to start the download: the one sent with the log-in. The
  // receiver compares under the session lock, so the dialog's own copy is never read there.
  void SetLoginID(const CString& id);
  void SendLogout();
  void SendAudioCapture(BOOL bStop);
  void SendServerQuit();
  static void RequestConfig(int nStep);
  void SendRemoteLevel(int type, int index, int band, int value);
  void SendRemoteUnitSwitch(int kind, int unit, int a, int b);
  void SendRemotePresetRun(int preset);
  void SendRemoteSourceSelect(int value);
  void SendRemoteGroupSelect(int group, int mark);
  void SendRemoteZoneFlags(int flag);
  void SendRemoteEtcKey(int key);
  void SendRemotePCPlayerKey(int key);
  int SendRemoteZoneSelect(int on, int value, const WORD words[10], WORD word);
  void SendRemoteSourceMask(int on, int value);
  void SendRemoteDeviceKey(int kind, int code, int player, int value);

  // ---- received (the receiver's parsers, below) ----
  void ParseStatusFrame(const BYTE* data, int length);
  void ParseRemoteFrame(const BYTE* data, int length);

  // ---- the session ----
  static constexpr int kNoDownload = -1;
  int AwaitedStep();
  void ResetSession();
  // The request opcode of a download step; 0 for no such step.
  static BYTE ConfigOpcode(int nStep);

  // The bytes of Orvex.cfg in client form.
  static std::vector<BYTE> OrvexConfigBytes();
  // The request counter byte for a counter value: its low 8 bits, but 255 goes as 0.
  static BYTE CounterByte(int count);

  // The requests counted so far (their counter bytes); requests go from more than one thread.
  std::atomic<int> m_nRequestCount;
  class Receiver;
  struct Run;

 private:
  // What the receive thread uses; the thread holds its own share of both, so that one left
  // running after its stop never uses a freed link.
  std::shared_ptr<Receiver> m_p;
  std::shared_ptr<Run> m_pRun;  // the thread started last: its run flag and socket
  ksys::Thread m_hThread;

 public:
  // The receiver posts to these; the operation screen is made while it runs.
  std::atomic<HWND>& m_hWndView;
  std::atomic<HWND>& m_hWndManager;

 private:
  static void ReceiveThread(const std::shared_ptr<Receiver>& p, const std::shared_ptr<Run>& run);
  // Stops the receive thread: its flag cleared, its socket closed, joined with a time-out; one
  // that does not end in time is logged and left to end alone.
  void StopReceiver();
  // A REMOTE_* request of `size` bytes with its header, the counter byte (its number reserved
  // here) and the length field; the caller fills the payload from [12] and sends it with
  // SendCounted.
  std::vector<BYTE> Request(BYTE opcode, std::size_t size, int lengthField);
  void SendCounted(const std::vector<BYTE>& datagram);
};

// The link's parsers and the session they keep, shared by the link and its receive thread.
class CNetwork_Wnd::Receiver {
 public:
  // FRAME_SERVER_STATUS: class 3 reports of the control session and the microphone link, and
  // the audio server's "audio not ready" (class 10, code 1).
  void ParseStatusFrame(const BYTE* data, int length);
  // FRAME_REMOTE: the download answers and the console's state frames. Every frame is checked
  // against its length and the mirror's tables before anything of it is stored; one that does
  // not fit is dropped whole. A download answer is taken only for the step awaited, so that a
  // duplicated or stray answer neither forks nor restarts the chain.
  void ParseRemoteFrame(const BYTE* data, int length);
  void SetLoginID(const CString& id);
  // The download step whose answer is awaited, kNoDownload when no download runs.
  int AwaitedStep();
  // The end of a session (whatever the screen shows): no slot, the user block back to a guest's
  // and no download awaited, so that the next log-in starts afresh.
  void ResetSession();

  std::atomic<HWND> m_hWndView{nullptr};
  std::atomic<HWND> m_hWndManager{nullptr};

 private:
  // The download: the next step requested and awaited; an answer of the step awaited stored.
  void RequestStep(int nStep);
  void OnUserRecord(const BYTE* d, int n);
  void OnDownloadAnswer(int nStep, const BYTE* d, int n);
  void OnConsoleFrame(BYTE opcode, const BYTE* d, int n);
  void NameList(int nStep, const BYTE* d, int n);

  // Guards the session values and the chain between the receive thread and the view's session
  // end; never held across a synchronous send.
  std::mutex m_csSession;
  CString m_strLoginID;  // the ID of the last log-in sent (SetLoginID)
  int m_nAwaitedStep = kNoDownload;
};

// Frames of the progress display of a list answer (zone or group names): reset at every list end.
extern int g_nProgressFrame;
