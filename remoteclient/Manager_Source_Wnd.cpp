/*
 * Keeps the choice of sources, made either with ten source buttons or with four macro keys that
 * each stand for a stored set of sources. m_bSel holds the button marks; m_wBits holds the chosen
 * word, bit i for source i, which SetSelection passes on to the screen's m_wSelSources.
 * CreateButtons must run before drawing or clicks, since it sets the rectangles, the font and the
 * macro words. A click on a source also sends the word over the network, while a macro key or the
 * mode switch changes only local state.
 */
#include "remoteclient/Manager_Source_Wnd.h"

#include <algorithm>
#include <iterator>

#include "common/skin/SkinDraw.h"
#include "platform/sys/clock.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

namespace {

constexpr int kSources = 10;

// The button pictures of a source type (normal, pressed); none for an unknown type.
COnlyBmp* const* PicturesOf(int type) {
  CImgContainer& s = g_ImgContainer;
  switch (type) {
    case 0: case 1: case 2: case 3: return s.m_Bmp_btn_source_1;
    case 4: return s.m_Bmp_btn_source_7;
    case 5: return s.m_Bmp_btn_source_3;
    case 6: return s.m_Bmp_btn_source_4;
    case 7: return s.m_Bmp_btn_source_0;
    case 8: return s.m_Bmp_btn_source_6;
    default: return nullptr;
  }
}

COnlyBmp* const* MacroPictures(int key) {
  CImgContainer& s = g_ImgContainer;
  switch (key) {
    case 0: return s.m_Bmp_src_macro_0;
    case 1: return s.m_Bmp_src_macro_1;
    case 2: return s.m_Bmp_src_macro_2;
    default: return s.m_Bmp_src_macro_3;
  }
}

}  // namespace

const CRect CManager_Source_Wnd::kModeSwitchRect(25, 70, 48, 94);

BEGIN_MESSAGE_MAP(CManager_Source_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CManager_Source_Wnd::CManager_Source_Wnd()
    : m_pScreen(nullptr), m_nMode(0), m_wBits(0), m_wShown(0), m_nMacroSel(-1), m_bCreated(0) {
  std::fill(std::begin(m_bSel), std::end(m_bSel), 0);
  std::fill(std::begin(m_wMacro), std::end(m_wMacro), 0);
  std::fill(std::begin(m_pButton), std::end(m_pButton), nullptr);
}

CManager_Source_Wnd::~CManager_Source_Wnd() {
  DeleteButtons();
  m_font.DeleteObject();
}

BOOL CManager_Source_Wnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

void CManager_Source_Wnd::DeleteButtons() {
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
}

// Needs m_rcSource filled in. All sixteen buttons are replaced, even those of unused sources,
// which get no pictures; DrawPanel draws only the first ten.
void CManager_Source_Wnd::MakeButtons() {
  DeleteButtons();
  const auto sources = GridCopy(g_SystemConfig.m_Sources);
  for (int i = 0; i < 16; ++i) {
    const _client_source& src = sources[static_cast<std::size_t>(i)];
    COnlyBmp* const* pictures = src.m_bUsed ? PicturesOf(src.m_nType) : nullptr;
    m_pButton[i] = kclient::MakeButton(m_hWnd, m_rcSource[i], i, pictures ? pictures[0] : nullptr,
                                       pictures ? pictures[1] : nullptr);
    const CString name = FieldText(src.m_szName);
    // The zero fill comes first because copy_n writes no terminator: a name of 5 characters is
    // then followed by zeros, and a longer one is cut at 19.
    std::fill(std::begin(m_pButton[i]->m_szCaption), std::end(m_pButton[i]->m_szCaption), L'\0');
    std::copy_n(name.GetString(), std::min<int>(name.GetLength(), 19), m_pButton[i]->m_szCaption);
  }
}

void CManager_Source_Wnd::CreateButtons(CManagerWnd* pScreen) {
  m_pScreen = pScreen;
  const auto macros = GridCopy(g_SystemConfig.m_nSourceMacro);
  std::copy(macros.begin(), macros.end(), m_wMacro);
  kskin::CreateTextFont(this, m_font, L"Microsoft Sans Serif", 500, 8);
  // Source buttons are 72 wide at a step of 74, which leaves 2 pixels between them: source 1 spans
  // 185 to 257.
  for (int i = 0; i < 16; ++i) m_rcSource[i] = CRect(111 + 74 * i, 38, 183 + 74 * i, 97);
  for (int i = 0; i < 4; ++i) m_rcMacro[i] = CRect(128 + 150 * i, 42, 268 + 150 * i, 77);
  MakeButtons();
}

void CManager_Source_Wnd::RebuildButtons() {
  const auto macros = GridCopy(g_SystemConfig.m_nSourceMacro);
  std::copy(macros.begin(), macros.end(), m_wMacro);
  MakeButtons();
  // The download stores the same records under the lock.
  std::lock_guard lk(g_csGrid);
  for (int i = 0; i < 16; ++i) {
    _client_source& src = g_SystemConfig.m_Sources[i];
    // Under ROLE_USER only the user's own source stays permitted; any other role may use all
    // sixteen.
    src.m_bPermitted = g_SystemConfig.m_nRole == ROLE_USER ? (i == g_SystemConfig.m_nUserSource ? 1 : 0) : 1;
  }
}

void CManager_Source_Wnd::DrawModeSwitch(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_ip_radio[m_nMode ? 1 : 0], 25 + x, 65 + y);
}

void CManager_Source_Wnd::DrawPanel(CDC* pDC, int x, int y) {
  if (!pDC || !m_bCreated || !m_pButton[0]) return;
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Src_blank, 111 + x, 38 + y);
  if (m_nMode == 1) {
    for (int i = 0; i < 4; ++i) {
      CRect key = m_rcMacro[i];
      key.OffsetRect(x, y);
      kskin::DrawPicture(pDC, MacroPictures(i)[i == m_nMacroSel ? 1 : 0], key.left, key.top);
      // n counts the icons drawn, not the bits, so the row has no gaps. For key 0 with word
      // 0x0005, sources 0 and 2 land at x 128 + 30 = 158 and at 180, before the offset.
      int n = 0;
      for (int j = 0; j <= 10; ++j) {
        if (!(m_wMacro[i] & (1u << j))) continue;
        const int column = kclient::SourceIconColumn(GridCopy(g_SystemConfig.m_Sources[j].m_nType));
        kclient::DrawIcon(pDC, g_ImgContainer.m_Bmp_zone_icon_ex, 22, 44 * column + 22, 154, key.left + 30 + 22 * n,
                          key.top + 7);
        ++n;
      }
    }
    return;
  }
  CFont* old = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  for (int i = 0; i < kSources; ++i) {
    if (!GridCopy(g_SystemConfig.m_Sources[i].m_bUsed)) continue;
    const CBmpButton* b = m_pButton[i];
    const bool marked = m_bSel[i] != 0;
    CRect r = b->m_rect;
    r.OffsetRect(x, y);
    kskin::DrawPicture(pDC, marked ? b->m_pPressedImage : b->m_pNormalImage, r.left, r.top);
    pDC->SetTextColor(marked ? RGB(250, 250, 250) : RGB(50, 50, 50));
    CRect text(r.left, r.top + 36, r.right, r.bottom);
    pDC->DrawText(b->m_szCaption, -1, &text, DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
  }
  if (old) pDC->SelectObject(old);
}

void CManager_Source_Wnd::Redraw() {
  CClientDC dc(this);
  DrawModeSwitch(&dc, 0, 0);
  DrawPanel(&dc, 0, 0);
}

// In macro mode a key replaces the whole word, and an off call or a bad index clears it. In source
// mode one bit changes: 0x0005 with source 1 on becomes 0x0007, and a bad index changes nothing.
// The marks in m_bSel and the redraw are left to the caller.
void CManager_Source_Wnd::SetSelection(int index, BOOL bOn) {
  if (m_nMode == 1) {
    if (bOn && index >= 0 && index < 4) {
      m_nMacroSel = index;
      m_wBits = m_wMacro[index];
    } else {
      m_nMacroSel = -1;
      m_wBits = 0;
    }
  } else if (index >= 0 && index < 16) {
    m_wBits = static_cast<WORD>(bOn ? (m_wBits | (1u << index)) : (m_wBits & ~(1u << index)));
  }
  if (m_pScreen) m_pScreen->m_wSelSources = m_wBits;
}

// m_wBits keeps the full word even when the role hides marks: word 0x0006 with own source 2 marks
// button 2 alone, yet both bits stay set. The screen's m_wSelSources is not written here.
void CManager_Source_Wnd::ApplyWord(WORD word, bool byRole) {
  m_wBits = m_wShown = word;
  // A user of role 2 sees only its own source marked.
  const bool ownOnly = byRole && g_SystemConfig.m_nRole == ROLE_USER;
  for (int i = 0; i < kSources; ++i)
    m_bSel[i] = ((word >> i) & 1) && (!ownOnly || i == g_SystemConfig.m_nUserSource) ? 1 : 0;
  Redraw();
}

void CManager_Source_Wnd::ShowConsoleSources(WORD word) { ApplyWord(word, true); }

void CManager_Source_Wnd::ShowPresetSources(WORD word) { ApplyWord(word, false); }

void CManager_Source_Wnd::SetSource(int index, BOOL bOn) {
  if (index < 0 || index >= kSources) return;
  m_bSel[index] = bOn ? 1 : 0;
  // In macro mode the word belongs to the macro key, so only the mark is kept; it enters the word
  // when the mode switches back.
  if (m_nMode == 0) {
    m_wBits = static_cast<WORD>(bOn ? (m_wBits | (1u << index)) : (m_wBits & ~(1u << index)));
    if (m_pScreen) m_pScreen->m_wSelSources = m_wBits;
  }
  Redraw();
}

void CManager_Source_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CSystemConfig& sc = g_SystemConfig;
  if (g_SystemControl.m_bSystemLock) {
    kclient::ShowLockedText();
    return;
  }
  if (m_nMode == 0) {
    for (int i = 0; i < kSources; ++i) {
      if (!m_rcSource[i].PtInRect(point)) continue;
      const _client_source src = GridCopy(sc.m_Sources[i]);
      // This test comes before the one for unused sources, so a restricted user gets the message
      // for any source not permitted, used or not.
      if (!src.m_bPermitted && sc.m_nRole == ROLE_USER) {
        kclient::ShowText(16);
        return;
      }
      if (!src.m_bUsed || !src.m_bPermitted) break;
      if (sc.m_bCtrlKey) {
        if (m_bSel[i]) {
          m_bSel[i] = 0;
        } else {
          // With four sources marked, or two on the Brak page, one more is refused. Clearing
          // m_bCtrlKey then makes the next click a plain one that replaces the marks, unless the
          // flag is set again.
          const int marked = static_cast<int>(std::count(std::begin(m_bSel), std::end(m_bSel), 1));
          const int limit = m_pScreen && m_pScreen->m_nGridPage == CManager_Group_Wnd::kBrakPage ? 2 : 4;
          if (marked >= limit) {
            kclient::ShowText(17);
            ::Sleep(100);
            sc.m_bCtrlKey = 0;
          } else {
            m_bSel[i] = 1;
          }
        }
      } else {
        // A plain click leaves the source as the only mark even when it was marked before, so it
        // does not toggle off.
        for (int k = 0; k < kSources; ++k) m_bSel[k] = k == i ? 1 : 0;
      }
      // Carries the marks into m_wBits, and must come before the send below, which passes that
      // word.
      for (int k = 0; k < kSources; ++k) SetSelection(k, m_bSel[k]);
      Redraw();
      if (m_pScreen && m_pScreen->m_pNetwork) m_pScreen->m_pNetwork->SendRemoteSourceSelect(m_wBits);
      break;
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      if (!m_rcMacro[i].PtInRect(point)) continue;
      // An empty macro key is refused, and the earlier choice stays.
      if (m_wMacro[i] == 0) {
        kclient::ShowText(18);
        ::Sleep(100);
        return;
      }
      if (i == m_nMacroSel) {
        m_nMacroSel = -1;
        SetSelection(-1, FALSE);
      } else {
        m_nMacroSel = i;
        SetSelection(i, TRUE);
      }
      Redraw();
      break;
    }
  }
  if (kModeSwitchRect.PtInRect(point)) {
    // The mode flips before the loop because SetSelection branches on it.
    m_nMode = m_nMode ? 0 : 1;
    // After switching to the macro keys the last key decides: key 3 with its sources when
    // source 3 is marked, else no key and no sources.
    const int count = m_nMode == 0 ? kSources : 4;
    // Drops the macro's word, so that the ten marks alone rebuild it.
    if (m_nMode == 0) m_wBits = 0;
    for (int i = 0; i < count; ++i) SetSelection(i, m_bSel[i]);
    Redraw();
  }
  CWnd::OnLButtonDown(nFlags, point);
}
