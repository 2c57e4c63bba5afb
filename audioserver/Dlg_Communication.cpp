#include "audioserver/Dlg_Communication.h"

#include <cstring>
#include <mutex>

#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/ServerQue.h"
#include "common/wire/LinkFrame.h"

BEGIN_MESSAGE_MAP(CDlg_Communication, CDialog)
  ON_MESSAGE(WM_COMM_RXCHAR, &CDlg_Communication::OnCommReceive)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

void CDlg_Communication::RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    t.cx = 320;
    t.cy = 200;
    t.title = L"Communication";
    // The traffic list (1000) has nothing to show while the dialog stays hidden; a plain
    // placeholder holds its place.
    t.items = {{L"STATIC", L"", static_cast<int>(IDC_COMM_LIST), SS_LEFT | WS_BORDER, 0, 7, 7, 306, 160},
               {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 206, 176, 50, 14},
               {L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 263, 176, 50, 14}};
    kui::RegisterDialogTemplate(IDD_COMMUNICATION, t);
  });
}

CDlg_Communication::CDlg_Communication() : m_RxBuffer(std::make_unique<BYTE[]>(kRxBufferSize + 1)) {}

CDlg_Communication::~CDlg_Communication() { m_Comm.ClosePort(); }

BOOL CDlg_Communication::OnInitDialog() { return CDialog::OnInitDialog(); }

BOOL CDlg_Communication::OpenComm(int n) {
  m_Comm.m_nPortNumber = n;
  m_Comm.m_dwBaudRate = 9600;
  m_Comm.m_nDataBits = 8;
  m_Comm.m_nParity = 0;
  m_Comm.m_nStopBits = 0;
  if (!ConnectComm()) {
    m_bPortOpen = FALSE;
    return FALSE;
  }
  if (m_hWnd) SetTimer(TIMER_SERIAL_PARSE, kSerialParseMs);
  m_nOpenPort = n;
  m_bPortOpen = TRUE;
  return TRUE;
}

BOOL CDlg_Communication::ReopenComm(int n) {
  CloseComm();
  return OpenComm(n);
}

BOOL CDlg_Communication::ConnectComm() {
  if (m_Comm.IsConnected()) return FALSE;
  m_Comm.Init();
  // The bytes of the new port find a window to go to and an empty buffer to land in.
  m_Comm.m_hNotifyWnd = m_hWnd;
  m_bResetPending = true;
  m_Comm.OpenPort(m_Comm.m_nPortNumber);
  return m_Comm.IsConnected();
}

BOOL CDlg_Communication::CloseComm() {
  if (!m_bPortOpen) return FALSE;
  if (m_Comm.IsConnected()) m_Comm.ClosePort();
  m_bPortOpen = FALSE;
  return TRUE;
}

void CDlg_Communication::TakePendingReset() {
  if (m_bResetPending.exchange(false)) m_nParseIndex = m_nRxDataCount = 0;
}

LRESULT CDlg_Communication::OnCommReceive(WPARAM, LPARAM) {
  if (m_Comm.IsConnected()) OnCommBytes(m_Comm.ReceivedBytes(), m_Comm.ReceivedCount());
  return 0;
}

void CDlg_Communication::OnCommBytes(const BYTE* data, int count) {
  TakePendingReset();
  if (!data || count <= 0) return;
  // What has been parsed is dropped before the buffer is taken for full: a line that never
  // rests between frames would otherwise fill it and lose a frame.
  if (m_nRxDataCount + count > kRxBufferSize && m_nParseIndex > 0) {
    std::memmove(m_RxBuffer.get(), m_RxBuffer.get() + m_nParseIndex,
                 static_cast<std::size_t>(m_nRxDataCount - m_nParseIndex));
    m_nRxDataCount -= m_nParseIndex;
    m_nParseIndex = 0;
  }
  if (m_nRxDataCount + count <= kRxBufferSize) {
    std::memcpy(m_RxBuffer.get() + m_nRxDataCount, data, static_cast<std::size_t>(count));
    m_nRxDataCount += count;
    m_RxBuffer[m_nRxDataCount] = 0;
  } else {
    orvex::SendDebugText("  \n===== size error  ====>  m_nRxDataCount:%d   size:%d ", m_nRxDataCount, count);
    m_nParseIndex = m_nRxDataCount = 0;
  }
}

void CDlg_Communication::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_SERIAL_PARSE) return CDialog::OnTimer(nIDEvent);
  KillTimer(TIMER_SERIAL_PARSE);
  ParseSerialFrames();
  SetTimer(TIMER_SERIAL_PARSE, kSerialParseMs);
}

void CDlg_Communication::OnDestroy() {
  KillTimer(TIMER_SERIAL_PARSE);
  CloseComm();
  CDialog::OnDestroy();
}

BOOL CDlg_Communication::CheckFrameSum(const BYTE* frame, int L) {
  return klink::Sum8(frame + 1, static_cast<std::size_t>(L) + 5) == frame[L + 6];
}

void CDlg_Communication::Resynchronise() {
  const BYTE* b = m_RxBuffer.get();
  while (m_nParseIndex < m_nRxDataCount && b[m_nParseIndex] != klink::kFrameStart &&
         b[m_nParseIndex] != klink::kDeviceFrameStart)
    ++m_nParseIndex;
}

void CDlg_Communication::ParseSerialFrames() {
  TakePendingReset();
  const BYTE* b = m_RxBuffer.get();
  int& i = m_nParseIndex;
  const int n = m_nRxDataCount;
  if (i >= n) {
    i = m_nRxDataCount = 0;
    return;
  }
  for (;;) {
    const int held = n - i;
    if (b[i] == klink::kFrameStart) {
      if (held < 6) return;
      const int L = b[i + 4] | (b[i + 5] << 8);
      // A 'Z' that is not followed by the frame's address byte, or that would start a frame no
      // link carries, is noise: waiting for its length would hold back the frames after it. So is
      // a length under 2, which leaves no room for the command and the sequence byte: the byte
      // the acknowledgement would carry is the frame's sum or end byte.
      if (b[i + 1] != klink::kFrameAddress || L < 2 || L + 8 > kMaxFrame) {
        ++i;
        return Resynchronise();
      }
      if (held < L + 8) return;
      if (b[i + L + 7] != klink::kFrameEnd) {
        i += L + 7;
        return Resynchronise();
      }
      if (!CheckFrameSum(b + i, L)) {
        i += L + 6;
        return Resynchronise();
      }
      AckAndForwardFrame(orvex::SERIAL_FRAME_CONTROLLER);
      i += L + 8;
    } else if (b[i] == klink::kDeviceFrameStart) {
      if (held < 15) return;
      if (klink::Checksum(b + i + 1, 13) != b[i + 14]) {
        ++i;
        return Resynchronise();
      }
      const int L = b[i + 8] | (b[i + 9] << 8);
      if (L + 17 > kMaxFrame) {
        ++i;
        return Resynchronise();
      }
      if (held < L + 17) return;
      if (klink::Checksum(b + i + 15, static_cast<std::size_t>(L)) != b[i + 15 + L]) {
        i += L + 15;
        return Resynchronise();
      }
      if (b[i + 16 + L] != klink::kDeviceFrameEnd) {
        i += L + 16;
        return Resynchronise();
      }
      AckAndForwardFrame(orvex::SERIAL_FRAME_DEVICE);
      i += L + 17;
    } else {
      return Resynchronise();
    }
    if (i >= n) {
      i = m_nRxDataCount = 0;
      return;
    }
  }
}

void CDlg_Communication::AckAndForwardFrame(BYTE tag) {
  const BYTE* frame = m_RxBuffer.get() + m_nParseIndex;
  const int L = tag == orvex::SERIAL_FRAME_CONTROLLER ? (frame[4] | (frame[5] << 8)) : (frame[8] | (frame[9] << 8));
  const int length = tag == orvex::SERIAL_FRAME_CONTROLLER ? L + 8 : L + 17;
  std::vector<BYTE> ack = orvex::MakeLinkAck(frame[7]);
  if (m_pServer) {
    CSingleLock lock(&m_pServer->m_csSerialWrite, TRUE);
    if (m_Comm.IsConnected()) m_Comm.WriteBytes(ack.data(), static_cast<int>(ack.size()));
  }
  if (m_pServer) m_pServer->PushSerialFrame(frame, length, tag);
}
