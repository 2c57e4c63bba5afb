/*
 * Draws the channel cells, turns a press in one into a selection and carries names between the
 * panels, the settings and the link's name table. SelectAt sends the select message to the parent;
 * SelectChannel then loads the name field and clears the panel that held the selection before.
 * StoreTypedName changes only the panel's copy of a name, and SaveNames later writes that copy to
 * the settings and the table. Painting goes through a memory bitmap, with the cover blended in
 * last.
 */
#include "console/monitor/MonChannelDlg.h"

#include <memory>

#include "console/config/INIManager.h"
#include "common/skin/OnlyBmp.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/gdi/resources.h"

namespace {

constexpr COLORREF kChannelText = RGB(250, 250, 250);
constexpr int kCoverWidth = 1153, kCoverHeight = 90;
// Out of 255, so about two thirds grey: a white pixel (255) under the cover becomes 128 * 170/255
// + 255 * 85/255, about 170.
constexpr BYTE kCoverAlpha = 170;

// The variable exists for its initializer, which registers the picture at program start, before
// OnPaint asks for it with LoadBitmap.
const bool kCoverRegistered = kgdi::RegisterBitmapResource(CMonChannelPanel::kCoverBitmap, [] {
  return std::make_shared<kgdi::Surface>(kCoverWidth, kCoverHeight, kgdi::ToPixel(RGB(128, 128, 128)));
});

}  // namespace

// ---- the panel ----

BEGIN_MESSAGE_MAP(CMonChannelPanel, CMonUnitPanel)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CMonChannelPanel::CMonChannelPanel(int width, int height, UINT selectMessage)
    : m_nWidth(width), m_nHeight(height), m_nSelectMessage(selectMessage) {}

void CMonChannelPanel::SetChannelName(int channel, const CString& name) {
  if (channel < 0 || channel >= kMaxChannels) return;
  // The name field accepts 20 characters, so a full one loses its last five here.
  m_szChannelName[channel] = name.Left(kChannelNameChars);
}

void CMonChannelPanel::DrawUnitName(CDC* dc) {
  CFont font;
  kskin::CreateTextFont(this, font, L"Arial Bold", 700, 10);
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  CRect r(39, 12, 145, 31);
  dc->DrawText(m_strName, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  // The local font must leave the DC before its destructor runs; a font still selected cannot be
  // deleted properly.
  dc->SelectObject(old);
}

void CMonChannelPanel::DrawChannelName(CDC* dc, int channel, int box) {
  CRect cell = NameCell(channel);
  // The name is drawn with a transparent background, so a redraw outside OnPaint needs the box
  // picture to wipe the old text. Box 1 is the selected look, 0 the normal one.
  if (box == 0 || box == 1) kskin::DrawPicture(dc, BoxImage(box), cell.left, cell.top);
  CFont font;
  kskin::CreateTextFont(this, font, L"Arial Bold", 700, 12);
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kChannelText);
  dc->DrawText(m_szChannelName[channel], &cell, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  dc->SelectObject(old);
}

bool CMonChannelPanel::SelectAt(CPoint point) {
  for (int c = 0; c < m_nChannelCount && c < kMaxChannels; ++c) {
    if (!NameCell(c).PtInRect(point)) continue;
    if (c == m_nSelChannel) return true;
    m_nSelChannel = c;
    // SendMessage returns after the dialog has handled the selection, so the cells are drawn last.
    // Going from channel 3 to 5 sends 5, draws cell 5 with box 1 and cell 3 with box 0.
    if (CWnd* parent = GetParent()) parent->SendMessage(m_nSelectMessage, static_cast<WPARAM>(m_nID), c);
    CClientDC dc(this);
    DrawChannelName(&dc, c, 1);
    if (m_nPrevSelChannel >= 0 && m_nPrevSelChannel < m_nChannelCount && m_nPrevSelChannel != c)
      DrawChannelName(&dc, m_nPrevSelChannel, 0);
    m_nPrevSelChannel = c;
    return true;
  }
  return false;
}

void CMonChannelPanel::ClearSelection() {
  if (m_nPrevSelChannel >= 0 && m_nPrevSelChannel < m_nChannelCount && m_hWnd) {
    CClientDC dc(this);
    DrawChannelName(&dc, m_nPrevSelChannel, 0);
  }
  // Reset even without a window, so that a later press on the same cell counts as a new selection.
  m_nSelChannel = m_nPrevSelChannel = -1;
}

void CMonChannelPanel::OnPaint() {
  // Constructed before the m_bShown test because it validates the update region; returning without
  // it would bring WM_PAINT back again and again.
  CPaintDC dc(this);
  if (!m_bShown) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, m_nWidth, m_nHeight);
  CBitmap* old = mem.SelectObject(&bitmap);
  PaintBody(&mem);
  if (Covered()) {
    CDC cover;
    cover.CreateCompatibleDC(&dc);
    CBitmap grey;
    grey.LoadBitmap(kCoverBitmap);
    CBitmap* oldGrey = cover.SelectObject(&grey);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, kCoverAlpha, 0};
    // The target is twice the picture's size, 2306 x 180, which covers a whole 1170 x 130 panel;
    // the bitmap clips the rest, and stretching a plain grey changes nothing.
    mem.AlphaBlend(0, 0, 2 * kCoverWidth, 2 * kCoverHeight, &cover, 0, 0, kCoverWidth, kCoverHeight, blend);
    cover.SelectObject(oldGrey);
    const CPoint at = CoverTextAt();
    kskin::DrawPicture(&mem, CoverText(), at.x, at.y);
  }
  dc.BitBlt(0, 0, m_nWidth, m_nHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

// ---- the dialog ----

CMonChannelDlg::CMonChannelDlg(UINT idd, int kind, UINT timerId, UINT stateMessage, int units, int tabs,
                               int perPage, int channels)
    : CMonDlgFrame(idd, kind, timerId, stateMessage, units, tabs), m_nPerPage(perPage), m_nChannels(channels) {}

void CMonChannelDlg::CopyToNameTable(int u) {
  for (int c = 0; c < m_nChannels; ++c) {
    int bytes = 0;
    if (BYTE* entry = NameTableEntry(u, c, bytes)) CopyNameToTable(entry, bytes, ChannelPanel(u)->m_szChannelName[c]);
  }
}

void CMonChannelDlg::LoadNames() {
  CString section, key, def;
  // Keys count from 1 and arrays from 0: panel 0 of SC reads section "SC 1". All panels are
  // loaded, also those above the configured count.
  for (int u = 1; u <= m_nUnits; ++u) {
    CMonChannelPanel* p = ChannelPanel(u - 1);
    section.Format(L"%s %d", KindText(), u);
    def.Format(L"#%d", u);
    p->m_strName = g_INIManager.GetString(kMonitoringCfg, section, L"Name", def);
    for (int c = 1; c <= m_nChannels; ++c) {
      key.Format(L"Ch_Name%d", c);
      p->SetChannelName(c - 1, g_INIManager.GetString(kMonitoringCfg, section, key, DefaultChannelName(c - 1)));
    }
    CopyToNameTable(u - 1);
  }
}

void CMonChannelDlg::SaveNames() {
  CString section, key;
  for (int u = 1; u <= m_nUnits; ++u) {
    const CMonChannelPanel* p = ChannelPanel(u - 1);
    section.Format(L"%s %d", KindText(), u);
    g_INIManager.WriteString(kMonitoringCfg, section, L"Name", p->m_strName);
    for (int c = 1; c <= m_nChannels; ++c) {
      key.Format(L"Ch_Name%d", c);
      g_INIManager.WriteString(kMonitoringCfg, section, key, p->m_szChannelName[c - 1]);
    }
    CopyToNameTable(u - 1);
  }
  ::MessageBox(GetSafeHwnd(), kMonSavedText, nullptr, MB_OK);
}

void CMonChannelDlg::SelectChannel(int u, int channel) {
  if (u < 0 || u >= m_nUnits || channel < 0 || channel >= m_nChannels) return;
  SetNameEditText(ChannelPanel(u)->m_szChannelName[channel]);
  m_nSelUnit = u;
  m_nSelChannel = channel;
  // Within one panel SelectAt redraws the old cell itself, so only a change of unit clears another
  // panel.
  if (m_nPrevSelUnit != u) {
    if (m_nPrevSelUnit >= 0 && m_nPrevSelUnit < m_nUnits) ChannelPanel(m_nPrevSelUnit)->ClearSelection();
    m_nPrevSelUnit = u;
  }
}

void CMonChannelDlg::ApplyName(const CString& text) { StoreTypedName(text); }

void CMonChannelDlg::StoreTypedName(const CString& text) {
  // Before the first selection both indexes are -1 and the text is dropped.
  if (m_nSelUnit < 0 || m_nSelUnit >= m_nUnits || m_nSelChannel < 0 || m_nSelChannel >= m_nChannels) return;
  CMonChannelPanel* panel = ChannelPanel(m_nSelUnit);
  panel->SetChannelName(m_nSelChannel, text);
  if (panel->m_hWnd) panel->Invalidate(FALSE);
}

void CMonChannelDlg::ShowFirstPage() {
  // Rounds up: 12 units at 4 per page give 3 pages, 13 would give 4.
  const int pages = (m_nUnits + m_nPerPage - 1) / m_nPerPage;
  for (int p = 1; p < pages; ++p) ShowPage(p, false);
  ShowPage(0, true);
  m_nPage = m_nPrevPage = 0;
  if (m_hWnd) Invalidate(FALSE);  // the tabs show page A again
}
