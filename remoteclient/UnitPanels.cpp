/*
 * Draws the unit panels of the monitor popups and turns clicks on them into messages to the parent
 * window. CUnitPanel paints through a memory bitmap and leaves the content to Paint and PaintOver;
 * CWndForPDPB shows two readings and a power button, and CChannelPanel adds named, selectable
 * channels that the SC and AFD panels place by their own rectangles. A press draws the button's
 * other look at once and the release posts the request, with the panel's m_nID as WPARAM so the
 * parent knows which unit is meant.
 */
#include "remoteclient/UnitPanels.h"

#include <algorithm>
#include <memory>

#include "common/panels/FaderParts.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"
#include "remoteclient/ClientMsg.h"

namespace {
// Half the panel in each direction; PaintOver stretches it to double, which loses nothing with a
// single colour.
constexpr int kVeilWidth = CWndForSC::kWidth / 2, kVeilHeight = CWndForSC::kHeight / 2;
constexpr COLORREF kChannelText = RGB(250, 250, 250);
constexpr const wchar_t* kNoReading = L"- - -";
}  // namespace

// ---- every panel ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUnitPanel, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CUnitPanel::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CUnitPanel::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context) {
  // Kept before the window is created, so messages handled during creation already see the right
  // id.
  m_nID = static_cast<int>(id);
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

// Draws outside the paint cycle for an immediate look. Nothing is remembered, so the next OnPaint
// draws from the panel's state again.
void CUnitPanel::DrawNow(COnlyBmp* picture, CPoint at) {
  CClientDC dc(this);
  kskin::DrawPicture(&dc, picture, at.x, at.y);
}

void CUnitPanel::DrawLabel(CDC* dc, const CString& text, CRect r, int points, COLORREF colour, UINT format) {
  CFont font;
  kskin::CreateTextFont(this, font, L"Arial Bold", 700, points);
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour);
  dc->DrawText(text, &r, format | DT_SINGLELINE | DT_VCENTER);
  // The font is local and deleted on return, so it has to be out of the device context by then.
  dc->SelectObject(old);
}

void CUnitPanel::OnPaint() {
  // Must be constructed even when nothing is drawn: it validates the window, and without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!Drawn()) return;
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  // The panel is composed off screen and copied in one step, so its layers don't flicker. The old
  // bitmap is selected back below because bmp is destroyed before mem.
  CBitmap* old = mem.SelectObject(&bmp);
  Paint(&mem);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  // Comes after the copy, as it draws on the window itself; drawn earlier, it would be overwritten
  // by the BitBlt.
  PaintOver(&dc);
}

// ---- PD and PB --------------------------------------------------------------------------------

const CRect CWndForPDPB::kPowerRect(160, 8, 219, 33);

BEGIN_MESSAGE_MAP(CWndForPDPB, CUnitPanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CWndForPDPB::SetValue1(double v) {
  m_dValue1 = v;
  // Exactly zero counts as no reading. The text is formatted here and not while painting, so
  // m_nKind must be set before: 12.34 becomes "12.3" for kind 1 and "12" for the others.
  if (v == 0)
    m_strValue1 = kNoReading;
  else
    m_strValue1.Format(m_nKind == 1 ? L"%.1f" : L"%.f", v);
}

void CWndForPDPB::SetValue2(double v) {
  m_dValue2 = v;
  // One decimal more than the first value: 1.26 stays "1.26" for kind 1 and becomes "1.3"
  // otherwise.
  if (v == 0)
    m_strValue2 = kNoReading;
  else
    m_strValue2.Format(m_nKind == 1 ? L"%.2f" : L"%.1f", v);
}

void CWndForPDPB::Paint(CDC* dc) {
  kskin::DrawPicture(dc, m_pBackground, 0, 0);
  if (!m_bInUse) return;
  // There are pictures for 0 to 2 only; the test keeps a greater value from reading past them.
  if (m_nPower <= 2) kskin::DrawPicture(dc, m_pPower[m_nPower], kPowerRect.left, kPowerRect.top);
  DrawLabel(dc, m_strName, CRect(39, 12, 145, 31), 10, RGB(0, 0, 0), DT_LEFT);
  kskin::DrawPicture(dc, m_pLed[m_nLed ? 1 : 0], 11, 10);
  DrawLabel(dc, m_strValue1, CRect(100, 46, 169, 68), 17, RGB(160, 11, 15), DT_RIGHT);
  DrawLabel(dc, m_strValue2, CRect(100, 76, 169, 98), 17, RGB(160, 11, 15), DT_RIGHT);
  if (m_bNoData) {
    // Two nested one-pixel frames make a red border two pixels wide.
    CRect outer(2, 2, 224, 118), inner(3, 3, 223, 117);
    dc->Draw3dRect(&outer, RGB(240, 0, 0), RGB(255, 0, 0));
    dc->Draw3dRect(&inner, RGB(240, 0, 0), RGB(255, 0, 0));
  }
}

// Arms the button only while the LED state is 1 and the power state is 0 or 2. The opposite
// picture is drawn at once, but m_nPower itself changes only at the release.
void CWndForPDPB::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!kPowerRect.PtInRect(point)) {
    m_nPressed = 0;
  } else if (m_nLed == 1) {
    if (m_nPower == 0 || m_nPower == 2) {
      DrawNow(m_pPower[m_nPower == 0 ? 2 : 0], kPowerRect.TopLeft());
      m_nPressed = 1;
    } else {
      m_nPressed = 0;
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

// Completes an armed press: state 0 becomes 2 and 2 becomes 0. Only kind 0 tells the parent, with
// LPARAM 1 when the new state is 2. The message is posted, so this returns before it is handled.
void CWndForPDPB::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 1) {
    m_nPower = m_nPower == 0 ? 2 : 0;
    if (m_nKind == 0)
      if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CLIENT_PD_POWER, static_cast<WPARAM>(m_nID), m_nPower == 2 ? 1 : 0);
  }
  m_nPressed = 0;
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- channel panels ---------------------------------------------------------------------------

CChannelPanel::CChannelPanel(int width, int height, int channels, int nameChars, UINT selectMessage, CPoint ledAt)
    : m_nWidth(width),
      m_nHeight(height),
      m_nChannels(channels),
      m_nNameChars(nameChars),
      m_nSelectMessage(selectMessage),
      m_ptLed(ledAt) {
  // A static initialiser runs once, with the first channel panel built, so the veil bitmap is
  // registered before any PaintOver loads it.
  static const bool registered = [] {
    kdevices::RegisterSolid(kVeilBitmap, kVeilWidth, kVeilHeight, RGB(128, 128, 128));
    return true;
  }();
  (void)registered;
  for (int c = 0; c < m_nChannels; ++c) {
    // One character more than the longest name, for the terminator; the parentheses zero the
    // buffer. The panel owns these buffers until its destructor.
    m_pszChannel[c] = new wchar_t[static_cast<std::size_t>(m_nNameChars) + 1]();
    CString name;
    name.Format(L"CH %d", c + 1);
    SetChannelName(c, name);
  }
}

CChannelPanel::~CChannelPanel() {
  for (wchar_t*& name : m_pszChannel) {
    delete[] name;
    name = nullptr;
  }
}

void CChannelPanel::SetChannelName(int c, const CString& name) {
  if (c < 0 || c >= m_nChannels) return;
  // A longer name keeps its beginning.
  const int n = std::min(name.GetLength(), m_nNameChars);
  // Clearing everything first removes the tail of a longer old name and guarantees the terminator.
  // With room for 15 characters, a name of 20 keeps its first 15.
  std::fill(m_pszChannel[c], m_pszChannel[c] + m_nNameChars + 1, L'\0');
  std::copy(name.GetString(), name.GetString() + n, m_pszChannel[c]);
}

CString CChannelPanel::ChannelName(int c) const {
  return c >= 0 && c < m_nChannels ? CString(m_pszChannel[c]) : CString();
}

// Box 1 is the selected look and 0 the normal one. Any other value draws the text alone, which is
// enough in Paint, where the background has just been drawn.
void CChannelPanel::DrawChannelName(CDC* dc, int c, int box) {
  const CRect r = NameRect(c);
  if (box == 0 || box == 1) kskin::DrawPicture(dc, m_pBox[box], r.left, r.top);
  DrawLabel(dc, ChannelName(c), r, 12, kChannelText, DT_CENTER);
}

void CChannelPanel::Paint(CDC* dc) {
  kskin::DrawPicture(dc, m_pBackground, 0, 0);
  if (!m_bInUse) return;
  kskin::DrawPicture(dc, m_pLed[m_nLed ? 1 : 0], m_ptLed.x, m_ptLed.y);
  DrawLabel(dc, m_strTitle, CRect(39, 12, 145, 31), 10, RGB(0, 0, 0), DT_LEFT);
  for (int c = 0; c < Channels(); ++c) {
    DrawChannelName(dc, c, -1);
    // A state without a look (only an AFD byte above 2 can be one) shows the background.
    if (m_State[c] < 5) kskin::DrawPicture(dc, m_pState[m_State[c]], StateRect(c).left, StateRect(c).top);
  }
  DrawButtons(dc);
  // The selected name is drawn a second time, last, so its box covers the plain text from the
  // loop.
  if (m_nSelChannel >= 0 && m_nSelChannel < Channels()) DrawChannelName(dc, m_nSelChannel, 1);
}

// Lays a half-transparent grey over the finished panel while Veiled() holds. The text picture
// follows the blend, so it is not dimmed itself.
void CChannelPanel::PaintOver(CDC* dc) {
  if (!Veiled()) return;
  CDC veil;
  veil.CreateCompatibleDC(dc);
  CBitmap grey;
  grey.LoadBitmap(kVeilBitmap);
  CBitmap* old = veil.SelectObject(&grey);
  // The trailing 0 means no alpha per pixel; kVeilAlpha applies evenly to the whole bitmap.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, kVeilAlpha, 0};
  dc->AlphaBlend(0, 0, 2 * kVeilWidth, 2 * kVeilHeight, &veil, 0, 0, kVeilWidth, kVeilHeight, blend);
  veil.SelectObject(old);
  const CPoint at = VeilTextAt();
  kskin::DrawPicture(dc, VeilText(), at.x, at.y);
}

// True means the point hit a name, even one already selected. With channel 3 selected and a click
// on 5, the parent hears of 5, name 5 gets the selected box, name 3 the normal one, and
// m_nPrevChannel becomes 5.
bool CChannelPanel::SelectAt(CPoint point) {
  for (int c = 0; c < Channels(); ++c) {
    if (!NameRect(c).PtInRect(point)) continue;
    if (c == m_nSelChannel) return true;
    m_nSelChannel = c;
    // Sent and not posted, so the parent has handled the new channel before the names are redrawn.
    if (CWnd* parent = GetParent()) parent->SendMessage(m_nSelectMessage, static_cast<WPARAM>(m_nID), c);
    CClientDC dc(this);
    DrawChannelName(&dc, c, 1);
    if (m_nPrevChannel >= 0 && m_nPrevChannel < Channels() && m_nPrevChannel != c)
      DrawChannelName(&dc, m_nPrevChannel, 0);
    m_nPrevChannel = c;
    return true;
  }
  return false;
}

// The box is redrawn only if the window exists and is shown, but both indices are reset in any
// case, so a later click on the same channel counts as new.
void CChannelPanel::ClearSelection() {
  if (m_nPrevChannel >= 0 && m_nPrevChannel < Channels() && m_hWnd && m_bShown) {
    CClientDC dc(this);
    DrawChannelName(&dc, m_nPrevChannel, 0);
  }
  m_nSelChannel = m_nPrevChannel = -1;
}

// ---- SC ---------------------------------------------------------------------------------------

const CRect CWndForSC::kConfirmRect(977, 6, 1069, 28);
const CRect CWndForSC::kTestRect(1071, 6, 1163, 28);

BEGIN_MESSAGE_MAP(CWndForSC, CChannelPanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CWndForSC::CWndForSC() : CChannelPanel(kWidth, kHeight, 24, 15, WM_CLIENT_SC_CHANNEL_SELECT, CPoint(11, 10)) {}

// Two rows of 12 columns, 96 pixels apart. Channel index 13 is column 1 of the lower row: left
// 106, top 79, right 201, bottom 99.
CRect CWndForSC::NameRect(int c) const {
  const int col = c % 12, top = c < 12 ? 32 : 79;
  return CRect(10 + 96 * col, top, 105 + 96 * col, top + 20);
}

// The same columns as NameRect, 21 rows further down; a change of one grid must be made in the
// other.
CRect CWndForSC::StateRect(int c) const {
  const int col = c % 12, top = c < 12 ? 53 : 100;
  return CRect(10 + 96 * col, top, 105 + 96 * col, top + 20);
}

void CWndForSC::DrawButtons(CDC* dc) {
  kskin::DrawPicture(dc, m_pTestButton[0], kTestRect.left, kTestRect.top);
  kskin::DrawPicture(dc, m_pConfirmButton[0], kConfirmRect.left, kConfirmRect.top);
}

// m_nPressed is 0 for confirm, 1 for test and -1 for none. The buttons need LED state 1, while a
// channel can be selected without it; a veiled or unused panel takes no clicks.
void CWndForSC::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bInUse && !Veiled()) {
    const bool lit = m_nLed == 1;
    if (kConfirmRect.PtInRect(point)) {
      if (lit) {
        DrawNow(m_pConfirmButton[1], kConfirmRect.TopLeft());
        m_nPressed = 0;
      }
    } else if (kTestRect.PtInRect(point)) {
      if (lit) {
        DrawNow(m_pTestButton[1], kTestRect.TopLeft());
        m_nPressed = 1;
      }
    } else {
      SelectAt(point);
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CWndForSC::OnLButtonUp(UINT nFlags, CPoint point) {
  // The LED state is tested again, so a unit whose state changed during the press gets no request.
  if (m_nPressed != -1 && m_nLed == 1) {
    const bool confirm = m_nPressed == 0;
    if (confirm)
      DrawNow(m_pConfirmButton[0], kConfirmRect.TopLeft());
    else
      DrawNow(m_pTestButton[0], kTestRect.TopLeft());
    if (CWnd* parent = GetParent())
      parent->PostMessage(confirm ? WM_CLIENT_SC_CONFIRM : WM_CLIENT_SC_TEST, static_cast<WPARAM>(m_nID), 0);
  }
  // Reset in every case, so a press can't carry over to a later release.
  m_nPressed = -1;
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- AFD --------------------------------------------------------------------------------------

const CRect CWndForAFD::kTestRect(1091, 9, 1143, 31);

BEGIN_MESSAGE_MAP(CWndForAFD, CChannelPanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CWndForAFD::CWndForAFD()
    : CChannelPanel(kWidth, kHeight, kChannels, kNameChars, WM_CLIENT_AFD_CHANNEL_SELECT, CPoint(16, 12)) {}

BOOL CWndForAFD::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context) {
  // The names are set again at each creation, replacing the constructor's and any set since. They
  // live in the object, so the window need not exist yet.
  CString name;
  for (int c = 0; c < 8; ++c) {
    name.Format(L"CH %d", c + 1);
    SetChannelName(c, name);
  }
  SetChannelName(8, L"Spare");
  return CChannelPanel::Create(className, windowName, style, rect, parent, id, context);
}

// Channels stand 113 pixels apart: index 2 spans 356 to 468. The state box begins at row 63, where
// the name box ends.
CRect CWndForAFD::NameRect(int c) const { return CRect(130 + 113 * c, 39, 242 + 113 * c, 63); }
CRect CWndForAFD::StateRect(int c) const { return CRect(130 + 113 * c, 63, 242 + 113 * c, 87); }

void CWndForAFD::DrawButtons(CDC* dc) { kskin::DrawPicture(dc, m_pTestButton[0], kTestRect.left, kTestRect.top); }

// A running test (m_bTest) blocks both the button and the selection; otherwise only the button
// depends on the LED.
void CWndForAFD::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bInUse && !m_bTest) {
    if (kTestRect.PtInRect(point)) {
      if (m_nLed == 1) {
        DrawNow(m_pTestButton[1], kTestRect.TopLeft());
        m_nPressed = 0;
      }
    } else {
      SelectAt(point);
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CWndForAFD::OnLButtonUp(UINT nFlags, CPoint point) {
  // The LED was tested at the press; from then on the panel only has to be still in use for the
  // request to go out.
  if (m_nPressed == 0 && m_bInUse) {
    DrawNow(m_pTestButton[0], kTestRect.TopLeft());
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLIENT_AFD_TEST, static_cast<WPARAM>(m_nID), 0);
  }
  m_nPressed = -1;
  CWnd::OnLButtonUp(nFlags, point);
}
