/*
 * Lets the operator set up to four mixing levels with vertical faders and passes them on to the
 * window the opener chose. The opener fills in the public fields first; OnInitDialog then makes a
 * fader for each labelled entry. A moved fader comes back through OnScrollPosition, which stores
 * the level, flags it and starts one shared timer. SendPending, run by that timer or by either way
 * of ending the dialog, sends the flagged levels.
 */
#include "console/operation/Dlg_Volume.h"

#include <cwchar>
#include <mutex>

#include "console/config/GrobalControl.h"
#include "console/config/messages.h"
#include "console/devices/LevelFaders.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/gdi/resources.h"
#include "platform/gdi/surface.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kWidth = 335, kHeight = 262;
const CRect kOkRect(126, 210, 207, 236);
const CRect kTitleRect(21, 4, 220, 24);
constexpr COLORREF kText = RGB(0xFA, 0xFA, 0xFA);

// The constructor calls this, so the template exists before the dialog is created from IDD;
// call_once keeps later dialogs from registering it again.
void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 220;
    t.cy = 160;
    kui::RegisterDialogTemplate(CDlg_Volume::IDD, t);
    // The fader's pictures are those of the control page's level faders.
    kdevices::RegisterFaderBitmaps();
  });
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Volume, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CDlg_Volume::OnScrollPosition)
END_MESSAGE_MAP()

CDlg_Volume::CDlg_Volume(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_nOutput(-1),
      m_hWndTarget(nullptr),
      m_nLevel{},
      m_nChannel{},
      m_pOkBtn(nullptr),
      m_nArmed(-1),
      m_nTimer(0),
      m_wPending(0),
      m_nLastFader(0),
      m_bPending{} {
  // The columns lie 79 pixels apart: the fourth label spans x 249 to 321, inside the 335 pixel
  // width, and its fader starts at x 292.
  for (int i = 0; i < kFaders; ++i) {
    m_rcLabel[i] = CRect(12 + 79 * i, 49, 84 + 79 * i, 66);
    m_rcFader[i] = CPoint(55 + 79 * i, 71);
  }
  RegisterOnce();
}

CDlg_Volume::~CDlg_Volume() { delete m_pOkBtn; }

BOOL CDlg_Volume::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template gives its size in dialog units, so the pixel size is set here, before
  // CenterWindow works from it.
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 8);
  if (g_GrolbalControl.m_bEnglish)
    m_strTitle.Format(L"<%d Output> Mixing Volume", m_nOutput + 1);
  else
    m_strTitle.Format(L"<%d\uBC88\uCD9C\uB825> Mixing Volume", m_nOutput + 1);
  for (int i = 0; i < kFaders; ++i) {
    if (m_strLabel[i].IsEmpty()) continue;
    CImgScrollBar& fader = m_Fader[i];
    if (!fader.Create(m_rcFader[i].x, m_rcFader[i].y, this, kFaderIdBase + i, kArrowBitmap, kThumbBitmap, kArrowBitmap,
                      kTrackBitmap, kArrowBitmap, kArrowBitmap))
      continue;
    fader.SetRange(kMaxIndex);
    // Only the fader's position is clamped. Its scale runs the other way round: level 30 becomes
    // position 20, and OnScrollPosition turns 20 back into 30.
    const int level = m_nLevel[i] < 0 ? 0 : (m_nLevel[i] > kMaxIndex ? kMaxIndex : m_nLevel[i]);
    fader.SetPos(kMaxIndex - level);
    fader.SetSteps(kMaxIndex, 1);
    fader.m_bInputEnabled = g_GrolbalControl.m_bLocked ? FALSE : TRUE;
    fader.ShowWindow(SW_SHOW);
  }
  m_pOkBtn = kskin::MakeButton(m_hWnd, kOkRect, 0, g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0],
                               g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
  return TRUE;
}

void CDlg_Volume::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_bg_volume, 0, 0);
  if (m_pOkBtn) {
    m_pOkBtn->m_nState = 0;
    m_pOkBtn->Draw(&dc);
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kText);
  CFont* old = dc.SelectObject(&m_Font);
  for (int i = 0; i < kFaders; ++i) {
    // Only a fader has a label: an empty box would read as a source without a name.
    if (m_strLabel[i].IsEmpty()) continue;
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Control_volume_label_bk, m_rcLabel[i].left, m_rcLabel[i].top);
    CRect r = m_rcLabel[i];
    dc.DrawText(m_strLabel[i], &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  CRect title = kTitleRect;
  dc.DrawText(m_strTitle, &title, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc.SelectObject(old);
}

LRESULT CDlg_Volume::OnScrollPosition(WPARAM wParam, LPARAM lParam) {
  // lParam carries the fader's id: 0x2902 gives fader 2, and ids outside the four are dropped
  // before they index the arrays.
  const int i = static_cast<int>(lParam) - static_cast<int>(kFaderIdBase);
  if (i < 0 || i >= kFaders) return 0;
  const int v = kMaxIndex - static_cast<int>(wParam);
  m_nLastFader = i;
  if (v == m_nLevel[i]) return 0;
  m_nLevel[i] = v;
  m_wPending = static_cast<WORD>(((m_nOutput & 0xFF) << 8) | (m_nChannel[i] & 0xFF));
  m_bPending[i] = 1;
  // A running timer is not restarted, so a long drag still sends its newest level every 500 ms
  // instead of waiting for the hand to stop.
  if (!m_nTimer) m_nTimer = SetTimer(kSendTimer, kSendDelayMs);
  return 0;
}

void CDlg_Volume::SendPending() {
  if (m_nTimer) {
    KillTimer(kSendTimer);
    m_nTimer = 0;
  }
  for (int i = 0; i < kFaders; ++i) {
    if (!m_bPending[i]) continue;
    // The flag is cleared before SendMessage, which can let other handlers run: a change made
    // meanwhile flags the fader again and is sent next time. Output 1 with channel 5 goes out as
    // 0x105.
    m_bPending[i] = 0;
    const WPARAM which = static_cast<WPARAM>(((m_nOutput & 0xFF) << 8) | (m_nChannel[i] & 0xFF));
    if (m_hWndTarget) ::SendMessage(m_hWndTarget, WM_MIX_VOLUME, which, m_nLevel[i]);
  }
}

void CDlg_Volume::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kSendTimer) {
    SendPending();
    return;
  }
  CDialog::OnTimer(nIDEvent);
}

void CDlg_Volume::OnLButtonDown(UINT nFlags, CPoint point) {
  if (kOkRect.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pOkBtn, true);
    m_nArmed = 0;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CDlg_Volume::OnLButtonUp(UINT nFlags, CPoint point) {
  CDialog::OnLButtonUp(nFlags, point);
  if (m_nArmed != 0) return;
  kskin::DrawButtonNow(this, m_pOkBtn, false);
  m_nArmed = -1;
  OnOK();
}

// However the dialog ends, the levels the operator set reach the controller.
void CDlg_Volume::OnOK() {
  SendPending();
  CDialog::OnOK();
}

void CDlg_Volume::OnCancel() {
  // Cancelling does not bring back the start levels; it sends what is pending, just as OnOK does.
  SendPending();
  CDialog::OnCancel();
}
