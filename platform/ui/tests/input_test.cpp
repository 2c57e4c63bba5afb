// Input: double-click order, capture and the release-anywhere rule, dragging a caption-less
// window by its body, key state, focus; the edit control's behaviour and drawing; snapshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/png.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paintdc.h"

namespace {

class CMouseWnd : public CWnd {
 public:
  std::vector<std::pair<UINT, CPoint>> events;
  bool captureOnDown = false;
  bool dragByBody = false;
  std::vector<SHORT> returnStateInChar;
  std::vector<UINT> chars;

  BOOL Make(int x, int y, int cx, int cy, CWnd* parent = nullptr) {
    DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
    return CreateEx(0, nullptr, L"m", style, x, y, cx, cy, parent ? parent->m_hWnd : nullptr, parent ? 5 : 0);
  }

 protected:
  afx_msg void OnLButtonDown(UINT f, CPoint p) {
    events.push_back({WM_LBUTTONDOWN, p});
    if (captureOnDown) SetCapture();
    if (dragByBody) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
    CWnd::OnLButtonDown(f, p);
  }
  afx_msg void OnLButtonUp(UINT, CPoint p) {
    events.push_back({WM_LBUTTONUP, p});
    if (GetCapture() == this) ReleaseCapture();
  }
  afx_msg void OnLButtonDblClk(UINT, CPoint p) { events.push_back({WM_LBUTTONDBLCLK, p}); }
  afx_msg void OnChar(UINT ch, UINT, UINT) {
    chars.push_back(ch);
    returnStateInChar.push_back(::GetKeyState(VK_RETURN));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMouseWnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CHAR()
END_MESSAGE_MAP()

std::vector<UINT> Kinds(const CMouseWnd& w) {
  std::vector<UINT> v;
  for (auto& e : w.events) v.push_back(e.first);
  return v;
}

class UiInput : public ::testing::Test {
 protected:
  void SetUp() override { ksys::SetClock(&clock_); }
  void TearDown() override { ksys::SetClock(nullptr); }
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
};

TEST_F(UiInput, DoubleClickComesInTheFrameworksOrderWithinTimeAndDistance) {
  ktest::UiDriver ui(&clock_);
  CMouseWnd w;
  ASSERT_TRUE(w.Make(100, 100, 50, 50));
  ui.Pump();
  ui.DoubleClick(w.m_hWnd, CPoint(10, 10));
  EXPECT_EQ(Kinds(w), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_EQ(w.events[2].second, CPoint(10, 10));

  struct Case {
    std::int64_t gapMs;
    int dx;
    bool dbl;
  };
  for (Case c : {Case{500, 0, true}, Case{501, 0, false}, Case{100, 2, true}, Case{100, 3, false}}) {
    w.events.clear();
    kui::ResetDoubleClick();
    CPoint p = ktest::UiDriver::ToScreen(w.m_hWnd, CPoint(20, 20));
    ui.Press(p);
    ui.Release(p);
    clock_.Advance(c.gapMs);
    ui.Press(CPoint(p.x + c.dx, p.y));
    ui.Release(CPoint(p.x + c.dx, p.y));
    EXPECT_EQ(Kinds(w)[2], c.dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) << c.gapMs << " " << c.dx;
  }
  // Two separate clicks of the driver never make a double click.
  w.events.clear();
  ui.Click(w.m_hWnd, CPoint(5, 5));
  ui.Click(w.m_hWnd, CPoint(5, 5));
  EXPECT_EQ(Kinds(w), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(UiInput, CaptureGetsTheReleaseAnywhere) {
  ktest::UiDriver ui(&clock_);
  CMouseWnd a, b;
  ASSERT_TRUE(a.Make(0, 0, 50, 50));
  ASSERT_TRUE(b.Make(200, 0, 50, 50));
  a.captureOnDown = true;
  ui.Press(ktest::UiDriver::CenterOf(a.m_hWnd));
  EXPECT_EQ(::GetCapture(), a.m_hWnd);
  // Released over another window, and over no window at all: the capturing window gets both.
  ui.Release(ktest::UiDriver::CenterOf(b.m_hWnd));
  EXPECT_EQ(Kinds(a), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(a.events[1].second, CPoint(225 - 0, 25));  // client coordinates of a, outside it
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(::GetCapture(), nullptr);
  clock_.Advance(1000);  // not a double click
  ui.Press(ktest::UiDriver::CenterOf(a.m_hWnd));
  ui.Release(CPoint(900, 700));
  EXPECT_EQ(a.events.size(), 4u);
  // Without capture the release goes to the window under the pointer.
  a.captureOnDown = false;
  clock_.Advance(1000);
  ui.Press(ktest::UiDriver::CenterOf(a.m_hWnd));
  ui.Release(ktest::UiDriver::CenterOf(b.m_hWnd));
  EXPECT_EQ(Kinds(b), std::vector<UINT>{WM_LBUTTONUP});
}

TEST_F(UiInput, ACaptionlessWindowIsDraggedByItsBodyAndAChildMovesInsideItsParent) {
  ktest::UiDriver ui(&clock_);
  CMouseWnd w;
  ASSERT_TRUE(w.Make(100, 100, 80, 60));
  w.dragByBody = true;
  ui.Drag(CPoint(120, 120), CPoint(170, 90));
  CRect r;
  w.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(150, 70));
  // The window got the press; the drag took the moves and the release.
  EXPECT_EQ(Kinds(w), std::vector<UINT>{WM_LBUTTONDOWN});
  // A press whose button is already up when the caption hit arrives moves nothing.
  w.events.clear();
  kui::InjectMouseButton(CPoint(160, 80), VK_LBUTTON, true);
  kui::InjectMouseButton(CPoint(160, 80), VK_LBUTTON, false);
  ui.Pump();
  ui.MoveTo(CPoint(300, 300));
  w.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(150, 70));
  // A child dragged by its body moves inside its parent; the parent stays (a log-in panel of a
  // program's main window).
  CMouseWnd panel;
  ASSERT_TRUE(panel.Make(10, 10, 30, 20, &w));
  panel.dragByBody = true;
  clock_.Advance(1000);
  ui.Drag(ktest::UiDriver::ToScreen(panel.m_hWnd, CPoint(5, 5)), ktest::UiDriver::ToScreen(panel.m_hWnd, CPoint(25, 15)));
  w.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(150, 70));
  panel.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(150 + 30, 70 + 20));
}

// The wheel goes to the window under the pointer; what a child does not use goes on to its
// parent (the list a label or a bar lies on).
class CWheelWnd : public CWnd {
 public:
  std::vector<short> deltas;

 protected:
  afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint) {
    deltas.push_back(delta);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CWheelWnd, CWnd)
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

TEST_F(UiInput, AWheelAChildDoesNotUseGoesToItsParent) {
  ktest::UiDriver ui(&clock_);
  CWheelWnd list;
  ASSERT_TRUE(list.CreateEx(0, nullptr, L"l", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
  CStatic label;
  ASSERT_TRUE(label.Create(L"x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 30), &list, 3));
  ui.Wheel(ktest::UiDriver::CenterOf(label.m_hWnd), -120);
  ui.Wheel(ktest::UiDriver::ToScreen(list.m_hWnd, CPoint(80, 80)), 240);
  EXPECT_EQ(list.deltas, (std::vector<short>{-120, 240}));
}

// A minimised window stays a visible window of its program but leaves the screen with the
// windows it owns: no input reaches them and the next window on the screen is active. Restored,
// it is back and active.
TEST_F(UiInput, AMinimisedWindowAndItsPopupsLeaveTheScreenAndComeBackActive) {
  ktest::UiDriver ui(&clock_);
  CMouseWnd frame, popup, other;
  ASSERT_TRUE(other.Make(300, 0, 100, 100));
  ASSERT_TRUE(frame.Make(0, 0, 200, 100));
  ASSERT_TRUE(popup.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, frame.m_hWnd, 0));
  frame.SetActiveWindow();
  ui.Pump();
  frame.PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ui.Pump();
  EXPECT_TRUE(frame.IsIconic());
  EXPECT_TRUE(frame.IsWindowVisible());
  EXPECT_EQ(::WindowFromPoint(CPoint(10, 10)), nullptr);
  EXPECT_EQ(::WindowFromPoint(CPoint(60, 60)), nullptr);
  EXPECT_EQ(::GetActiveWindow(), other.m_hWnd);
  ui.Click(CPoint(10, 10));
  ui.Key('A');
  EXPECT_TRUE(frame.events.empty());
  EXPECT_TRUE(frame.chars.empty());
  frame.PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ui.Pump();
  EXPECT_FALSE(frame.IsIconic());
  EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
  EXPECT_EQ(::WindowFromPoint(CPoint(10, 10)), frame.m_hWnd);
  EXPECT_EQ(::WindowFromPoint(CPoint(60, 60)), popup.m_hWnd);
}

TEST_F(UiInput, KeysGoToTheFocusWithKeyStateAsOfTheMessage) {
  ktest::UiDriver ui(&clock_);
  CMouseWnd w, other;
  ASSERT_TRUE(w.Make(0, 0, 50, 50));
  ASSERT_TRUE(other.Make(100, 0, 50, 50));
  w.SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), &w);
  ui.Key(VK_RETURN);
  ui.Type(L"x");
  EXPECT_EQ(w.chars, (std::vector<UINT>{L'\r', L'x'}));
  EXPECT_LT(w.returnStateInChar[0], 0);  // Enter is down while its character is handled
  EXPECT_GE(w.returnStateInChar[1], 0);
  EXPECT_GE(::GetKeyState(VK_RETURN), 0);
  ui.KeyWith(VK_CONTROL, 'A');
  EXPECT_EQ(w.chars.back(), 1u);
  EXPECT_TRUE(other.chars.empty());
  // A click on a window activates it; focus follows to the top-level window.
  ui.Click(other.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), other.m_hWnd);
  EXPECT_EQ(::GetFocus(), other.m_hWnd);
  CPoint p;
  ::GetCursorPos(&p);
  EXPECT_EQ(p, ktest::UiDriver::CenterOf(other.m_hWnd));
}

// ---- the edit control -----------------------------------------------------------------------
struct EditBox {
  CMouseWnd parent;
  CEdit edit;
  EditBox(DWORD style, int width = 120) {
    parent.Make(0, 0, 300, 100);
    edit.Create(style | WS_VISIBLE | WS_BORDER, CRect(10, 10, 10 + width, 32), &parent, 50);
    edit.SetFont(kui::DefaultGuiFont());
  }
};

CString TextOf(CWnd& w) {
  CString t;
  w.GetWindowText(t);
  return t;
}

TEST_F(UiInput, EditSelectionCaretAndKeys) {
  ktest::UiDriver ui(&clock_);
  EditBox b(ES_AUTOHSCROLL);
  ui.Click(b.edit.m_hWnd, CPoint(2, 5));
  EXPECT_EQ(::GetFocus(), b.edit.m_hWnd);
  ui.Type(L"hello world");
  int s, e;
  b.edit.GetSel(s, e);
  EXPECT_EQ(s, 11);
  EXPECT_EQ(e, 11);
  ui.Key(VK_HOME);
  ui.KeyDown(VK_SHIFT);
  for (int i = 0; i < 5; ++i) ui.Key(VK_RIGHT);
  ui.KeyUp(VK_SHIFT);
  b.edit.GetSel(s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0, 5));
  ui.Type(L"HELLO");
  EXPECT_EQ(TextOf(b.edit), L"HELLO world");
  ui.KeyWith(VK_CONTROL, 'A');  // select all
  ui.Key(VK_DELETE);
  EXPECT_EQ(TextOf(b.edit), L"");
  ui.Type(L"abc");
  ui.Key(VK_BACK);
  ui.Key(VK_LEFT);
  ui.Key(VK_DELETE);
  EXPECT_EQ(TextOf(b.edit), L"a");
  // A click places the caret by the character under the pointer.
  b.edit.SetWindowText(L"wwwwwwww");
  ui.Click(b.edit.m_hWnd, CPoint(1, 5));
  b.edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  ui.Click(b.edit.m_hWnd, CPoint(110, 5));
  b.edit.GetSel(s, e);
  EXPECT_EQ(s, 8);
  // A double click selects everything.
  ui.DoubleClick(b.edit.m_hWnd, CPoint(5, 5));
  b.edit.GetSel(s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0, 8));
}

TEST_F(UiInput, EditLimitsReadOnlyAndWidth) {
  ktest::UiDriver ui(&clock_);
  {
    EditBox b(ES_AUTOHSCROLL);
    b.edit.SetLimitText(4);
    b.edit.SetFocus();
    ui.Type(L"abcdef");
    EXPECT_EQ(TextOf(b.edit), L"abcd");
    b.edit.SetWindowText(L"longer than four");  // the limit is for typing only
    EXPECT_EQ(TextOf(b.edit), L"longer than four");
    b.edit.SetReadOnly(TRUE);
    b.edit.SetSel(0, -1);
    ui.Type(L"z");
    ui.Key(VK_DELETE);
    EXPECT_EQ(TextOf(b.edit), L"longer than four");
  }
  {
    // Without auto-scroll a single-line edit takes no more than fits.
    EditBox narrow(0, 40);
    narrow.edit.SetFocus();
    ui.Type(L"MMMMMMMMMMMMMMMMMMMM");
    int n = TextOf(narrow.edit).GetLength();
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 20);
    EditBox wide(ES_AUTOHSCROLL, 40);
    wide.edit.SetFocus();
    ui.Type(L"MMMMMMMMMMMMMMMMMMMM");
    EXPECT_EQ(TextOf(wide.edit).GetLength(), 20);
  }
}

TEST_F(UiInput, EditNotifiesItsParentThroughWmCommand) {
  ktest::UiDriver ui(&clock_);
  class CParent : public CWnd {
   public:
    std::vector<UINT> codes;

   protected:
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
      if (LOWORD(wp) == 50) codes.push_back(HIWORD(wp));
      return CWnd::OnCommand(wp, lp);
    }
  } parent;
  parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0);
  CEdit edit, other;
  edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 50);
  other.Create(WS_VISIBLE | WS_BORDER, CRect(0, 30, 100, 50), &parent, 51);
  ui.Click(edit.m_hWnd);
  ui.Type(L"a");
  ui.Click(other.m_hWnd);
  std::vector<UINT> want = {EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS};
  EXPECT_EQ(parent.codes, want);
  parent.codes.clear();
  edit.SetWindowText(L"x");
  EXPECT_EQ(parent.codes, (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
}

// Pixels of a control's area in its top-level surface.
std::vector<COLORREF> Pixels(HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  CRect t;
  ::GetWindowRect(::GetAncestorTop(h), &t);
  auto s = kui::GetWindowSurface(::GetAncestorTop(h));
  std::vector<COLORREF> v;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) v.push_back(s->GetColor(x - t.left, y - t.top));
  return v;
}

TEST_F(UiInput, EditDrawsThePasswordMaskAndCentredText) {
  ktest::UiDriver ui(&clock_);
  CMouseWnd parent;
  parent.Make(0, 0, 300, 120);
  CEdit secret, shown, centred, left;
  secret.Create(WS_VISIBLE | ES_PASSWORD, CRect(10, 10, 110, 30), &parent, 1);
  shown.Create(WS_VISIBLE, CRect(150, 10, 250, 30), &parent, 2);
  centred.Create(WS_VISIBLE | ES_CENTER, CRect(10, 50, 110, 70), &parent, 3);
  left.Create(WS_VISIBLE, CRect(150, 50, 250, 70), &parent, 4);
  secret.SetWindowText(L"abc");
  shown.SetWindowText(L"***");
  centred.SetWindowText(L"ab");
  left.SetWindowText(L"ab");
  ui.Pump();
  EXPECT_EQ(Pixels(secret.m_hWnd), Pixels(shown.m_hWnd));
  EXPECT_EQ(secret.GetPasswordChar(), L'*');
  // Centred text: nothing drawn in the left quarter, unlike the left-aligned edit.
  auto hasInk = [](HWND h, int x0, int x1) {
    auto px = Pixels(h);
    CRect r;
    ::GetWindowRect(h, &r);
    for (int y = 0; y < r.Height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (px[static_cast<std::size_t>(y * r.Width() + x)] != RGB(255, 255, 255)) return true;
    return false;
  };
  EXPECT_FALSE(hasInk(centred.m_hWnd, 0, 25));
  EXPECT_TRUE(hasInk(centred.m_hWnd, 40, 60));
  EXPECT_TRUE(hasInk(left.m_hWnd, 0, 25));
  // Every control paints itself into a DC it is handed.
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&mem, 100, 20);
  CBitmap* old = mem.SelectObject(&bmp);
  kui::PrintClient(left.m_hWnd, &mem);
  EXPECT_EQ(mem.GetPixel(99, 19), RGB(255, 255, 255));
  bool ink = false;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) ink = ink || mem.GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(ink);
  mem.SelectObject(old);
}

TEST_F(UiInput, SnapshotOfAHeadlessWindowIsAPng) {
  ktest::TempDir dir;
  ktest::UiDriver ui(&clock_);
  CMouseWnd w;
  w.Make(0, 0, 64, 48);
  CButton button;
  button.Create(L"OK", WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(4, 4, 60, 30), &w, IDOK);
  ui.Pump();
  std::string path = (dir / "window.png").string();
  ASSERT_TRUE(ui.Snapshot(button.m_hWnd, path));
  auto back = kgdi::ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 64);
  EXPECT_EQ(back->height(), 48);
  EXPECT_EQ(back->GetColor(4, 4), RGB(0, 0, 0));  // the default button's frame
  EXPECT_EQ(back->GetColor(10, 20), kui::GetWindowSurface(w.m_hWnd)->GetColor(10, 20));
}

}  // namespace

namespace {

TEST_F(UiInput, AClassWithoutDoubleClicksGetsTwoPresses) {
  ktest::UiDriver ui(&clock_);
  class CPlain : public CMouseWnd {};
  CPlain w;
  const wchar_t* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(cls, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)));  // registered once
  ASSERT_TRUE(w.CreateEx(0, cls, L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, 0));
  ui.DoubleClick(w.m_hWnd, CPoint(5, 5));
  EXPECT_EQ(Kinds(w), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // A class with a background brush erases with it.
  CBrush green(RGB(0, 200, 0));
  CWnd filled;
  ASSERT_TRUE(filled.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, green), L"", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8,
                              nullptr, 0));
  ui.Pump();
  EXPECT_EQ(kui::GetWindowSurface(filled.m_hWnd)->GetColor(3, 3), RGB(0, 200, 0));
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace
