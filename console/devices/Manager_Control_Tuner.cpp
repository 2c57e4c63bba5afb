/*
 * Turns a preset number, held in m_nPreset, into texts, digit pictures and tuner keys. Pressing
 * the mouse marks a keypad key and releasing it acts: digits build the number, and the last key
 * calls LoadPreset, paints the texts and calls SendPreset. LoadPreset has to come first, since the
 * other two use the strings it stores. The control page instead sets m_nPreset, calls LoadPreset
 * and then StartRedraw, whose timer posts WM_TUNER_REDRAW. Small changes are painted straight onto
 * the window through Redraw, the whole panel through Draw.
 */
#include "console/devices/Manager_Control_Tuner.h"

#include "console/config/GrobalControl.h"
#include "common/panels/PanelCommon.h"
#include "console/shell/Message_Dlg.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/devices/DlgTunerPreset.h"
#include "console/devices/SourceKeys.h"
#include "console/devices/TunerCfg.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kSourceTypeTuner = 4;
constexpr COLORREF kBandColour = RGB(250, 250, 0), kFreqColour = RGB(0, 250, 0), kNameColour = RGB(250, 250, 250);

void MakeFont(CFont& font, int height) { kdev::MakePanelFont(font, L"Microsoft Sans Serif", height, 600); }

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Control_Tuner, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TUNER_REDRAW, &CManager_Control_Tuner::OnRedraw)
END_MESSAGE_MAP()

CManager_Control_Tuner::CManager_Control_Tuner()
    : m_bShown(0),
      m_bFM(0),
      m_pNetwork(nullptr),
      m_pChannelBmp(nullptr),
      m_pNumBmp(nullptr),
      m_pPresetBmp(nullptr),
      m_byPort(kdev::kNoPort),
      m_nPreset(0),
      m_nTyped(0),
      m_nPressedKey(-1),
      m_nPrevPreset(0) {}

// A panel that was never shown leaves the stored preset as it is.
CManager_Control_Tuner::~CManager_Control_Tuner() {
  // The console starts again with the preset it ended with.
  if (m_bShown) ktuner::WriteLast(m_nPreset);
  m_FreqFont.DeleteObject();
  m_BandFont.DeleteObject();
  m_NameFont.DeleteObject();
}

void CManager_Control_Tuner::Init() {
  for (int k = 0; k < 12; ++k) m_rcKey[k] = kdev::KeypadKeyRect(k, 139);
  m_rcTens.SetRect(86, 25, 104, 40);
  m_rcUnits.SetRect(107, 25, 125, 40);
  m_rcIndicator.SetRect(7, 25, 47, 39);
  m_rcDialogButton.SetRect(7, 42, 47, 56);
  m_rcBand.SetRect(221, 11, 239, 31);
  m_rcFreq.SetRect(240, 9, 310, 36);
  m_rcName.SetRect(219, 38, 310, 54);
  MakeFont(m_FreqFont, 28);
  MakeFont(m_BandFont, 14);
  MakeFont(m_NameFont, 14);
  m_nPreset = ktuner::ReadLast();
  LoadPreset();
}

void CManager_Control_Tuner::LoadPort() {
  for (int j = 0; j < MAX_DEVICE_SOURCE; ++j) {
    const _source_info& s = g_SystemConfig.m_Sources[j];
    // The search stops at the first source in use that is a tuner, so the order of the sources
    // decides when there are several.
    if (!s.bUse || s.nType != kSourceTypeTuner) continue;
    m_byPort = kdev::PortCode(s.nPort);
    return;
  }
  // No tuner source any more: no port, so that no keys go to the former one.
  m_byPort = kdev::kNoPort;
}

void CManager_Control_Tuner::LoadPreset() {
  const CString band = ktuner::ReadText(m_nPreset, L"Band", L"FM");
  // Only the exact text "FM" counts as FM; any other band text is shown and sent as AM.
  m_bFM = band == L"FM" ? 1 : 0;
  m_strFreq = ktuner::ReadText(m_nPreset, L"Freq", L"87.5");
  m_strName = ktuner::ReadText(m_nPreset, L"Name", L"No Name");
  m_nTyped = 0;
  // What the console shows is what a client that logs in later is told.
  if (m_pNetwork) m_pNetwork->KeepTunerText(static_cast<BYTE>(m_nPreset), m_bFM, m_strFreq, m_strName);
}

void CManager_Control_Tuner::SendPreset() {
  // A preset with this frequency counts as empty: neither the remote clients nor the tuner are
  // told of it.
  if (m_strFreq == L"00.0") return;
  // The client shows its first text large and the second below it, as this panel shows the
  // frequency and the name.
  if (m_pNetwork) m_pNetwork->SendTunerTextToClients(static_cast<BYTE>(m_nPreset), m_bFM, m_strFreq, m_strName);
  if (m_byPort == kdev::kNoPort || !m_pNetwork) return;
  // Preset 25 goes out as 2, a pause, then 5, while preset 7 is the single key 7.
  // OnTunerRestorePreset differs in that it always sends two digits.
  if (m_nPreset > 9) {
    m_pNetwork->SendTunerKey(m_nPreset / 10, m_byPort);
    ::Sleep(kDigitPauseMs);
    m_pNetwork->SendTunerKey(m_nPreset % 10, m_byPort);
  } else {
    m_pNetwork->SendTunerKey(m_nPreset, m_byPort);
  }
}

void CManager_Control_Tuner::StartRedraw() {
  // Setting a timer that is already running starts its second anew, so several quick changes end
  // in one redraw.
  if (m_hWnd) SetTimer(kRedrawTimer, kRedrawMs, nullptr);
}

// ---- the mouse -----------------------------------------------------------------------------------------

void CManager_Control_Tuner::OnLButtonDown(UINT nFlags, CPoint point) {
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  for (int k = 0; k < 12; ++k) {
    if (!m_rcKey[k].PtInRect(point)) continue;
    Redraw([&](CDC* dc) { PaintKey(dc, k, true); });
    m_nPressedKey = k;
    // With the mouse captured, the release reaches this window even if the pointer has left it, so
    // the pressed key is always painted back.
    SetCapture();
    break;
  }
  if (m_rcDialogButton.PtInRect(point)) {
    CDlgTunerPreset dlg(this);
    dlg.DoModal();
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_Tuner::OnLButtonUp(UINT nFlags, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_nPressedKey >= 0) {
    const int k = m_nPressedKey;
    m_nPressedKey = -1;
    if (k <= 9) {
      // Keys 0 to 8 stand for the digits 1 to 9 and key 9 for 0; key 10 clears the number and key
      // 11 confirms it.
      EnterDigit(k == 9 ? 0 : k + 1);
      Redraw([&](CDC* dc) { PaintKey(dc, k, false); });
    } else if (k == 10) {
      // Clearing changes only the number. Band, frequency and name stay those of the former preset
      // until the confirm key loads new ones.
      m_nPreset = 0;
      m_nTyped = 0;
      Redraw([&](CDC* dc) {
        PaintKey(dc, k, false);
        PaintNumber(dc);
      });
    } else {
      Redraw([&](CDC* dc) { PaintKey(dc, k, false); });
      // Besides the texts this resets m_nTyped, so the next digit starts a new number.
      LoadPreset();
      Redraw([&](CDC* dc) { PaintTexts(dc); });
      SendPreset();
    }
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CManager_Control_Tuner::EnterDigit(int digit) {
  // After two digits the next one begins again: 2, 5, 7 gives 2, then 25, then 7. A result above
  // kMaxTyped is cut down to it, so 4 and 5 give 40.
  if (m_nTyped > 1) {
    m_nTyped = 0;
    m_nPreset = 0;
  }
  if (m_nTyped == 0) {
    m_nPreset = digit;
    m_nTyped = 1;
  } else {
    m_nPreset = 10 * m_nPreset + digit;
    m_nTyped = 2;
  }
  if (m_nPreset > kMaxTyped) m_nPreset = kMaxTyped;
  Redraw([&](CDC* dc) { PaintNumber(dc); });
}

void CManager_Control_Tuner::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kRedrawTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  PostMessage(WM_TUNER_REDRAW, 0, 0);
  // A window timer keeps firing until it is killed, so this is what makes it a single redraw.
  KillTimer(kRedrawTimer);
}

LRESULT CManager_Control_Tuner::OnRedraw(WPARAM, LPARAM) {
  Redraw([&](CDC* dc) {
    PaintNumber(dc);
    PaintTexts(dc);
  });
  return 0;
}

// ---- drawing -------------------------------------------------------------------------------------------

template <typename F>
void CManager_Control_Tuner::Redraw(F paint) {
  // While the panel is hidden nothing is painted; the members keep the new state and Draw shows it
  // later.
  if (!m_bShown || !m_hWnd || !IsWindowVisible()) return;
  CClientDC dc(this);
  paint(&dc);
}

void CManager_Control_Tuner::PaintKey(CDC* dc, int k, bool pressed) {
  if (!m_pNumBmp) return;
  // The picture holds two rows of 13 pixels, the pressed keys above the released ones.
  const int x = kdev::KeypadCellX(k), top = pressed ? 0 : 13;
  m_pNumBmp->DrawPart(dc, m_rcKey[k], CRect(x, top, x + 15, top + 13));
}

void CManager_Control_Tuner::PaintNumber(CDC* dc) {
  if (!m_pPresetBmp) return;
  // The number as stored: a "Last" beyond 99 shows its last two digits.
  const int tens = (m_nPreset / 10) % 10, units = m_nPreset % 10;
  // A negative preset leaves negative remainders, which would point to the left of the digit
  // strip.
  if (tens < 0 || units < 0) return;
  // Each digit is 18 pixels wide in the strip, so for preset 25 the cells begin at 36 and 90.
  m_pPresetBmp->DrawPart(dc, m_rcTens, CRect(18 * tens, 0, 18 * tens + 18, 15));
  m_pPresetBmp->DrawPart(dc, m_rcUnits, CRect(18 * units, 0, 18 * units + 18, 15));
}

void CManager_Control_Tuner::PaintTexts(CDC* dc) {
  // The text is drawn with a transparent background, so the old text must be blacked out first or
  // it would show through.
  dc->FillSolidRect(&m_rcBand, RGB(0, 0, 0));
  dc->FillSolidRect(&m_rcFreq, RGB(0, 0, 0));
  dc->FillSolidRect(&m_rcName, RGB(0, 0, 0));
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(&m_BandFont);
  dc->SetTextColor(kBandColour);
  CRect r = m_rcBand;
  dc->DrawText(m_bFM ? L"FM" : L"AM", &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  dc->SelectObject(&m_FreqFont);
  dc->SetTextColor(kFreqColour);
  r = m_rcFreq;
  dc->DrawText(m_strFreq, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  dc->SelectObject(&m_NameFont);
  dc->SetTextColor(kNameColour);
  r = m_rcName;
  dc->DrawText(m_strName, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  // The former font goes back into the DC, so that none of the panel's fonts is still selected
  // when it is deleted.
  dc->SelectObject(old);
}

void CManager_Control_Tuner::PaintIndicators(CDC* dc) {
  if (!m_pChannelBmp) return;
  m_pChannelBmp->DrawPart(dc, m_rcIndicator, CRect(41, 0, 81, 15));
  m_pChannelBmp->DrawPart(dc, m_rcDialogButton, CRect(82, 0, 122, 15));
}

void CManager_Control_Tuner::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  // The keys are not painted here; PaintKey draws one only when it is pressed or released.
  kdev::ComposePanel(pDC, g_ImgContainer.m_Bmp_Control_Tuner_bk, kDrawY, [&](CDC* mem) {
    PaintNumber(mem);
    PaintTexts(mem);
    PaintIndicators(mem);
  });
}
