/*
 * Shows a tuner's band, texts and preset number, and lets a new number be typed on a keypad.
 * m_nPreset serves both as the reported number and as the one being typed, with m_nFigures telling
 * how many digits have been entered. OnTunerText overwrites both, so a report that arrives during
 * typing replaces the entry. Digits change the display alone, and the number leaves through
 * SendKey when key 11 is released.
 */
#include "remoteclient/Manager_Control_Tuner.h"

#include "common/panels/PanelCommon.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

using kdev::DrawCell;

namespace {

constexpr COLORREF kBandColour = RGB(250, 250, 0), kText1Colour = RGB(0, 250, 0), kText2Colour = RGB(250, 250, 250);

}  // namespace

const CRect CManager_Control_Tuner::kDigitRect[2] = {{86, 25, 104, 40}, {107, 25, 125, 40}};
const CRect CManager_Control_Tuner::kBandRect(221, 11, 239, 31);
const CRect CManager_Control_Tuner::kText1Rect(240, 9, 310, 36);
const CRect CManager_Control_Tuner::kText2Rect(219, 38, 310, 54);

CRect CManager_Control_Tuner::PadRect(int key) { return kdev::KeypadKeyRect(key, 139); }

BEGIN_MESSAGE_MAP(CManager_Control_Tuner, CDevicePanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CManager_Control_Tuner::CManager_Control_Tuner() : m_bFM(0), m_nPreset(0), m_nFigures(0) {}

CManager_Control_Tuner::~CManager_Control_Tuner() {
  m_FontBig.DeleteObject();
  m_FontText.DeleteObject();
  m_FontBand.DeleteObject();
}

void CManager_Control_Tuner::CreateFonts() {
  kdev::MakePanelFont(m_FontBig, L"Microsoft Sans Serif", 28, 600);
  kdev::MakePanelFont(m_FontText, L"Microsoft Sans Serif", 14, 600);
  kdev::MakePanelFont(m_FontBand, L"Microsoft Sans Serif", 14, 600);
}

void CManager_Control_Tuner::OnTunerText() {
  const CSystemConfig& sc = g_SystemConfig;
  {
    // All four values are copied under one lock, so they belong to the same state of the mirror.
    std::lock_guard lk(g_csReceived);
    m_bFM = sc.m_bTunerFlag;
    m_nPreset = sc.m_nTunerValue;
    m_strText1 = FieldText(sc.m_TunerText1);
    m_strText2 = FieldText(sc.m_TunerText2);
  }
  // The next digit then starts a new number: with 12 reported, typing 3 gives 3 and not 123.
  m_nFigures = 0;
  Redraw([&](CDC* dc) {
    PaintFigures(dc);
    PaintTexts(dc);
  });
}

void CManager_Control_Tuner::SendKey() {
  if (m_nPreset > 0 && m_pNetwork) m_pNetwork->SendRemoteDeviceKey(kDeviceKind, 0x89, 0, m_nPreset);
}

void CManager_Control_Tuner::OnLButtonDown(UINT nFlags, CPoint point) {
  // The search stops at the first key under the point; running past the last one means a miss and
  // is passed on as -1.
  int key = 0;
  while (key < kPadKeys && !PadRect(key).PtInRect(point)) ++key;
  PressKey(key < kPadKeys ? key : -1, [this](CDC* dc, int k, bool held) { PaintPad(dc, k, held); });
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_Tuner::OnLButtonUp(UINT nFlags, CPoint point) {
  // The key stored at the press decides what happens; the release point is not tested.
  const int key = m_nKeyHeld;
  if (key >= 0 && key <= 9) {
    // Keys 0..8 stand for the digits 1..9 and key 9 for 0.
    const int d = key == 9 ? 0 : key + 1;
    // A third digit starts over: 2, 5, 7 shows 2, then 25, then 7.
    if (m_nFigures > 1) m_nFigures = m_nPreset = 0;
    m_nPreset = m_nFigures == 0 ? d : 10 * m_nPreset + d;
    ++m_nFigures;
    // Two digits can exceed the range, so 4 and 7 give 47 and are cut to 40.
    if (m_nPreset > kMaxPreset) m_nPreset = kMaxPreset;
    Redraw([&](CDC* dc) {
      PaintPad(dc, key, false);
      PaintFigures(dc);
    });
  } else if (key == 10) {
    // Key 10 clears the entry on the panel without sending anything.
    m_nPreset = m_nFigures = 0;
    Redraw([&](CDC* dc) {
      PaintPad(dc, key, false);
      PaintFigures(dc);
    });
  } else if (key == 11) {
    Redraw([&](CDC* dc) {
      PaintPad(dc, key, false);
      PaintTexts(dc);
    });
    SendKey();
  }
  m_nKeyHeld = -1;
  CWnd::OnLButtonUp(nFlags, point);
}

void CManager_Control_Tuner::PaintPad(CDC* dc, int key, bool held) {
  DrawCell(dc, g_ImgContainer.m_Bmp_Control_num, PadRect(key), kdev::KeypadCellX(key), held ? 0 : 13);
}

void CManager_Control_Tuner::PaintFigures(CDC* dc) {
  if (m_nPreset < 0 || m_nPreset > 99) return;  // the cells keep what they show
  // Digit cells are 18 wide and a leading zero is drawn: preset 7 takes the cells at x 0 and x
  // 126.
  DrawCell(dc, g_ImgContainer.m_Bmp_tuner_num, kDigitRect[0], 18 * (m_nPreset / 10), 0);
  DrawCell(dc, g_ImgContainer.m_Bmp_tuner_num, kDigitRect[1], 18 * (m_nPreset % 10), 0);
}

void CManager_Control_Tuner::PaintTexts(CDC* dc) {
  PaintText(dc, kBandRect, m_FontBand, kBandColour, m_bFM ? CString(L"FM") : CString(L"AM"), DT_LEFT);
  PaintText(dc, kText1Rect, m_FontBig, kText1Colour, m_strText1, DT_CENTER);
  PaintText(dc, kText2Rect, m_FontText, kText2Colour, m_strText2, DT_CENTER);
}

void CManager_Control_Tuner::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  kdev::ComposePanel(pDC, g_ImgContainer.m_Bmp_Tuner_bk, kTunerSlotY, [&](CDC* mem) {
    PaintFigures(mem);
    PaintTexts(mem);
    PaintChannelLabels(mem);
  });
}
