// The open-file dialog: a dialog of this layer listing a folder through the file-system layer,
// with its own list control, and the chosen names written to the caller's buffer.
#include "platform/ui/filedialog.h"

#include <algorithm>

#include "platform/fs/fs.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/rowlist.h"

using namespace kui::detail;

namespace {

// Both kinds of slash count, so paths typed or supplied in either style are split the same way by
// the helpers below.
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// An empty folder leaves the name as it is, and a folder that already ends in a separator gets no
// second one: "/" and "a" give "/a", while "/home" and "a" give "/home\a".
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  return IsSeparator(folder.back()) ? folder + name : folder + L"\\" + name;
}

// A leading separator or a colon as the second character is enough; nothing is looked up on disk.
// Choose uses this to decide whether a typed name is joined to the folder shown.
bool IsAbsolute(const std::wstring& p) {
  return (!p.empty() && IsSeparator(p[0])) || (p.size() >= 2 && p[1] == L':');
}

// The folder above, or empty when there is none.
std::wstring ParentOf(std::wstring folder) {
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  // Trailing separators are gone by now, but a lone root separator was kept. So "/home/u/" gives
  // "/home", "/home" gives "/", and "/" gives an empty string, which Fill reads as having no ".."
  // row to show.
  std::size_t cut = folder.find_last_of(L"\\/");
  if (cut == std::wstring::npos || folder.size() <= 1) return std::wstring();
  return cut == 0 ? folder.substr(0, 1) : folder.substr(0, cut);
}

// The text after the last separator; a path without one is returned whole, and a path that ends in
// one gives an empty name.
std::wstring NameOf(const std::wstring& path) {
  std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// '*' and '?' without regard to case; "*.*" matches every name, as on the installations' system.
bool Matches(const std::wstring& pattern, const std::wstring& name) {
  // Without this shortcut the loop below would demand a real dot for "*.*" and turn down names
  // such as "README".
  if (pattern == L"*.*" || pattern == L"*") return true;
  std::wstring p = kfs::FoldCase(pattern), n = kfs::FoldCase(name);
  // star remembers the last '*' seen and mark the place in the name where its run ends. On a
  // mismatch the run grows by one character and matching resumes after the star, so no recursion
  // is needed. With "*.txt" and "a.txt.txt", the first ".txt" uses up the pattern while name is
  // left over; the retries move on until the run is "a.txt" and the last ".txt" fits.
  std::size_t pi = 0, ni = 0, star = std::wstring::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == L'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::wstring::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == L'*') ++pi;
  // The name is used up here, so the match holds only if nothing but stars was left in the
  // pattern.
  return pi == p.size();
}

// Tries the patterns of a list such as "*.txt; *.log" in turn and stops at the first that fits.
// Spaces before a pattern are dropped and empty pieces are skipped, so an empty list matches no
// name.
bool MatchesAny(const std::wstring& patterns, const std::wstring& name) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = patterns.find(L';', start);
    std::wstring one = patterns.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    while (!one.empty() && one.front() == L' ') one.erase(one.begin());
    if (!one.empty() && Matches(one, name)) return true;
    if (end == std::wstring::npos) return false;
    start = end + 1;
  }
}

// A null window gives an empty text, so a failed control lookup reads like an empty field.
CString TextOf(CWnd* w) {
  CString t;
  if (w) w->GetWindowText(t);
  return t;
}

}  // namespace

// ---- the folder list ------------------------------------------------------------------------------
// The dialog's list: one row per entry, folders with a folder mark; single or multiple
// selection; a double click or Enter on a row acts on it through the dialog.
class CFileListWnd : public CWnd {
 public:
  // The list keeps no names of its own: row i is m_entries[i] of the dialog, which owns this
  // window and has to outlive it.
  explicit CFileListWnd(CFileDialog* dlg) : dlg_(dlg) {}
  kui::detail::RowList rows;
  // One flag per row, in step with the dialog's m_entries. Code that changes m_entries must call
  // Reset before the list paints or takes input, or the indexes no longer agree.
  std::vector<bool> selected;
  // The row the keyboard moves from, or -1 before a row has been picked. OnOK also reads it to
  // find the folder that Enter should open.
  int caret = -1;

  CString Name(int i) const {
    return i >= 0 && i < rows.count ? CString(dlg_->m_entries[static_cast<std::size_t>(i)].name.c_str()) : CString();
  }
  // Drops selection, caret and anchor, since old row numbers mean nothing for a new folder. The
  // dialog is not told of a selection change, so its name field keeps its text.
  void Reset(int count) {
    rows.count = count;
    rows.top = 0;
    selected.assign(static_cast<std::size_t>(count), false);
    caret = anchor_ = -1;
    Layout();
    Invalidate(FALSE);
  }
  // Computes the row geometry afresh from the current client area and font. Painting, clicks and
  // the item rectangle query call it first, so they don't depend on an earlier paint.
  void Layout() {
    CRect c;
    GetClientRect(&c);
    rows.area = c;
    rows.rowHeight = kui::detail::FontHeight(kui::detail::ControlFont(m_hWnd)) + 2;
    rows.Layout();
  }

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    Layout();
    CFont* old = dc.SelectObject(kui::detail::ControlFont(m_hWnd));
    dc.SetBkMode(TRANSPARENT);
    rows.Draw(dc, kui::detail::kWindowColor, [&](CDC& d, int row, const CRect& r) {
      const auto& e = dlg_->m_entries[static_cast<std::size_t>(row)];
      bool sel = selected[static_cast<std::size_t>(row)];
      // The selection turns grey while the focus is elsewhere, so it stays visible when the user
      // moves to the name field.
      if (sel) d.FillSolidRect(&r, focused_ ? kui::detail::kHighlightColor : RGB(204, 204, 204));
      if (e.folder) d.FillSolidRect(r.left + 3, r.top + (r.Height() - 8) / 2, 10, 8, RGB(230, 180, 60));
      d.SetTextColor(sel && focused_ ? kui::detail::kHighlightTextColor : kui::detail::kTextColor);
      CRect tr = r;
      tr.left += 17;
      d.DrawText(CString(e.name.c_str()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    });
    dc.SelectObject(old);
  }
  // Reports the background as erased because OnPaint fills it through rows.Draw; erasing here as
  // well would cause flicker.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  // Asks the dialog manager to leave the arrow keys to OnKeyDown. Enter is not claimed, so it
  // still reaches the dialog's OnOK.
  afx_msg UINT OnGetDlgCode() { return DLGC_WANTARROWS; }
  afx_msg void OnSetFocus(CWnd*) {
    focused_ = true;
    Invalidate(FALSE);
  }
  afx_msg void OnKillFocus(CWnd*) {
    focused_ = false;
    Invalidate(FALSE);
  }
  afx_msg void OnLButtonDown(UINT flags, CPoint p) {
    SetFocus();
    Layout();
    // The scroll bar gets the press before the rows do. Its position is copied to rows.top, and
    // the mouse is captured only when the press took hold of something to drag, so that the drag
    // goes on outside the window.
    if (rows.bar.Press(p)) {
      rows.top = rows.bar.pos;
      rows.Layout();
      if (rows.bar.grab >= 0) SetCapture();
      Invalidate(FALSE);
      return;
    }
    int row = rows.RowAt(p);
    if (row < 0) return;
    bool multi = (dlg_->m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    // Ctrl toggles one row and moves the anchor there; Shift selects from the anchor and leaves it
    // in place, so a further Shift click measures from the same row. Without the
    // multiple-selection flag both keys act as a plain click.
    if (multi && (flags & MK_CONTROL)) {
      selected[static_cast<std::size_t>(row)] = !selected[static_cast<std::size_t>(row)];
      anchor_ = row;
    } else if (multi && (flags & MK_SHIFT) && anchor_ >= 0) {
      SelectRange(anchor_, row);
    } else {
      SelectRange(row, row);
      anchor_ = row;
    }
    caret = row;
    Invalidate(FALSE);
    dlg_->ListSelectionChanged();
  }
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p) {
    int row = rows.RowAt(p);
    // A second quick press off the rows, as on the scroll bar, is handled as an ordinary press, so
    // fast clicking there isn't lost.
    if (row < 0) return OnLButtonDown(flags, p);
    dlg_->Activate(row);
  }
  afx_msg void OnMouseMove(UINT, CPoint p) {
    if (rows.bar.Drag(p)) {
      rows.top = rows.bar.pos;
      rows.Layout();
      Invalidate(FALSE);
    }
  }
  afx_msg void OnLButtonUp(UINT, CPoint) {
    rows.bar.Release();
    if (GetCapture() == this) ReleaseCapture();
  }
  afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint) {
    // One wheel notch is 120, so it moves three rows; a positive delta turns away from the user
    // and lowers the top row.
    rows.ScrollTo(rows.top - delta / 40);
    Invalidate(FALSE);
    return TRUE;
  }
  afx_msg void OnKeyDown(UINT vk, UINT, UINT) {
    if (rows.count == 0) return;
    int to = caret;
    int page = std::max(1, rows.Visible() - 1);
    switch (vk) {
      case VK_UP: to = caret < 0 ? 0 : caret - 1; break;
      case VK_DOWN: to = caret + 1; break;
      case VK_HOME: to = 0; break;
      case VK_END: to = rows.count - 1; break;
      case VK_PRIOR: to = caret - page; break;
      case VK_NEXT: to = caret + page; break;
      default: return;
    }
    // The moves above may overshoot and are clamped here. With no caret (-1), Down gives row 0; in
    // a list of 10 rows, Down on row 9 stays at 9. The early return for an empty list keeps the
    // upper bound from being -1.
    to = std::max(0, std::min(to, rows.count - 1));
    bool multi = (dlg_->m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    // A negative key state means Shift is held. The range then runs from the unmoved anchor to the
    // new caret, so stepping back shrinks it again.
    if (multi && ::GetKeyState(VK_SHIFT) < 0 && anchor_ >= 0) {
      SelectRange(anchor_, to);
    } else {
      SelectRange(to, to);
      anchor_ = to;
    }
    caret = to;
    rows.EnsureVisible(to);
    Invalidate(FALSE);
    dlg_->ListSelectionChanged();
  }
  DECLARE_MESSAGE_MAP()

 private:
  // Clears the old selection first, so the result is exactly the rows from a to b, both included
  // and in either order. Both must be valid rows.
  void SelectRange(int a, int b) {
    std::fill(selected.begin(), selected.end(), false);
    for (int i = std::min(a, b); i <= std::max(a, b); ++i) selected[static_cast<std::size_t>(i)] = true;
  }
  CFileDialog* dlg_;
  // The fixed end of a Shift selection; -1 until a row is picked, and then a Shift click or key
  // selects a single row.
  int anchor_ = -1;
  bool focused_ = false;
};

BEGIN_MESSAGE_MAP(CFileListWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_GETDLGCODE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace kui {
CRect FileDialogItemRect(HWND list, int index) {
  // A handle that is unknown or belongs to another kind of window ends as null here, and the
  // caller gets an empty rectangle.
  auto* w = dynamic_cast<CFileListWnd*>(CWnd::FromHandlePermanent(list));
  if (!w) return CRect();
  w->Layout();
  return w->rows.RowRect(index);
}
CString FileDialogItemText(HWND list, int index) {
  auto* w = dynamic_cast<CFileListWnd*>(CWnd::FromHandlePermanent(list));
  return w ? w->Name(index) : CString();
}
int FileDialogItemCount(HWND list) {
  auto* w = dynamic_cast<CFileListWnd*>(CWnd::FromHandlePermanent(list));
  return w ? w->rows.count : 0;
}
}  // namespace kui

// ---- CFileDialog ----------------------------------------------------------------------------------
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog) {
  m_pParentWnd = pParentWnd;
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  // The buffer is all zeros, and at most MAX_PATH - 1 characters are copied in, so a long initial
  // name is cut but still ended by a zero.
  m_fileBuffer.assign(MAX_PATH, L'\0');
  if (lpszFileName) {
    std::wstring n(lpszFileName);
    std::copy_n(n.begin(), std::min<std::size_t>(n.size(), MAX_PATH - 1), m_fileBuffer.begin());
  }
  // m_ofn points into this object's own strings. Resizing m_fileBuffer, or changing m_defExt or
  // m_filterText later, would leave those pointers dangling.
  m_ofn.lpstrFile = m_fileBuffer.data();
  m_ofn.nMaxFile = MAX_PATH;
  if (lpszDefExt) {
    m_defExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_defExt.c_str();
  }
  if (lpszFilter) {
    // "Text (*.txt)|*.txt||" becomes the zero-separated list the dialog reads.
    for (const wchar_t* p = lpszFilter; *p; ++p) m_filterText.push_back(*p == L'|' ? L'\0' : *p);
    // The list ends at an empty description, so two zeros are added even if the caller left out
    // the closing bars: "Text|*.txt" still ends properly.
    m_filterText.push_back(L'\0');
    m_filterText.push_back(L'\0');
    m_ofn.lpstrFilter = m_filterText.data();
  }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  kui::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = 280;
  t.cy = 184;
  t.title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? L"Open" : L"Save As");
  t.items = {
      {L"STATIC", L"Look in:", IDC_STATIC, SS_LEFT, 0, 7, 8, 36, 8},
      {L"STATIC", L"", kui::kFileDlgFolder, SS_LEFTNOWORDWRAP, 0, 46, 8, 227, 8},
      {L"STATIC", L"File name:", IDC_STATIC, SS_LEFT, 0, 7, 148, 44, 8},
      {L"EDIT", L"", kui::kFileDlgName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 54, 146, 160, 12},
      {L"STATIC", L"Files of type:", IDC_STATIC, SS_LEFT, 0, 7, 166, 46, 8},
      {L"COMBOBOX", L"", kui::kFileDlgFilter, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 54, 164, 160, 80},
      {L"BUTTON", m_bOpenFileDialog ? L"Open" : L"Save", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 220, 145, 53, 14},
      {L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 220, 163, 53, 14},
  };
  // The parent given to the constructor wins over the owner handle in m_ofn, which a caller may
  // have set before this call.
  CWnd* parent = m_pParentWnd ? m_pParentWnd : (m_ofn.hwndOwner ? CWnd::FromHandle(m_ofn.hwndOwner) : nullptr);
  InitModalIndirect(t, parent);
  INT_PTR r = CDialog::DoModal();
  // The list belongs to one run of the dialog; OnInitDialog makes a new one the next time.
  m_list.reset();
  // Any result other than IDOK, including the -1 of a dialog that could not be created, is
  // reported as a cancel.
  return r == IDOK ? IDOK : IDCANCEL;
}

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The list, first in the tab order.
  CRect r(7, 20, 273, 140);
  MapDialogRect(&r);
  m_list = std::make_unique<CFileListWnd>(this);
  m_list->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL, r, this, kui::kFileDlgList);
  m_list->SetFont(GetFont(), FALSE);
  ::SetWindowPos(m_list->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The filters.
  m_filters.clear();
  if (const wchar_t* p = m_ofn.lpstrFilter) {
    // Reads pairs of zero-ended strings, description then patterns, until an empty description.
    // "Text\0*.txt\0\0" gives one pair.
    while (*p) {
      std::wstring desc = p;
      p += desc.size() + 1;
      std::wstring patterns = p;
      p += patterns.size() + 1;
      m_filters.emplace_back(desc, patterns);
      // An empty pattern string may be the zero that closes the list, so going on could read past
      // its end.
      if (patterns.empty()) break;
    }
  }
  m_types.SubclassDlgItem(kui::kFileDlgFilter, this);
  for (auto& f : m_filters) m_types.AddString(f.first.c_str());
  // nFilterIndex counts from 1, so 2 selects the second filter. Zero or a number beyond the list
  // falls back to the first.
  int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
  m_types.SetCurSel(index >= 0 && index < static_cast<int>(m_filters.size()) ? index : 0);

  // The first name, and the folder to start in: the one asked for, else that of the first
  // name, else the current one.
  std::wstring first = m_ofn.lpstrFile ? std::wstring(m_ofn.lpstrFile) : std::wstring();
  std::wstring folder = m_ofn.lpstrInitialDir ? std::wstring(m_ofn.lpstrInitialDir) : std::wstring();
  if (first.find_first_of(L"\\/") != std::wstring::npos) {
    std::wstring of = ParentOf(first);
    // The folder of the first name is used only when the requested folder is missing or isn't a
    // directory, and only if it exists itself. The name field gets just the last part in any case.
    if ((folder.empty() || !kfs::IsDirectory(folder)) && !of.empty() && kfs::IsDirectory(of)) folder = of;
    first = NameOf(first);
  }
  if (folder.empty() || !kfs::IsDirectory(folder)) {
    wchar_t cwd[4096];
    folder = GetCurrentDirectoryW(4096, cwd) ? std::wstring(cwd) : std::wstring(L".");
  }
  SetDlgItemText(kui::kFileDlgName, first.c_str());
  // Has to come after the list and the filter box are set up, because Fill reads the chosen filter
  // and resets the list.
  Open(folder);
  GotoDlgCtrl(GetDlgItem(kui::kFileDlgName));
  // FALSE tells the dialog manager that the focus has been set here, on the name field, and must
  // not be moved.
  return FALSE;
}

void CFileDialog::Open(const std::wstring& folder) {
  m_folder = folder;
  SetDlgItemText(kui::kFileDlgFolder, m_folder.c_str());
  Fill();
}

void CFileDialog::Fill() {
  m_entries.clear();
  // The ".." row appears only when there is a folder above, so a root has none.
  if (!ParentOf(m_folder).empty()) m_entries.push_back({L"..", true});
  // Files are gathered apart and appended last, which puts folders first. The patterns apply to
  // files alone, so folders stay reachable under any filter.
  std::vector<Entry> files;
  int sel = m_types.GetCurSel();
  std::wstring patterns = sel >= 0 && sel < static_cast<int>(m_filters.size()) ? m_filters[static_cast<std::size_t>(sel)].second : L"*.*";
  for (const auto& name : kfs::ListFolder(m_folder)) {
    if (!name.empty() && name[0] == L'.') continue;  // hidden
    if (kfs::IsDirectory(Join(m_folder, name)))
      m_entries.push_back({name, true});
    else if (MatchesAny(patterns, name))
      files.push_back({name, false});
  }
  m_entries.insert(m_entries.end(), files.begin(), files.end());
  if (m_list) m_list->Reset(static_cast<int>(m_entries.size()));
}

void CFileDialog::ListSelectionChanged() {
  std::vector<std::wstring> names;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_list->selected[i] && !m_entries[i].folder) names.push_back(m_entries[i].name);
  // With only folders selected the name field keeps its text, so a typed name survives browsing.
  if (names.empty()) return;
  std::wstring text;
  if (names.size() == 1) {
    text = names[0];
  } else {
    // Several names are quoted and parted by spaces, as in "a.txt" "b.txt", which is the form OnOK
    // takes apart again.
    for (auto& n : names) text += (text.empty() ? L"\"" : L" \"") + n + L"\"";
  }
  SetDlgItemText(kui::kFileDlgName, text.c_str());
}

void CFileDialog::Activate(int index) {
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
  const Entry& e = m_entries[static_cast<std::size_t>(index)];
  if (e.folder) {
    // The new path is built as a separate string before Open runs. Fill clears m_entries, so e
    // must not be used after this call.
    Open(e.name == L".." ? ParentOf(m_folder) : Join(m_folder, e.name));
    return;
  }
  SetDlgItemText(kui::kFileDlgName, e.name.c_str());
  // Hands over the double-clicked file alone, whatever else is selected.
  Choose({e.name});
}

BOOL CFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A new file type lists the same folder again with that filter's patterns.
  if (LOWORD(wParam) == kui::kFileDlgFilter && HIWORD(wParam) == CBN_SELCHANGE) {
    Fill();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFileDialog::OnOK() {
  // Enter on a folder of the list opens it.
  if (m_list && CWnd::GetFocus() == m_list.get() && m_list->caret >= 0 &&
      m_entries[static_cast<std::size_t>(m_list->caret)].folder) {
    Activate(m_list->caret);
    return;
  }
  std::wstring text = TextOf(GetDlgItem(kui::kFileDlgName)).GetString();
  while (!text.empty() && text.back() == L' ') text.pop_back();
  while (!text.empty() && text.front() == L' ') text.erase(text.begin());
  if (text.empty()) return;
  std::vector<std::wstring> names;
  if (text.find(L'"') != std::wstring::npos) {
    // Takes the text between pairs of quotes, skipping empty pairs. A quote without a partner ends
    // the scan, and if no name was found by then OnOK does nothing and the dialog stays open.
    for (std::size_t a = text.find(L'"'); a != std::wstring::npos; a = text.find(L'"', a)) {
      std::size_t b = text.find(L'"', a + 1);
      if (b == std::wstring::npos) break;
      if (b > a + 1) names.push_back(text.substr(a + 1, b - a - 1));
      a = b + 1;
    }
  } else {
    names.push_back(text);
  }
  if (names.empty()) return;
  // Where one file is allowed, quoted names are not split: the whole text is tried as a single
  // name.
  if (names.size() > 1 && !(m_ofn.Flags & OFN_ALLOWMULTISELECT)) names = {text};
  Choose(names);
}

// Either moves to another folder, or checks the names, fills m_ofn and ends the dialog. It returns
// true only when files were chosen; after a false the dialog is still open, except when the result
// didn't fit the buffer. The names come by value, so they survive the refilling of m_entries.
bool CFileDialog::Choose(std::vector<std::wstring> names) {
  if (names.size() == 1) {
    if (names[0] == L"..") {
      if (!ParentOf(m_folder).empty()) Open(ParentOf(m_folder));
      return false;
    }
    std::wstring full = IsAbsolute(names[0]) ? names[0] : Join(m_folder, names[0]);
    if (kfs::IsDirectory(full)) {
      Open(full);
      SetDlgItemText(kui::kFileDlgName, L"");
      return false;
    }
  }
  std::vector<std::wstring> paths;
  for (auto& n : names) {
    // Several names are all in the folder shown.
    std::wstring full = names.size() == 1 && IsAbsolute(n) ? n : Join(m_folder, names.size() == 1 ? n : NameOf(n));
    std::wstring base = NameOf(full);
    // The default extension is added only to a name without a dot that isn't an existing file:
    // with "txt", "notes" becomes "notes.txt", but a file really called "notes" is kept.
    if (base.find(L'.') == std::wstring::npos && m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && !kfs::IsFile(full))
      full += std::wstring(L".") + m_ofn.lpstrDefExt;
    // Only opening needs the file to exist. The first missing one stops the whole choice, before
    // anything is written to the caller's buffer.
    if (m_bOpenFileDialog && !kfs::IsFile(full)) {
      CString msg;
      msg.Format(L"%s\nFile not found.\nCheck the file name and try again.", full.c_str());
      CString title;
      GetWindowText(title);
      MessageBox(msg, title, MB_OK | MB_ICONWARNING);
      return false;
    }
    paths.push_back(full);
  }
  // The result: one full path, or the folder and the names, each ended by a zero.
  bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
  std::wstring out;
  WORD offset = 0, ext = 0;
  if (paths.size() == 1) {
    out = paths[0];
    std::size_t cut = out.find_last_of(L"\\/");
    // Offsets count characters from the start of the buffer. For "C:\dir\a.txt" the name starts at
    // 7 and the extension at 9; a dot in a folder name lies before the offset and gives extension
    // 0.
    offset = static_cast<WORD>(cut == std::wstring::npos ? 0 : cut + 1);
    std::size_t dot = out.find_last_of(L'.');
    ext = static_cast<WORD>(dot != std::wstring::npos && dot >= offset ? dot + 1 : 0);
    out.push_back(L'\0');
  } else {
    out = m_folder;
    out.push_back(L'\0');
    // The first name starts right after the folder's zero: 7 for "C:\dir".
    offset = static_cast<WORD>(out.size());
    for (auto& p : paths) {
      out += NameOf(p);
      out.push_back(L'\0');
    }
  }
  // A multiple-selection buffer gets a second closing zero even for one file. GetNextPathName
  // relies on it to tell a single path from a folder with names.
  if (multi) out.push_back(L'\0');
  // out.size() already counts the zeros, so a result of exactly nMaxFile characters still fits.
  if (!m_ofn.lpstrFile || out.size() > m_ofn.nMaxFile) {
    // Too many names for the caller's buffer: the dialog fails and nothing is chosen.
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) m_ofn.lpstrFile[0] = L'\0';
    EndDialog(IDCANCEL);
    return false;
  }
  std::copy(out.begin(), out.end(), m_ofn.lpstrFile);
  m_ofn.nFileOffset = offset;
  m_ofn.nFileExtension = ext;
  int sel = m_types.GetCurSel();
  // Stored counting from 1, as OnInitDialog reads it; 0 stands for no selection.
  m_ofn.nFilterIndex = static_cast<DWORD>(sel < 0 ? 0 : sel + 1);
  if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0) {
    // The title buffer gets the first file's name, cut to leave room for the closing zero.
    std::wstring title = NameOf(paths[0]);
    std::size_t n = std::min<std::size_t>(title.size(), m_ofn.nMaxFileTitle - 1);
    std::copy_n(title.begin(), n, m_ofn.lpstrFileTitle);
    m_ofn.lpstrFileTitle[n] = L'\0';
  }
  EndDialog(IDOK);
  return true;
}

// Reads up to the first zero, so after a choice of several files this is the folder;
// GetNextPathName gives the full paths.
CString CFileDialog::GetPathName() const { return m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString(); }

CString CFileDialog::GetFileName() const { return CString(NameOf(GetPathName().GetString()).c_str()); }

// Cuts at the last dot: "a.tar.gz" gives "a.tar" here and "gz" from GetFileExt.
CString CFileDialog::GetFileTitle() const {
  std::wstring n = GetFileName().GetString();
  std::size_t dot = n.find_last_of(L'.');
  return CString(dot == std::wstring::npos ? n.c_str() : n.substr(0, dot).c_str());
}

CString CFileDialog::GetFileExt() const {
  std::wstring n = GetFileName().GetString();
  std::size_t dot = n.find_last_of(L'.');
  return CString(dot == std::wstring::npos ? L"" : n.substr(dot + 1).c_str());
}

// A position is a pointer into the result buffer, so it holds only while that buffer stays in
// place and unchanged.
POSITION CFileDialog::GetStartPosition() const {
  return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  auto* p = reinterpret_cast<const wchar_t*>(pos);
  const wchar_t* start = m_ofn.lpstrFile;
  if (!p || !start) {
    pos = nullptr;
    return CString();
  }
  std::wstring first = start;
  // A list of several files only in a multiple-selection buffer whose first text is followed
  // by another one.
  bool list = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && start[first.size() + 1] != L'\0';
  if (!list) {
    pos = nullptr;
    return CString(first.c_str());
  }
  // The start position points at the folder, so the first call steps over it to the first name.
  // With "C:\dir\0a.txt\0b.txt\0\0" the first call returns "C:\dir\a.txt" and moves pos to index
  // 13; the second returns "C:\dir\b.txt", finds the closing zero at 19 and sets pos to null.
  if (p == start) p = start + first.size() + 1;
  std::wstring name = p;
  const wchar_t* next = p + name.size() + 1;
  pos = *next ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(next)) : nullptr;
  return CString(Join(first, name).c_str());
}
