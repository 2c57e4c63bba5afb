// Dialogs: the dialog class behaviour, templates in code, the dialog manager's keys, modal
// loops, and the platform's plain message box.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/rowlist.h"
#include "platform/ui/uihost.h"

namespace kui::detail {
ModalHook& CurrentModalHook();
void SetCreatingObject(CWnd* obj);
}  // namespace kui::detail

using namespace kui::detail;

namespace {

// The handles are copied out before anyone acts on them, so callers may send messages or move
// focus while they iterate. GetWindow walks from the top of the z-order: controls made as A, B, C
// come up as C, B, A and are returned as A, B, C, which is also the Tab order.
std::vector<HWND> Children(HWND h) {
  std::vector<HWND> v;
  for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
  std::reverse(v.begin(), v.end());  // creation order (bottom of the z-order first)
  return v;
}

bool IsTabStop(HWND c) {
  DWORD s = StyleOf(c);
  return (s & WS_TABSTOP) && ::IsWindowVisible(c) && ::IsWindowEnabled(c);
}

HWND FirstTabStop(HWND dlg) {
  for (HWND c : Children(dlg))
    if (IsTabStop(c)) return c;
  return nullptr;
}

// The control of the dialog that holds h (h itself or an ancestor that is a direct child).
HWND DirectChild(HWND dlg, HWND h) {
  // Climbs from h until its parent is the dialog, so an edit nested in a combo box yields the
  // combo box. The dialog itself, a null handle or a window outside the dialog gives null.
  while (h && ::GetParent(h) != dlg) {
    if (!::IsChild(dlg, h)) return nullptr;
    h = ::GetParent(h);
  }
  return h;
}

// Walks the children as a ring, reversed for Shift+Tab. With A, B, C and from = B it tries C, A,
// then B itself, so a lone tab stop finds itself again; null means that no child qualifies.
HWND NextTabStop(HWND dlg, HWND from, bool previous) {
  auto kids = Children(dlg);
  if (kids.empty()) return nullptr;
  if (previous) std::reverse(kids.begin(), kids.end());
  auto it = std::find(kids.begin(), kids.end(), from);
  // An unknown or null `from` starts on the last index, so the first one tried is 0: with three
  // children (2 + 1) % 3 = 0. In the reversed list that is the last control.
  std::size_t start = it == kids.end() ? kids.size() - 1 : static_cast<std::size_t>(it - kids.begin());
  for (std::size_t i = 1; i <= kids.size(); ++i) {
    HWND c = kids[(start + i) % kids.size()];
    if (IsTabStop(c)) return c;
  }
  return nullptr;
}

HWND DefaultButton(HWND dlg) {
  for (HWND c : Children(dlg)) {
    wchar_t cls[16] = {};
    (void)cls;
    // The low style bits mean other things in other window classes, so a match counts only when
    // the control also answers that it is a default push button.
    if ((StyleOf(c) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && ::SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
      return c;
  }
  return nullptr;
}

// A null control is ignored, which lets callers pass the result of NextTabStop straight in.
void FocusControl(HWND dlg, HWND c) {
  if (!c) return;
  ::SetFocus(c);
  // Entering an edit selects its text, as the dialog manager does.
  if (::SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessage(c, EM_SETSEL, 0, -1);
}

// The behaviour of the dialog class: focus kept on a control, the default button, WM_CLOSE as
// Cancel.
class DialogProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_INITDIALOG:
        return TRUE;
      // Must be answered here: DefProc would destroy the window at once, while the Cancel command
      // lets the dialog object refuse, or end its modal loop with a result. The command goes out
      // even when there is no Cancel button, with a null control handle.
      case WM_CLOSE:
        ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, IDCANCEL)));
        return 0;
      // The dialog passes focus on to a control whenever it can. The remembered one may have been
      // destroyed or disabled since, so it is tested before use and the first tab stop stands in
      // for it.
      case WM_SETFOCUS: {
        HWND c = (lastFocus_ && ::IsChild(h, lastFocus_) && ::IsWindowEnabled(lastFocus_)) ? lastFocus_ : FirstTabStop(h);
        if (c) ::SetFocus(c);
        return 0;
      }
      // Deactivation records which control had the focus, and activation brings it back. Focus
      // that is already on the dialog or inside it is left alone, so a control focused by the
      // program is not overridden.
      case WM_ACTIVATE:
        if (LOWORD(wp) == 0) {
          HWND f = ::GetFocus();
          if (f && ::IsChild(h, f)) lastFocus_ = f;
        } else {
          HWND f = ::GetFocus();
          if (!f || (f != h && !::IsChild(h, f))) {
            HWND c = (lastFocus_ && ::IsChild(h, lastFocus_) && ::IsWindowEnabled(lastFocus_)) ? lastFocus_ : FirstTabStop(h);
            ::SetFocus(c ? c : h);
          }
        }
        return 0;
      // The id travels in the low word and DC_HASDEFID in the high word; IsDialogMessage tests the
      // high word before it uses the id. An id set through DM_SETDEFID wins over a button that
      // merely has the default style, and 0 means there is no default.
      case DM_GETDEFID: {
        if (defId_) return MAKELRESULT(defId_, DC_HASDEFID);
        if (HWND b = DefaultButton(h)) return MAKELRESULT(::GetDlgCtrlID(b), DC_HASDEFID);
        return 0;
      }
      case DM_SETDEFID: {
        // The old default is demoted before the new one is promoted, so that two buttons do not
        // both carry the default style. The id is stored even if no such control exists yet.
        if (HWND old = DefaultButton(h)) ::SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        defId_ = static_cast<int>(wp);
        HWND b = ::GetDlgItem(h, defId_);
        if (b && (::SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) ::SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
      }
      // Lets code outside this class set the control to return to: CreateFromTemplate after
      // initialisation, and DoModal before it disables a dialog owner.
      case kNoteDialogFocus:
        lastFocus_ = reinterpret_cast<HWND>(wp);
        return 0;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  // May outlive the control it names, so check it with IsChild and IsWindowEnabled before each
  // use.
  HWND lastFocus_ = nullptr;
  int defId_ = 0;
};

std::mutex g_templMu;
std::map<UINT, kui::DialogTemplate>& Templates() {
  // Allocated on first use and never freed, so templates can be registered from static
  // initialisers and looked up during shutdown, whatever the order.
  static auto* m = new std::map<UINT, kui::DialogTemplate>;
  return *m;
}

}  // namespace

namespace kui::detail {
// CreateFromTemplate creates windows by this class name, and DoModal compares against it to
// recognise an owner that is itself a dialog; the three must agree.
void RegisterDialogClass() {
  ClassInfo c;
  c.name = L"#32770";
  c.hasBackground = true;
  c.background = RGB(240, 240, 240);
  c.make = [] { return std::make_unique<DialogProc>(); };
  RegisterClass(std::move(c));
}
}  // namespace kui::detail

namespace kui {

void RegisterDialogTemplate(UINT id, DialogTemplate t) {
  std::lock_guard lk(g_templMu);
  Templates()[id] = std::move(t);
}

// The lock covers only the lookup. The returned pointer stays valid as other ids are added,
// because map nodes do not move, but registering the same id again rewrites the template it points
// to. An unknown id gives null, for which DoModal and Create substitute an empty popup.
const DialogTemplate* FindDialogTemplate(UINT id) {
  std::lock_guard lk(g_templMu);
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

namespace {
CSize MeasureBaseUnits(const CString& face, int pointSize) {
  CFont font;
  if (!font.CreatePointFont(pointSize * 10, face.IsEmpty() ? L"MS Shell Dlg" : face.GetString())) return CSize(6, 13);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont* old = dc.SelectObject(&font);
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  CSize ext = dc.GetTextExtent(kLetters, 52);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  if (ext.cx <= 0 || tm.tmHeight <= 0) return CSize(6, 13);
  // The average letter width, rounded: the 52 letters' extent over 26 is twice the average, and
  // adding 1 before halving rounds it. An extent of 338 pixels gives 13, then (13 + 1) / 2 = 7.
  return CSize((ext.cx / 26 + 1) / 2, tm.tmHeight);
}
}  // namespace

// Every dialog asks for its font's units when it is made; a font's measure never changes, so each
// is measured once.
CSize DialogBaseUnits(const CString& face, int pointSize) {
  static std::mutex mu;
  static std::map<std::pair<std::wstring, int>, CSize> known;
  const std::pair<std::wstring, int> key(face.GetString(), pointSize);
  {
    std::lock_guard lk(mu);
    if (auto it = known.find(key); it != known.end()) return it->second;
  }
  // Measured without the lock, so two threads may both measure a new font; emplace then keeps the
  // first entry.
  const CSize units = MeasureBaseUnits(face, pointSize);
  std::lock_guard lk(mu);
  known.emplace(key, units);
  return units;
}

// True means the key was used up here and must not be dispatched as well. Only Tab, Enter and
// Escape key presses aimed at the dialog or its descendants are taken, and the receiving control
// is asked first whether it wants them itself.
bool IsDialogMessage(HWND dlg, MSG* m) {
  if (m->message != WM_KEYDOWN) return false;
  if (m->hwnd != dlg && !::IsChild(dlg, m->hwnd)) return false;
  UINT code = static_cast<UINT>(::SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)));
  if (code & DLGC_WANTALLKEYS) return false;
  switch (m->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      bool back = ::GetKeyState(VK_SHIFT) < 0;
      // Focus may sit in a window nested inside a control, while the Tab order lists only direct
      // children.
      HWND from = DirectChild(dlg, m->hwnd);
      FocusControl(dlg, NextTabStop(dlg, from, back));
      return true;
    }
    case VK_RETURN: {
      HWND f = ::GetFocus();
      HWND target = nullptr;
      int id = IDOK;
      if (f && ::IsChild(dlg, f) && (::SendMessage(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        target = f;  // Enter on a push button presses it
        id = ::GetDlgCtrlID(f);
      } else {
        // Focus is not on a push button, so the dialog's default is pressed; id stays IDOK when
        // the dialog names none.
        LRESULT def = ::SendMessage(dlg, DM_GETDEFID, 0, 0);
        if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID) id = LOWORD(static_cast<std::uintptr_t>(def));
        target = ::GetDlgItem(dlg, id);
      }
      // A disabled button swallows the key without a command. A missing one does not stop it: the
      // command is still sent, with a null handle, so OnOK runs in a dialog without an OK button.
      if (target && !::IsWindowEnabled(target)) return true;
      ::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
      return true;
    }
    case VK_ESCAPE: {
      HWND cancel = ::GetDlgItem(dlg, IDCANCEL);
      if (cancel && !::IsWindowEnabled(cancel)) return true;
      ::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return true;
    }
  }
  return false;
}

}  // namespace kui

// ---- CDialog --------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// What OnInitDialog returns becomes the message's answer, which CreateFromTemplate reads as leave
// to choose the first focused control.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }
BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!m_hWnd) return FALSE;
  return kui::IsDialogMessage(m_hWnd, pMsg) ? TRUE : FALSE;
}

void CDialog::EnableDisabledOwner() {
  HWND owner = m_hWndDisabledOwner;
  // Cleared before the call, so the second of the two calls, from EndDialog and then from DoModal,
  // does nothing.
  m_hWndDisabledOwner = nullptr;
  if (owner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
}

// Ends a modal dialog without destroying it: the flag stops the loop in DoModal, which then
// destroys the window and returns nResult. It may be called as early as OnInitDialog. A modeless
// dialog is only hidden, and its window lives on.
void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  if (m_bModal) {
    m_bEnded = true;
    // The owner is enabled before the dialog hides, so that it becomes the active window with
    // the keyboard focus (a disabled window takes no focus).
    EnableDisabledOwner();
    if (m_hWnd) {
      ShowWindow(SW_HIDE);
      ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    }
  } else if (m_hWnd) {
    ShowWindow(SW_HIDE);
  }
}

// Takes a copy, so the caller's template may go away before DoModal, which prefers this copy to
// the template id.
BOOL CDialog::InitModalIndirect(const kui::DialogTemplate& t, CWnd* pParentWnd) {
  m_indirect = t;
  m_hasIndirect = true;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return TRUE;
}

BOOL CDialog::CreateFromTemplate(const kui::DialogTemplate& t, HWND owner) {
  m_baseUnits = kui::DialogBaseUnits(t.fontFace, t.pointSize);
  m_dlgFont = std::make_unique<CFont>();
  m_dlgFont->CreatePointFont(t.pointSize * 10, t.fontFace.IsEmpty() ? L"MS Shell Dlg" : t.fontFace.GetString());
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height. With base units 6 by 13, a 100 by 40 template has a client area of 150 by 65 pixels.
  CRect client(0, 0, MulDiv(t.cx, m_baseUnits.cx, 4), MulDiv(t.cy, m_baseUnits.cy, 8));
  // Kept hidden while the controls are made and initialisation runs; DoModal and CreateIndirect
  // show it afterwards.
  DWORD style = t.style & ~WS_VISIBLE;
  CRect in = NonClientInsets(style, t.exStyle);
  int w = client.Width() + in.left + in.right, h = client.Height() + in.top + in.bottom;
  int x = MulDiv(t.x, m_baseUnits.cx, 4), y = MulDiv(t.y, m_baseUnits.cy, 8);
  // A popup's template position counts from the owner's client corner, so it is shifted to screen
  // coordinates. A child's position is already relative to its parent.
  if (owner && !(style & WS_CHILD)) {
    CPoint o(0, 0);
    ::ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  // Set for this one creation and cleared straight after, before the controls below are created
  // through the same function.
  SetCreatingObject(this);
  HWND hwnd = ::CreateWindowEx(t.exStyle, L"#32770", t.title, style, x, y, w, h, owner, 0);
  SetCreatingObject(nullptr);
  if (!hwnd) {
    m_hWnd = nullptr;
    return FALSE;
  }
  ::SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_dlgFont->GetSafeHandle()), FALSE);
  for (const auto& item : t.items) {
    CRect r(MulDiv(item.x, m_baseUnits.cx, 4), MulDiv(item.y, m_baseUnits.cy, 8), 0, 0);
    // The size is scaled on its own and not as the difference of two scaled edges, so controls of
    // equal template size come out equal wherever they stand.
    r.right = r.left + MulDiv(item.cx, m_baseUnits.cx, 4);
    r.bottom = r.top + MulDiv(item.cy, m_baseUnits.cy, 8);
    HWND c = ::CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                              r.Width(), r.Height(), hwnd, static_cast<HMENU>(static_cast<UINT>(item.id) & 0xFFFF));
    if (c) ::SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(m_dlgFont->GetSafeHandle()), FALSE);
  }
  CRect before;
  ::GetWindowRect(hwnd, &before);
  HWND first = FirstTabStop(hwnd);
  BOOL setFocus = static_cast<BOOL>(::SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0));
  // The initialisation handler may have destroyed the dialog.
  if (!::IsWindow(hwnd)) return FALSE;
  CRect after;
  ::GetWindowRect(hwnd, &after);
  // A popup that its initialisation did not place is centred on its owner.
  if (!(style & WS_CHILD) && before == after && ((style & DS_CENTER) || (t.x == 0 && t.y == 0))) CenterWindow();
  // The first tab stop is looked up again because initialisation may have hidden, disabled or
  // added controls. It is only noted here; the dialog procedure focuses it when the dialog is
  // activated or receives the focus.
  if (setFocus && first) ::SendMessage(hwnd, kNoteDialogFocus, reinterpret_cast<WPARAM>(FirstTabStop(hwnd)), 0);
  return TRUE;
}

namespace {
// Picks the window to disable and return to: the parent's top-level window, or the main window's
// when no parent is given. Null means that the dialog has no owner.
HWND OwnerFor(CWnd* parent, HWND self, bool modal = true) {
  HWND owner = parent ? parent->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    owner = main ? main->m_hWnd : nullptr;
  }
  if (owner) owner = TopLevelOf(owner);
  // A modal dialog opened while another window of the owner is up (a modal dialog) belongs to
  // that one. A modeless dialog belongs to its parent's top-level window whatever is active.
  if (owner && modal) {
    HWND active = ::GetActiveWindow();
    // Say main window M is disabled under dialog D and a new dialog asks for M. D is active and
    // its owner chain reaches M, so D becomes the owner; otherwise D would stay enabled beside the
    // new dialog.
    if (active && active != owner && active != self && ::IsWindowVisible(active) && ::IsWindowEnabled(active)) {
      for (HWND o = ::GetWindow(active, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER)) {
        if (o == owner) {
          owner = active;
          break;
        }
      }
    }
  }
  if (owner == self) owner = nullptr;
  return owner;
}
}  // namespace

// Gives the modal hook a plain account of the dialog: the static texts joined by line breaks and
// the push button captions, in creation order. Check boxes, radio buttons and group boxes share
// the BUTTON class and are left out by the type test.
void CDialog::DescribeModal(kui::ModalInfo& info) const {
  GetWindowText(info.title);
  CString texts;
  for (HWND c : Children(m_hWnd)) {
    auto w = Find(c);
    if (!w || !w->cls) continue;
    CString t;
    CWnd::FromHandle(c)->GetWindowText(t);
    if (w->cls->name == L"STATIC" && !t.IsEmpty()) {
      if (!texts.IsEmpty()) texts += L"\n";
      texts += t;
    } else if (w->cls->name == L"BUTTON") {
      UINT type = StyleOf(c) & BS_TYPEMASK;
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) info.buttons.push_back(t);
    }
  }
  info.text = texts;
}

INT_PTR CDialog::DoModal() {
  if (kui::EndSessionRequested()) return IDCANCEL;  // the system ends the program: no questions
  const kui::DialogTemplate* t = m_hasIndirect ? &m_indirect : kui::FindDialogTemplate(m_nIDTemplate);
  // Declared at function level because t may point to it until the window has been created.
  kui::DialogTemplate fallback;
  if (!t) {
    // A template nobody described: an empty captionless popup, which its initialisation sizes.
    fallback.style = WS_POPUP | DS_SETFONT;
    t = &fallback;
  }
  HWND owner = OwnerFor(m_pParentWnd, nullptr);
  // An owner that is already disabled is left as it is and not recorded, so this dialog does not
  // enable a window that something else disabled.
  if (owner && ::IsWindowEnabled(owner)) {
    // A dialog owner keeps its focused control for when it is active again (disabling it takes
    // the focus away before it is deactivated).
    if (auto ow = Find(owner); ow && ow->cls && ow->cls->name == L"#32770")
      if (HWND f = ::GetFocus(); f && ::IsChild(owner, f)) ::SendMessage(owner, kNoteDialogFocus, reinterpret_cast<WPARAM>(f), 0);
    ::EnableWindow(owner, FALSE);
    m_hWndDisabledOwner = owner;
  }
  // These are reset before creation because OnInitDialog runs inside CreateFromTemplate and may
  // already call EndDialog; resetting them later would lose its result.
  m_bModal = true;
  m_bEnded = false;
  m_nModalResult = -1;
  if (!CreateFromTemplate(*t, owner)) {
    EnableDisabledOwner();
    m_bModal = false;
    return -1;
  }
  // Kept apart from m_hWnd, so the cleanup can still test and destroy this very window after the
  // loop.
  HWND self = m_hWnd;
  // When OnInitDialog has ended the dialog, it is neither shown nor described, and its result is
  // returned directly.
  if (!m_bEnded) {
    ShowWindow(SW_SHOW);
    if (auto& hook = CurrentModalHook(); hook && !m_bEnded) {
      kui::ModalInfo info;
      info.hwnd = self;
      info.dialog = this;
      DescribeModal(info);
      auto h = hook;  // the hook may replace itself
      h(info);
    }
    // The hook may have ended the dialog already, so the condition can be false from the start.
    RunModalLoop(self, [this] { return !m_bEnded; });
    // The loop was left for the end of the session and not by EndDialog, so the answer is Cancel.
    if (!m_bEnded && kui::EndSessionRequested()) m_nModalResult = IDCANCEL;
  }
  // Does nothing after a normal EndDialog; it matters when the loop stopped for another reason. It
  // comes before the activation below, since a disabled window takes no focus.
  EnableDisabledOwner();
  if (owner && ::IsWindow(owner) && ::IsWindowVisible(owner)) ::SetActiveWindow(owner);
  if (::IsWindow(self)) {
    ::ShowWindow(self, SW_HIDE);
    ::DestroyWindow(self);
  }
  m_bModal = false;
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDTemplate = nIDTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  const kui::DialogTemplate* t = kui::FindDialogTemplate(nIDTemplate);
  kui::DialogTemplate fallback;
  if (!t) {
    fallback.style = WS_POPUP | DS_SETFONT;
    t = &fallback;
  }
  return CreateIndirect(*t, pParentWnd);
}

// A child dialog gets exactly the given parent, while a popup gets a top-level owner, whichever
// dialog is active. The owner is not disabled, and the call returns as soon as the dialog is made.
BOOL CDialog::CreateIndirect(const kui::DialogTemplate& t, CWnd* pParentWnd) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  HWND owner =
      (t.style & WS_CHILD) ? (m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) : OwnerFor(m_pParentWnd, nullptr, false);
  m_bModal = false;
  if (!CreateFromTemplate(t, owner)) return FALSE;
  if (t.style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

// With the focus outside the dialog DirectChild gives null, so this goes to the first tab stop and
// PrevDlgCtrl to the last.
void CDialog::NextDlgCtrl() const { kui::detail::Find(m_hWnd) ? FocusControl(m_hWnd, NextTabStop(m_hWnd, DirectChild(m_hWnd, ::GetFocus()), false)) : void(); }
void CDialog::PrevDlgCtrl() const { kui::detail::Find(m_hWnd) ? FocusControl(m_hWnd, NextTabStop(m_hWnd, DirectChild(m_hWnd, ::GetFocus()), true)) : void(); }
void CDialog::GotoDlgCtrl(CWnd* ctrl) {
  if (ctrl) FocusControl(m_hWnd, ctrl->m_hWnd);
}
void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }
// Converts dialog units to pixels in place, with the base units CreateFromTemplate stored, so the
// dialog must have been created first.
void CDialog::MapDialogRect(RECT* r) const {
  r->left = MulDiv(r->left, m_baseUnits.cx, 4);
  r->right = MulDiv(r->right, m_baseUnits.cx, 4);
  r->top = MulDiv(r->top, m_baseUnits.cy, 8);
  r->bottom = MulDiv(r->bottom, m_baseUnits.cy, 8);
}

// ---- the plain message box --------------------------------------------------------------------
namespace {

CString g_appTitle;

// A message box built as an ordinary modal dialog: Run lays out a template from the text and the
// type, and the id of the pressed button becomes the result of DoModal.
class CPlainMessageBox : public CDialog {
 public:
  CPlainMessageBox(CString text, CString title, UINT type) : text_(std::move(text)), title_(std::move(title)), type_(type) {}

  INT_PTR Run(HWND owner) {
    struct B {
      int id;
      const wchar_t* caption;
    };
    std::vector<B> buttons;
    switch (type_ & MB_TYPEMASK) {
      case MB_OKCANCEL:
        buttons = {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
        break;
      case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"}, {IDIGNORE, L"&Ignore"}};
        break;
      case MB_YESNOCANCEL:
        buttons = {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}};
        break;
      case MB_YESNO:
        buttons = {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
        break;
      case MB_RETRYCANCEL:
        buttons = {{IDRETRY, L"&Retry"}, {IDCANCEL, L"Cancel"}};
        break;
      default:
        buttons = {{IDOK, L"OK"}};
    }
    hasCancel_ = std::any_of(buttons.begin(), buttons.end(), [](const B& b) { return b.id == IDCANCEL; });
    std::size_t def = (type_ & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    // Measure the text in the box's font and lay the box out in pixels, then in dialog units. The
    // box speaks in the message font of the platform (9-point "Segoe UI"), not in the smaller
    // font of the dialogs.
    CSize base = kui::DialogBaseUnits(kFace, kPoints);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreatePointFont(kPoints * 10, kFace);
    CFont* old = dc.SelectObject(&font);
    // Text wraps at 400 pixels. DT_CALCRECT draws nothing and writes the needed size back into tr;
    // an empty text is measured as a space so that one line of height remains.
    CRect tr(0, 0, 400, 0);
    dc.DrawText(text_.IsEmpty() ? CString(L" ") : text_, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    dc.SelectObject(old);
    // Rounds up so that the text still fits after conversion back to pixels. With a base width of
    // 7, 101 pixels become 58 units, or 102 pixels; rounding down to 57 would leave 100.
    auto toDx = [&](int px) { return static_cast<short>((px * 4 + base.cx - 1) / base.cx); };
    auto toDy = [&](int py) { return static_cast<short>((py * 8 + base.cy - 1) / base.cy); };
    const short margin = 7, bw = 50, bh = 14, gap = 4;
    short textW = toDx(tr.Width() + 2), textH = toDy(tr.Height());
    short n = static_cast<short>(buttons.size());
    // Wide enough for the text or the button row, whichever is larger: three buttons need 3 * 50 +
    // 2 * 4 + 14 = 172 units. A lone button needs 64 and is raised to the minimum of 100 below.
    short width = std::max<short>(static_cast<short>(textW + 2 * margin), static_cast<short>(n * bw + (n - 1) * gap + 2 * margin));
    width = std::max<short>(width, 100);
    short height = static_cast<short>(margin + textH + margin + bh + margin);
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.fontFace = kFace;
    t.pointSize = kPoints;
    t.cx = width;
    t.cy = height;
    t.title = title_;
    // The no-prefix style matches DT_NOPREFIX in the measurement, so an ampersand in the text is
    // shown as it stands and takes the width measured for it.
    t.items.push_back({L"STATIC", text_, IDC_STATIC, SS_LEFT | SS_NOPREFIX_, 0, margin, margin, textW, textH});
    // The row is set against the right margin: in a box 172 wide, two buttons start at 172 - 7 -
    // 104 = 61 and 115, and end at 165.
    short x = static_cast<short>(width - margin - (n * bw + (n - 1) * gap));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      DWORD st = WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      t.items.push_back({L"BUTTON", buttons[i].caption, buttons[i].id, st, 0, x, static_cast<short>(height - margin - bh), bw, bh});
      x = static_cast<short>(x + bw + gap);
    }
    // Must be set before DoModal, since OnInitDialog reads it to place the focus.
    defId_ = buttons[def].id;
    InitModalIndirect(t, owner ? CWnd::FromHandle(owner) : nullptr);
    return DoModal();
  }

  void DescribeModal(kui::ModalInfo& info) const override {
    CDialog::DescribeModal(info);
    info.messageBox = true;
    // Replaces the text gathered from the controls with the original message; the captions lose
    // their mnemonic marks so that they read as plain words.
    info.text = text_;
    info.type = type_;
    for (auto& b : info.buttons) b.Remove(L'&');
  }

 protected:
  static constexpr DWORD SS_NOPREFIX_ = 0x80;
  static constexpr const wchar_t* kFace = L"Segoe UI";
  static constexpr int kPoints = 9;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (CWnd* b = GetDlgItem(defId_)) GotoDlgCtrl(b);
    // FALSE keeps CreateFromTemplate from noting the first tab stop, which would displace the
    // chosen default button.
    return FALSE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    int id = LOWORD(wParam);
    // Any existing button except Cancel ends the box with its own id. Cancel goes on to OnCancel,
    // because Escape and the close box send it even when the box has no such button.
    if (HIWORD(wParam) == BN_CLICKED && id != IDCANCEL && GetDlgItem(id)) {
      EndDialog(id);
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnCancel() override {
    // Escape and the close box answer Cancel where there is one, OK for a lone OK, else nothing.
    if (hasCancel_)
      EndDialog(IDCANCEL);
    else if ((type_ & MB_TYPEMASK) == MB_OK)
      EndDialog(IDOK);
  }

 private:
  CString text_, title_;
  UINT type_;
  bool hasCancel_ = false;
  int defId_ = IDOK;
};

}  // namespace

namespace kui {
void SetAppTitle(const CString& title) { g_appTitle = title; }
const CString& AppTitle() { return g_appTitle; }
}  // namespace kui

// A null caption falls back to the application title, then to "Error", and a null text counts as
// empty. Besides the button ids the result can be IDCANCEL, even for a box without Cancel, when
// the session is ending, or -1 when the window could not be created.
int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  CString title = caption ? CString(caption) : (kui::AppTitle().IsEmpty() ? CString(L"Error") : kui::AppTitle());
  CPlainMessageBox box(text ? CString(text) : CString(), title, type);
  return static_cast<int>(box.Run(owner ? TopLevelOf(owner) : nullptr));
}
