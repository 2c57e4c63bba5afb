/*
 * Lets the operator choose what a broadcast plays, either as single sources or as a stored macro
 * of several. Init reads the macros, sets the rectangles and builds the buttons, in an order the
 * buttons depend on. In source mode a click changes the m_bSourceOn flags and ApplyFlag turns them
 * into bits of m_wSelection; in macro mode the chosen macro's word becomes m_wSelection as a
 * whole. SetHostMask then copies the result to the operation screen. The flags outlive a spell in
 * macro mode, so switching back brings the sources back.
 */
#include "console/operation/Manager_Source_Wnd.h"

#include <cwchar>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/shell/BmpButton.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"

namespace {

constexpr COLORREF kCaptionOn = RGB(0xFA, 0xFA, 0xFA);
constexpr COLORREF kCaptionOff = RGB(0x32, 0x32, 0x32);
// Magenta marks the pixels that DrawKindIcon leaves out when it copies an icon.
constexpr COLORREF kIconKey = RGB(0xFF, 0x00, 0xFF);
constexpr int kIconSize = 22;
constexpr int kMacroBits = 11;   // a macro word holds source records 0..10, bit n record n
constexpr int kDeviceCfg = 1;    // Device_Cfg among the program's INI files
constexpr int kBrakPage = 3;     // the group panel's fourth page allows one source more only
constexpr int kTextTooMany = 10, kTextEmptyMacro = 55;
// Where the radio picture is drawn. The area that takes the click, m_rcModeSwitch, starts five
// pixels lower.
const CPoint kModeSwitchImage(25, 65);

// Each set holds the normal picture at index 0 and the pressed one at index 1. A number outside 0
// to 8, such as the -1 of an unknown type, gives null.
COnlyBmp* const* SourceImages(int n) {
  CImgContainer& s = g_ImgContainer;
  COnlyBmp* const* sets[] = {s.m_Bmp_Manager_btn_source_0, s.m_Bmp_Manager_btn_source_1, s.m_Bmp_Manager_btn_source_2,
                             s.m_Bmp_Manager_btn_source_3, s.m_Bmp_Manager_btn_source_4, s.m_Bmp_Manager_btn_source_5,
                             s.m_Bmp_Manager_btn_source_6, s.m_Bmp_Manager_btn_source_7, s.m_Bmp_Manager_btn_source_8};
  return n >= 0 && n < 9 ? sets[n] : nullptr;
}

// The index is not checked here, so k must be 0 to 3. Within a set, 0 is the normal picture and 1
// the selected one.
COnlyBmp* const* MacroImages(int k) {
  CImgContainer& s = g_ImgContainer;
  COnlyBmp* const* sets[] = {s.m_Bmp_Manager_src_macro_0, s.m_Bmp_Manager_src_macro_1, s.m_Bmp_Manager_src_macro_2,
                             s.m_Bmp_Manager_src_macro_3};
  return sets[k];
}

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Source_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CManager_Source_Wnd::CManager_Source_Wnd() = default;
CManager_Source_Wnd::~CManager_Source_Wnd() { FreeButtons(); }

// Turns a source type into the number of its button pictures and of its icon column. Types 0 to 3
// share number 1, type 4 gives 7, and a type outside the table gives -1, which each caller has to
// handle.
int CManager_Source_Wnd::GetSourceImageNumber(int type) {
  static constexpr int kNumbers[] = {1, 1, 1, 1, 7, 3, 4, 0, 6};
  return type >= 0 && type < 9 ? kNumbers[type] : -1;
}

void CManager_Source_Wnd::CreatePanelFont() {
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(7, 96, 72);
  lf.lfWeight = 500;
  lf.lfCharSet = 1;
  std::wcsncpy(lf.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
  m_Font.DeleteObject();
  m_Font.CreateFontIndirect(&lf);
}

// The keys count from 1, so m_wMacro[0] comes from Macro1. A missing key reads as 0, an empty
// macro, which OnLButtonDown refuses to select.
void CManager_Source_Wnd::LoadMacros() {
  CString key;
  for (int k = 0; k < kMacros; ++k) {
    key.Format(L"Macro%d", k + 1);
    m_wMacro[k] = static_cast<WORD>(g_INIManager.GetInt(kDeviceCfg, L"SOURCE", key, 0));
  }
}

void CManager_Source_Wnd::ReloadMacros() {
  for (WORD& m : m_wMacro) m = 0;
  LoadMacros();
}

// Needs the window to exist, because BuildButtons hands m_hWnd to each button.
void CManager_Source_Wnd::Init() {
  LoadMacros();
  CreatePanelFont();
  // Sources are 72 wide with a gap of 2, macros 140 wide with a gap of 10: source 2 spans x 259 to
  // 331, macro 1 spans 278 to 418. The two rows overlap, so m_bMacroMode decides which one a click
  // is tested against.
  for (int k = 0; k < kSlots; ++k) m_rcSource[k] = CRect(111 + 74 * k, 38, 183 + 74 * k, 97);
  for (int k = 0; k < kMacros; ++k) m_rcMacro[k] = CRect(128 + 150 * k, 42, 268 + 150 * k, 77);
  m_rcModeSwitch = CRect(25, 70, 48, 94);
  BuildButtons();
}

// The old buttons are freed first because BuildButtons overwrites the pointers. The selection
// stays as it is and nothing is repainted here.
void CManager_Source_Wnd::ReloadSources() {
  ReloadMacros();
  FreeButtons();
  BuildButtons();
}

// Every slot gets a button, used or not. An unused one has no pictures, and DrawPanel and the
// click handler pass over it by its bUse flag.
void CManager_Source_Wnd::BuildButtons() {
  for (int k = 0; k < kSlots; ++k) {
    const _source_info& source = g_SystemConfig.m_Sources[k];
    auto* button = new CBmpButton;
    button->m_rcButton = m_rcSource[k];
    button->m_nIndex = k;
    button->m_hWndOwner = m_hWnd;
    // The name goes in as an argument, not as the format, so a percent sign in it stays plain
    // text.
    button->m_strCaption.Format(L"%s", source.szName);
    if (source.bUse) SetButtonImages(button, source.nType);
    m_pSourceBtn[k] = button;
  }
}

void CManager_Source_Wnd::FreeButtons() {
  for (CBmpButton*& button : m_pSourceBtn) {
    delete button;
    // A null pointer makes a second call harmless and lets the drawing methods see that there is
    // no button.
    button = nullptr;
  }
}

void CManager_Source_Wnd::SetButtonImages(CBmpButton* button, int type) {
  // A Type without images keeps none: the button shows its caption on the row's background.
  COnlyBmp* const* images = SourceImages(GetSourceImageNumber(type));
  if (!images) return;
  button->m_pBmpNormal = images[0];
  button->m_pBmpPressed = images[1];
}

// ---- drawing ----------------------------------------------------------------------------------

void CManager_Source_Wnd::DrawPanel(CDC* pDC, int x, int y) {
  if (!m_bCreated || !m_pSourceBtn[0] || !pDC) return;
  // Painted first, because unused sources draw nothing and would leave the earlier picture of the
  // row standing.
  if (COnlyBmp* blank = g_ImgContainer.m_Bmp_Setting_Src_blank)
    blank->Draw(pDC, m_rcSource[0].left + x, m_rcSource[0].top + y);
  if (m_bMacroMode) {
    for (int k = 0; k < kMacros; ++k) DrawMacro(pDC, k, k == m_nSelMacro, x, y);
    return;
  }
  for (int i = 0; i < kButtons; ++i)
    if (g_SystemConfig.m_Sources[i].bUse) DrawSourceButton(pDC, i, x, y);
}

// The look follows m_bSourceOn, not m_wSelection, so the flag has to be changed before the button
// is redrawn.
void CManager_Source_Wnd::DrawSourceButton(CDC* pDC, int i, int x, int y) {
  if (i < 0 || i >= kButtons || !m_pSourceBtn[i]) return;
  const CBmpButton& button = *m_pSourceBtn[i];
  const CRect& r = button.m_rcButton;
  if (COnlyBmp* picture = m_bSourceOn[i] ? button.m_pBmpPressed : button.m_pBmpNormal)
    picture->Draw(pDC, r.left + x, r.top + y);
  CFont* old = pDC->SelectObject(&m_Font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_bSourceOn[i] ? kCaptionOn : kCaptionOff);
  CRect text(r.left + x, r.top + 36 + y, r.right + x, r.bottom + y);
  pDC->DrawText(button.m_strCaption, &text, DT_CENTER | DT_BOTTOM);
  pDC->SelectObject(old);
}

void CManager_Source_Wnd::DrawMacro(CDC* pDC, int k, bool selected, int x, int y) {
  if (COnlyBmp* picture = MacroImages(k)[selected ? 1 : 0])
    picture->Draw(pDC, m_rcMacro[k].left + x, m_rcMacro[k].top + y);
  DrawMacroIcons(pDC, k, x, y);
}

// Icons are packed to the left, since the slot advances only for bits that are set. The word
// 0x0005 holds records 0 and 2, and their icons go into slots 0 and 1. A type without an image
// number gets icon 4.
void CManager_Source_Wnd::DrawMacroIcons(CDC* pDC, int k, int x, int y) {
  if (k < 0 || k >= kMacros) return;
  CRect button = m_rcMacro[k];
  button.OffsetRect(x, y);
  int slot = 0;
  for (int n = 0; n < kMacroBits; ++n) {
    if (!(m_wMacro[k] & (1u << n))) continue;
    const int type = g_SystemConfig.m_Sources[n].nType;  // bit n is source record n
    const int icon = GetSourceImageNumber(type);
    DrawKindIcon(pDC, icon < 0 ? 4 : icon, slot++, button);
  }
}

void CManager_Source_Wnd::DrawKindIcon(CDC* pDC, int icon, int slot, const CRect& button) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_Manager_zone_icon_ex;
  if (!strip || !pDC) return;
  // Icon columns are 44 wide and the right half is used: icon 3 starts at 44 * 3 + 22 = 154 and is
  // cut from (154,154)-(176,176).
  const int sx = 44 * icon + 22;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  // Made once and reused. It is created from pDC because a fresh memory DC holds a monochrome
  // bitmap and would give one without colours.
  if (!m_bmpIcon.GetSafeHandle()) m_bmpIcon.CreateCompatibleBitmap(pDC, kIconSize, kIconSize);
  CBitmap* old = mem.SelectObject(&m_bmpIcon);
  // The key colour must be laid down before the icon, so that what the icon leaves uncovered drops
  // out in TransparentBlt and the button shows through.
  mem.FillSolidRect(0, 0, kIconSize, kIconSize, kIconKey);
  strip->DrawPart(&mem, CRect(0, 0, kIconSize, kIconSize), CRect(sx, 154, sx + kIconSize, 176));
  pDC->TransparentBlt(button.left + 30 + kIconSize * slot, button.top + 7, kIconSize, kIconSize, &mem, 0, 0, kIconSize,
                      kIconSize, kIconKey);
  // The bitmap is taken out again because it can be selected into only one DC at a time, and the
  // next icon uses a new one.
  mem.SelectObject(old);
}

void CManager_Source_Wnd::Redraw() {
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  DrawPanel(&dc, 0, 0);
}

// ---- selection --------------------------------------------------------------------------------

void CManager_Source_Wnd::SetHostMask() {
  if (m_pManager) m_pManager->m_wSourceMask = m_wSelection;
}

// Takes a whole mask from the caller and sets the button flags to match: 0x0005 lights buttons 0
// and 2. The host's own mask is not written here.
void CManager_Source_Wnd::SetSelection(WORD bits) {
  m_wSelection = bits;
  for (int n = 0; n < kButtons; ++n) m_bSourceOn[n] = (bits >> n) & 1;
  Redraw();
}

// The index means a source bit in source mode and a macro in macro mode. With sources 0x0005,
// setting index 1 gives 0x0007. In macro mode a false flag clears the choice whatever the index.
void CManager_Source_Wnd::ApplyFlag(BOOL flag, int index) {
  if (!m_bMacroMode) {
    if (flag)
      m_wSelection = static_cast<WORD>(m_wSelection | (1u << index));
    else
      m_wSelection = static_cast<WORD>(m_wSelection & ~(1u << index));
  } else if (flag && index >= 0 && index < kMacros) {
    m_nSelMacro = index;
    m_wSelection = m_wMacro[index];
  } else {
    m_nSelMacro = -1;
    m_wSelection = 0;
  }
  SetHostMask();
}

void CManager_Source_Wnd::Box(int text) {
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(text);
  box.DoModal();
}

void CManager_Source_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  if (m_bMacroMode) {
    for (int k = 0; k < kMacros; ++k) {
      if (!m_rcMacro[k].PtInRect(point)) continue;
      // Leaves before anything changes, so the macro chosen earlier stays selected.
      if (m_wMacro[k] == 0) {
        Box(kTextEmptyMacro);
        return;
      }
      CClientDC dc(this);
      // A click on the chosen macro switches it off and empties the selection.
      if (k == m_nSelMacro) {
        DrawMacro(&dc, k, false, 0, 0);
        m_nSelMacro = -1;
        m_wSelection = 0;
      } else {
        if (m_nSelMacro >= 0) DrawMacro(&dc, m_nSelMacro, false, 0, 0);
        DrawMacro(&dc, k, true, 0, 0);
        m_nSelMacro = k;
        m_wSelection = m_wMacro[k];
      }
      SetHostMask();
      break;
    }
  } else {
    for (int i = 0; i < kButtons; ++i) {
      if (!m_rcSource[i].PtInRect(point) || !g_SystemConfig.m_Sources[i].bUse) continue;
      CClientDC dc(this);
      // With Ctrl held a click adds or removes one source. Without it the clicked source becomes
      // the single one on, even if it was on already.
      if (g_GrolbalControl.m_bCtrlKeyDown) {
        if (m_bSourceOn[i]) {
          m_bSourceOn[i] = 0;
        } else {
          int on = 0;
          for (BYTE f : m_bSourceOn) on += f ? 1 : 0;
          const int limit = m_pManager && m_pManager->m_nGroupPanelPage == kBrakPage ? 1 : 3;
          // The count is taken before the new source is added, so up to limit + 1 can be on: with
          // three on a fourth is accepted, with four on the next is refused. On the Brak page the
          // most is two.
          if (on > limit) {
            DrawSourceButton(&dc, i, 0, 0);
            Box(kTextTooMany);
            // The key's release went to the box.
            g_GrolbalControl.m_bCtrlKeyDown = 0;
          } else {
            m_bSourceOn[i] = 1;
          }
        }
      } else {
        for (int j = 0; j < kButtons; ++j) {
          if (j == i || !m_bSourceOn[j]) continue;
          m_bSourceOn[j] = 0;
          DrawSourceButton(&dc, j, 0, 0);
        }
        m_bSourceOn[i] = 1;
      }
      DrawSourceButton(&dc, i, 0, 0);
      // Carries every flag over to m_wSelection, including those of sources just switched off,
      // before the result goes out to the clients.
      for (int n = 0; n < kButtons; ++n) ApplyFlag(m_bSourceOn[n], n);
      if (m_pNetwork) m_pNetwork->SendSourceBitsToClients(m_wSelection);
      break;
    }
  }
  // The switch ends at x 48 and the buttons start at 111, so one click cannot hit both.
  if (!m_rcModeSwitch.PtInRect(point)) return;
  // Flipped before ApplyFlag is called, which reads the mode to know what its index means.
  m_bMacroMode = m_bMacroMode ? 0 : 1;
  if (m_bMacroMode) {
    // A new macro mode starts with no macro chosen, so the mask is what the operator picks next.
    ApplyFlag(FALSE, 0);
  } else {
    // Macro clicks leave m_bSourceOn alone, so the sources chosen earlier are rebuilt from it.
    for (int n = 0; n < kButtons; ++n) ApplyFlag(m_bSourceOn[n], n);
  }
  {
    // The inner block releases this DC before Redraw opens its own.
    CClientDC dc(this);
    if (COnlyBmp* radio = g_ImgContainer.m_Bmp_Environmont_ip_radio[m_bMacroMode ? 1 : 0])
      radio->Draw(&dc, kModeSwitchImage.x, kModeSwitchImage.y);
  }
  Redraw();
}
