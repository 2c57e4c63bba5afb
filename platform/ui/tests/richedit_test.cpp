// The rich edit control: coloured text appended through the selection, line counts and
// scrolling, clearing, wrapping, and reading it with the mouse and the keys.
#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/controls.h"
#include "platform/ui/richedit.h"
#include "platform/ui/uihost.h"

namespace {

constexpr COLORREF kGrey = RGB(50, 50, 50);
constexpr COLORREF kRed = RGB(250, 0, 0);

class CParent : public CWnd {
 public:
  std::vector<UINT> codes;
  BOOL Make() { return CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, 0); }

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    codes.push_back(HIWORD(wp));
    return CWnd::OnCommand(wp, lp);
  }
};

class UiRichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(parent_.Make());
  }
  void TearDown() override {
    parent_.DestroyWindow();
    ksys::SetClock(nullptr);
  }
  // Makes the box as the log viewer does: read-only, multi-line, scrolling, on a grey background.
  void MakeBox(CRichEditCtrl& box, DWORD extra, CRect r = CRect(10, 10, 410, 110)) {
    ASSERT_TRUE(box.Create(WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | extra, r, &parent_, 2600));
    box.SetBackgroundColor(FALSE, RGB(211, 211, 211));
  }
  // Appends as the programs do: caret to the end, the colour of the empty selection, replace.
  static void Append(CRichEditCtrl& box, const wchar_t* text, COLORREF color) {
    box.SetSel(box.GetTextLength(), -1);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = color;
    box.SetSelectionCharFormat(cf);
    box.ReplaceSel(text);
  }
  static COLORREF ColorOf(CRichEditCtrl& box, long from, long to, DWORD* mask = nullptr) {
    box.SetSel(from, to);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    DWORD m = box.GetSelectionCharFormat(cf);
    if (mask) *mask = m;
    return cf.crTextColor;
  }
  COLORREF Pixel(HWND h, CPoint client) {
    ::UpdateWindow(parent_.m_hWnd);
    CPoint p = ktest::UiDriver::ToScreen(h, client);
    return kui::GetWindowSurface(parent_.m_hWnd)->GetColor(p.x, p.y);
  }
  CString Text(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CParent parent_;
};

TEST_F(UiRichEdit, AppendedTextKeepsTheColourSetForTheEmptySelection) {
  CRichEditCtrl box;
  MakeBox(box, ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  Append(box, L"[09:00:00] ", kGrey);
  Append(box, L"Port Environmont Save!\n", kRed);
  Append(box, L"[09:00:01] ", kGrey);
  Append(box, L"-------\r\n", kGrey);
  EXPECT_EQ(Text(box), L"[09:00:00] Port Environmont Save!\r\n[09:00:01] -------\r\n");
  // A line break is one character in positions, two in the text length.
  EXPECT_EQ(box.GetTextLength(), Text(box).GetLength());
  EXPECT_EQ(box.GetLineCount(), 3);
  EXPECT_EQ(box.LineIndex(1), 34);
  EXPECT_EQ(box.LineFromChar(40), 1);
  EXPECT_EQ(ColorOf(box, 0, 11), kGrey);
  EXPECT_EQ(ColorOf(box, 11, 33), kRed);
  EXPECT_EQ(ColorOf(box, 34, 52), kGrey);
  DWORD mask = 0;
  ColorOf(box, 5, 20, &mask);
  EXPECT_EQ(mask & CFM_COLOR, 0u);  // mixed colours
  // Without a colour of its own, inserted text takes the colour of the character before it,
  // and moving the selection forgets a colour set for the empty selection.
  box.SetSel(33, 33);
  box.ReplaceSel(L"!");
  EXPECT_EQ(ColorOf(box, 33, 34), kRed);
  box.SetSel(0, 0);
  CHARFORMAT blue{};
  blue.cbSize = sizeof(blue);
  blue.dwMask = CFM_COLOR;
  blue.crTextColor = RGB(0, 0, 255);
  box.SetSelectionCharFormat(blue);
  box.SetSel(11, 11);
  box.ReplaceSel(L"x");
  EXPECT_EQ(ColorOf(box, 11, 12), kGrey);
  // A format on a selection colours it; the default format is for text set as a whole.
  box.SetSel(0, 1);
  box.SetSelectionCharFormat(blue);
  EXPECT_EQ(ColorOf(box, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(ColorOf(box, 1, 2), kGrey);
  box.SetDefaultCharFormat(blue);
  box.SetWindowText(L"all blue");
  EXPECT_EQ(ColorOf(box, 0, 8), RGB(0, 0, 255));
  box.SetSel(2, 4);
  box.SetSel(-1, -1);  // the caret to the end
  box.ReplaceSel(L"!");
  EXPECT_EQ(Text(box), L"all blue!");

  // Drawn: red and grey ink on the grey background, in the box's own colours.
  box.SetWindowText(L"");
  Append(box, L"HHHH", kGrey);
  Append(box, L"HHHHHHHH", kRed);
  box.SetSel(-1, 0);
  int y0 = 2, y1 = 2 + 12;
  auto count = [&](COLORREF c, int x0, int x1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(box.m_hWnd, CPoint(x, y)) == c;
    return n;
  };
  EXPECT_EQ(Pixel(box.m_hWnd, CPoint(300, 50)), RGB(211, 211, 211));
  EXPECT_GT(count(kGrey, 0, 30), 0);
  EXPECT_EQ(count(kRed, 0, 30), 0);
  EXPECT_GT(count(kRed, 40, 120), 0);
  EXPECT_EQ(box.SetBackgroundColor(TRUE, 0), RGB(211, 211, 211));
  EXPECT_EQ(Pixel(box.m_hWnd, CPoint(300, 50)), RGB(255, 255, 255));
}

TEST_F(UiRichEdit, LineCountScrollingAndClearing) {
  CRichEditCtrl box;
  MakeBox(box, ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  for (int i = 0; i < 200; ++i) {
    int before = box.GetLineCount();
    CString line;
    line.Format(L"entry %d\n", i);
    Append(box, line, kRed);
    box.LineScroll(box.GetLineCount() - before);
  }
  // 200 lines and the empty one after the last break; the view ends with the last line.
  EXPECT_EQ(box.GetLineCount(), 201);
  int first = box.GetFirstVisibleLine();
  EXPECT_GT(first, 150);
  EXPECT_GT(201 - first, 3);
  box.LineScroll(100);  // no further than the last page
  EXPECT_EQ(box.GetFirstVisibleLine(), first);
  box.LineScroll(-1000);
  EXPECT_EQ(box.GetFirstVisibleLine(), 0);
  box.LineScroll(7);
  EXPECT_EQ(box.GetFirstVisibleLine(), 7);
  EXPECT_EQ(box.LineIndex(2), 16);  // "entry 0\r" and "entry 1\r"
  EXPECT_EQ(box.LineIndex(500), -1);

  // Clearing: select everything and replace it by nothing (read-only or not), or set no text.
  box.Clear();  // read-only: nothing happens
  EXPECT_EQ(box.GetLineCount(), 201);
  box.SetSel(0, -1);
  box.ReplaceSel(L"");
  EXPECT_EQ(box.GetTextLength(), 0);
  EXPECT_EQ(box.GetLineCount(), 1);
  EXPECT_EQ(box.GetFirstVisibleLine(), 0);
  Append(box, L"a\nb\nc", kRed);
  box.LineScroll(2);
  box.SetWindowText(L"");
  EXPECT_EQ(box.GetLineCount(), 1);
  EXPECT_EQ(box.GetFirstVisibleLine(), 0);
  box.SetReadOnly(FALSE);
  box.SetWindowText(L"abc");
  box.SetSel(1, 2);
  box.Clear();
  EXPECT_EQ(Text(box), L"ac");
}

TEST_F(UiRichEdit, ParagraphsWrapAtTheWidthUnlessScrollingSideways) {
  CString longText;
  for (int i = 0; i < 40; ++i) longText += L"word ";
  struct Case {
    DWORD style;
    bool wraps;
  };
  for (Case k : {Case{0, true}, Case{ES_AUTOHSCROLL, false}}) {
    CRichEditCtrl box;
    MakeBox(box, k.style, CRect(10, 10, 210, 200));
    box.SetWindowText(longText + L"\r\nshort");
    if (k.wraps) {
      EXPECT_GT(box.GetLineCount(), 3) << k.style;
      // Lines break after a blank: the second line starts with a word.
      EXPECT_EQ(box.LineIndex(1) % 5, 0);
      EXPECT_EQ(box.LineFromChar(longText.GetLength() + 1), box.GetLineCount() - 1);
    } else {
      EXPECT_EQ(box.GetLineCount(), 2) << k.style;
    }
    // A narrower box wraps into more lines.
    int lines = box.GetLineCount();
    box.MoveWindow(10, 10, 120, 190);
    if (k.wraps) {
      EXPECT_GT(box.GetLineCount(), lines);
    }
    box.DestroyWindow();
  }
}

TEST_F(UiRichEdit, TheMouseAndTheKeysSelectAndScroll) {
  CRichEditCtrl box;
  MakeBox(box, ES_AUTOHSCROLL);
  CString text;
  for (int i = 0; i < 30; ++i) text.AppendFormat(L"line %02d\r\n", i);
  box.SetWindowText(text);
  parent_.codes.clear();
  // A click puts the caret where it lands; a drag selects.
  ui_.Click(box.m_hWnd, CPoint(1, 4));
  EXPECT_EQ(parent_.codes, std::vector<UINT>{EN_SETFOCUS});
  long s, e;
  box.GetSel(s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0L, 0L));
  CPoint from = ktest::UiDriver::ToScreen(box.m_hWnd, CPoint(1, 4));
  ui_.Drag(from, CPoint(from.x + 300, from.y));
  box.GetSel(s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0L, 7L));
  // The selection shows while the box has the focus.
  EXPECT_EQ(Pixel(box.m_hWnd, CPoint(6, 3)), RGB(0, 120, 215));
  // Keys: Down keeps the column, Shift+End selects to the end of the line, Ctrl+End goes to
  // the end and scrolls there.
  ui_.Key(VK_HOME);
  ui_.Key(VK_DOWN);
  ui_.Key(VK_RIGHT);
  ui_.KeyDown(VK_SHIFT);
  ui_.Key(VK_END);
  ui_.KeyUp(VK_SHIFT);
  box.GetSel(s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(9L, 15L));
  ui_.KeyWith(VK_CONTROL, VK_END);
  EXPECT_GT(box.GetFirstVisibleLine(), 20);
  ui_.KeyWith(VK_CONTROL, VK_HOME);
  EXPECT_EQ(box.GetFirstVisibleLine(), 0);
  ui_.Key(VK_NEXT);
  int page = box.GetFirstVisibleLine();
  EXPECT_GT(page, 2);
  ui_.KeyWith(VK_CONTROL, 'A');
  box.GetSel(s, e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(0L, box.GetTextLength() - 30L));
  // The wheel scrolls three lines a notch; the bar's arrows one.
  box.LineScroll(-100);
  ui_.Wheel(ktest::UiDriver::CenterOf(box.m_hWnd), -120);
  EXPECT_EQ(box.GetFirstVisibleLine(), 3);
  CRect r;
  box.GetClientRect(&r);
  ui_.Click(box.m_hWnd, CPoint(r.right - 5, r.bottom - 5));
  EXPECT_EQ(box.GetFirstVisibleLine(), 4);
  ui_.Click(box.m_hWnd, CPoint(r.right - 5, 5));
  ui_.Click(box.m_hWnd, CPoint(r.right - 5, 5));
  EXPECT_EQ(box.GetFirstVisibleLine(), 2);
  // Typing is not taken.
  CString before = Text(box);
  ui_.Type(L"zz");
  EXPECT_EQ(Text(box), before);
}

}  // namespace
