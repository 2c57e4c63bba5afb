#pragma once
// CDlg_Communication: the hidden dialog that owns the controller's port. Bytes from the port are
// collected here on the user-interface thread and parsed every 30 ms into 'Z' controller frames
// and '[' device register frames; each frame found is acknowledged to the controller and handed
// to the forwarder (queue 2 of the server object).
#include <atomic>
#include <memory>

#include "audioserver/Comm.h"
#include "platform/ui/dialog.h"

class COrvexView;

class CDlg_Communication : public CDialog {
 public:
  static constexpr int kRxBufferSize = 65536;
  // A frame longer than this is never taken: its datagram would not fit the local program's
  // 2048-byte receive buffer.
  static constexpr int kMaxFrame = 2040;

  CDlg_Communication();
  ~CDlg_Communication() override;

  // The template (OK, Cancel and the traffic list 1000), registered once.
  static void RegisterTemplate();

  // Opens port n at 9600 8N1; on success starts the parse timer and remembers the port.
  BOOL OpenComm(int n);
  BOOL ReopenComm(int n);
  BOOL ConnectComm();
  BOOL CloseComm();

  void SetServer(COrvexView* server) { m_pServer = server; }
  CComm& Comm() { return m_Comm; }
  BOOL IsPortOpen() const { return m_bPortOpen.load(); }
  int OpenPortNumber() const { return m_nOpenPort.load(); }

  // The receive side, on the user-interface thread: appends received bytes (what WM_COMM_RXCHAR
  // brings) and parses what is held.
  void OnCommBytes(const BYTE* data, int count);
  void ParseSerialFrames();
  // The 8-bit sum of bytes 1..L+5 of a 'Z' frame equals its byte L+6.
  static BOOL CheckFrameSum(const BYTE* frame, int L);

  int RxDataCount() const { return m_nRxDataCount; }
  int ParseIndex() const { return m_nParseIndex; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnCommReceive(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void AckAndForwardFrame(BYTE tag);
  void Resynchronise();
  void TakePendingReset();

  CComm m_Comm;
  std::unique_ptr<BYTE[]> m_RxBuffer;  // kRxBufferSize bytes and a terminating zero
  int m_nRxDataCount = 0;
  int m_nParseIndex = 0;
  std::atomic<BOOL> m_bPortOpen{FALSE};
  std::atomic<int> m_nOpenPort{0};
  // Opening a port empties the buffer; the opener (the dispatcher thread) only asks for it, the
  // user-interface thread, which alone touches the buffer, does it.
  std::atomic<bool> m_bResetPending{false};
  COrvexView* m_pServer = nullptr;
};
