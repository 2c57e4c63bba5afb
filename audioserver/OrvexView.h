#pragma once
// COrvexView: the audio server's one object of run-time state (the view of its single-document
// application, never shown). It reads Orvex.cfg, starts the local-link workers (receiver,
// dispatcher, forwarder) and the serial relay, keeps the user accounts and the audio file list,
// runs the console watchdog, restarts workers whose loop ended and shuts everything down in order.
#include <atomic>
#include <memory>
#include <string>

#include "audioserver/ClientSlots.h"
#include "audioserver/ServerQue.h"
#include "common/accounts/Accounts.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/net/socket.h"
#include "platform/sys/thread.h"
#include "platform/ui/ui.h"

class CAudioCapture;
class CAudioControler;
class CDShowInterface;
class CDlg_Communication;

class COrvexDoc : public CDocument {
  DECLARE_DYNCREATE(COrvexDoc)
};

class COrvexView : public CView {
  DECLARE_DYNCREATE(COrvexView)

 public:
  COrvexView();
  ~COrvexView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override;

  // Start-up, in the order OnInitialUpdate runs them.
  void ReadServerModeConfig();
  void StartServer();
  // Accounts and the control port base (System_Cfg, Login_Cfg); the audio file list (Mp3List).
  void LoadLoginConfig();
  // At start: names the missing default password setting (key and file) in the server's log.
  void ReportMissingDefaultPassword();
  void LoadMp3List();
  // Keeps the PC awake while the server runs (server mode).
  void SetPowerScheme();
  // The console watchdog's check (timer 3003).
  void CheckMainProgram();
  void RestartWorker(int worker);
  // The sound output cannot play (it failed to open, or lost its device): audio not ready, said
  // to the local program and the log once an outage, the plays under way reported no further, and
  // the output tried again every kAudioRetryMs. RetryAudio is that try: when the output plays
  // again, audio is ready and it says so (status (10, 4, 0)).
  void AudioOutage();
  void RetryAudio();
  void OnQuitRequest(WPARAM wParam);
  void CloseServer();

  // The three queues and their events (also for tests that drive the relay without workers).
  BOOL CreateQueues();
  // Runs the handler of one datagram's kind (the dispatcher's step; each wake empties queue 1).
  void DispatchDatagram(const BYTE* p, int n);
  // Pushes a frame from the controller's line into queue 2 and wakes the forwarder.
  void PushSerialFrame(const BYTE* frame, int length, BYTE tag);
  // Sends one frame from queue 2 as FRAME_SERIAL_DATA (the forwarder's step, repeated until queue 2
  // is empty at each wake); false when queue 2 was empty.
  bool ForwardOneFrame(BYTE* buffer, int capacity);

  // Play-time reports to the local program (timers 3000, 3001, 3004).
  void ReportCdTime();
  void ACKAudioFilePlaytime();
  void ReportPlayPosition();
  // The audio file list to a client (0: the local program itself).
  void SendMp3ListCount(int client);
  void SendMp3ListItems(int client);
  // The microphone graph of the AudioLink client; false when it cannot be built.
  bool StartCaptureGraph();
  // Both ends of AudioLink (null before the audio controller exists).
  CAudioCapture* AudioCapture() const;

  // Run-time state.
  BYTE m_nOperationMode = 1;  // 1 server, 0 client
  BYTE m_bDialogFlag = 0;
  int m_nAdapterState = 0;    // 0 normal, 1 no adapter, 2 the first adapter's only address is 0.0.0.0
  std::atomic<BYTE> m_bAudioNotReady{0};
  BYTE m_bCaptureGraphStarted = 0;
  std::atomic<BYTE> m_bClosing{0};
  BYTE m_bCloseAllowed = 0;
  int m_nControlPortBase = 4100;
  CArray<_listmember> m_Users;
  int m_nUserCount = 0;
  CStringArray m_strMp3Names;
  CArray<int> m_nMp3Lengths;
  // Shared with the workers, so that one left running (the microphone's sender) keeps its queue.
  std::shared_ptr<orvex::CQue> m_pQue[3];
  HANDLE m_hEvent[3] = {nullptr, nullptr, nullptr};
  CCriticalSection m_csSerialWrite;  // every write to the controller's port
  // The client slots, shared with the link threads (which may outlive the view); m_Clients names it.
  std::shared_ptr<orvex::CClientTable> m_pClients = std::make_shared<orvex::CClientTable>();
  orvex::CClientTable& m_Clients = *m_pClients;
  CDlg_Communication* m_pCommDlg = nullptr;
  CAudioControler* m_pAudioControler = nullptr;
  std::shared_ptr<CDShowInterface> m_pCaptureGraph;  // built by StartCaptureGraph
  // The paths of players 1 and 2, as the last play command gave them (interface thread).
  BYTE m_PlayerPath1[2048] = {};
  BYTE m_PlayerPath2[2048] = {};
  int m_nReportedTime1 = -1;
  int m_nReportedTime2 = -1;
  int m_nPressedButton = -1;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnCdCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilePlayerCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptureCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnServerButton(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusListen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusClient(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteMute(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusSession(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusServer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThreadEnded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusAudio(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusCapture(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQuit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAudioLost(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Workers.
  bool StartWorker(int worker);
  void Net_UDPReceiveThreadProc();
  void Net_CommandThreadProc();
  void Net_SerialToGuiThreadProc();

  // Handlers of the datagram kinds.
  void OnClientSession(const BYTE* p, int n);
  void OnClientList(const BYTE* p, int n);
  void OnWatchCommand(const BYTE* p, int n);
  void OnSerialWrite(const BYTE* p, int n);
  void OnSerialOpen(const BYTE* p, int n);
  void OnSerialQuery(const BYTE* p, int n);
  void OnRemoteRelay(const BYTE* p, int n);
  void OnRemoteSend(const BYTE* p, int n);
  void OnRelayByAddress(const BYTE* p, int n);
  void OnPlayerCommand(const BYTE* p, int n);
  void OnPlayerListCommand(const BYTE* p, int n);
  // Pushes a datagram into a client slot's queue when the slot is used and its queue open;
  // false when the slot is not used.
  bool PushToClient(int slot, const BYTE* p, int n);

  // The play-time report of player 1 or 2 (index 0 or 1).
  void ReportFileTime(int index, int& reported, UINT_PTR timer, BYTE code, BYTE endCode);
  // A list reply goes to the client it names: 0 the local program, 1..6 a remote client.
  void SendListReply(int client, const std::vector<BYTE>& reply);

  int HitTestButton(CPoint point) const;
  void EndPowerInhibitor();

  std::atomic<bool> m_bRunReceiver{false}, m_bRunDispatcher{false}, m_bRunForwarder{false};
  ksys::Thread m_thReceiver, m_thDispatcher, m_thForwarder;
  std::shared_ptr<knet::UdpSocket> m_pReceiveSocket;
  std::mutex m_ReceiveSocketLock;
  CButton m_btnClose;
  int m_nInhibitorPid = 0;
  bool m_bWorkerLeftRunning = false;
};

// The server object, once it exists (QueueGuiCommand uses it).
extern COrvexView* g_pServerView;
// Set by the remote clients' mute request (SetRemoteAudioMute); AudioLink drops their microphone
// audio while it is set.
extern std::atomic<BYTE> g_bRemoteAudioMute;

// Runs a datagram through the dispatcher as if it had come over the local link: 1 when there is
// no server object yet, else 0.
int QueueGuiCommand(int length, const BYTE* bytes);
