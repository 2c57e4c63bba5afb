#pragma once
// The skinned vertical scroll bar and fader: a child window drawn from six bitmap resources (up
// arrow, thumb, down arrow, track, pressed up and pressed down arrows). It keeps a position
// 0..m_nMax, steps by m_nLineStep on the arrows and by m_nPageStep on the track (repeating every
// 200 ms while the button is held), follows a dragged thumb, steps by m_nLineStep for each notch
// of the mouse wheel, and posts every change of position to its parent.
//
// The console and the remote client share the class; they differ in the numbers of the messages
// posted to the parent, which the constructor takes.
#include <initializer_list>

#include "platform/ui/ui.h"

// Posted to the parent: wParam = the new position, lParam = the bar's control id.
constexpr UINT WM_IMGSCROLL_POS = WM_USER + 4;

class CImgScrollBar : public CWnd {
 public:
  // The messages a bar posts: after ScrollBy (arrows, track, SetPos never) and after each step
  // of a thumb drag.
  struct Notices {
    UINT scrollBy;
    UINT dragStep;
  };
  // The console posts WM_IMGSCROLL_POS for both.
  static constexpr Notices kConsoleNotices{WM_IMGSCROLL_POS, WM_IMGSCROLL_POS};
  // The remote client posts WM_USER+6 from ScrollBy and WM_USER+5 after a drag step.
  static constexpr Notices kRemoteNotices{WM_USER + 6, WM_USER + 5};

  explicit CImgScrollBar(Notices notices = kConsoleNotices);
  ~CImgScrollBar() override;

  using CWnd::Create;  // the general form stays callable beside this class's own
  // Builds the bar at (x, y) of the parent, as large as the track image. FALSE when an image
  // resource is missing or the window cannot be made.
  BOOL Create(int x, int y, CWnd* pParent, UINT nID, UINT nUp, UINT nThumb, UINT nDown, UINT nTrack,
              UINT nUpPressed, UINT nDownPressed);

  // Moves to the position without a notice and redraws at once.
  void SetPos(int nPos);
  // Changes the position by delta (clamped to 0..m_nMax) and places the thumb; with bNotify
  // posts the position to the parent. Does not redraw.
  void ScrollBy(int nDelta, BOOL bNotify);
  // Composes the bar and copies it to the target at (0,0).
  void Draw(CDC* pDC);

  // The remote client's setters of the members below (a negative maximum is stored as 0).
  void SetRange(int nMax) { m_nMax = nMax < 0 ? 0 : nMax; }
  void SetSteps(int nLine, int nPage) {
    m_nLineStep = nLine;
    m_nPageStep = nPage;
  }

  BOOL m_bKeepEnabledLook;  // draw a disabled bar like an enabled one
  BOOL m_bWheel;            // the bar of a list: the wheel steps it (a fader takes no wheel); FALSE after construction
  CBitmap m_bmUp, m_bmThumb, m_bmDown, m_bmTrack;
  CBitmap m_bmUpPressed, m_bmDownPressed;
  CDC m_dcImages[6];  // up, thumb, down, track, up pressed, down pressed
  int m_nUpWidth, m_nThumbWidth, m_nDownWidth, m_nTrackWidth;
  int m_nUpHeight, m_nThumbHeight, m_nDownHeight, m_nTrackHeight;
  CBitmap m_bmBack;
  CDC m_dcBack;
  int m_nUpState, m_nThumbState, m_nDownState;  // 0 normal, 1 hover (arrows), 2 pressed / dragged
  CWnd* m_pOldFocus;
  CRect m_rcUp, m_rcDown, m_rcThumb;
  int m_nMax;  // 0: no range
  int m_nPos;
  int m_nThumbTopMin, m_nThumbTopMax;
  CPoint m_ptDrag;
  CPoint m_ptPageClick;
  int m_nLineStep, m_nPageStep;
  BOOL m_bInputEnabled;  // the bar reacts to the mouse; the owner sets it

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  enum { kUp, kThumb, kDown, kTrack, kUpPressed, kDownPressed };
  void RedrawNow();
  void Notify(UINT message);
  CRect WholeTravel() const;
  bool HoldsCapture() const;
  Notices m_notices;
  int m_nSavedImageDC[6];
  int m_nSavedBackDC;
  HWND m_hOldFocus;
};

namespace kskin {
// The wheel over a list that an owner draws itself: the bar of the list whose area (the owner's
// client coordinates) holds the point takes it. TRUE when a bar took it.
struct WheelList {
  CRect area;
  CImgScrollBar* bar;
};
BOOL WheelToList(CWnd* owner, UINT nFlags, short zDelta, CPoint screenPt, std::initializer_list<WheelList> lists);

// Plain built-in pictures for a bar of a program that draws its own: 17 x 17 arrows (grey, darker
// when pressed), a 17 x 40 thumb and a 17 x trackHeight track, each with a grey edge. A picture
// already registered under its number is kept.
void RegisterPlainBarPictures(UINT nUp, UINT nThumb, UINT nDown, UINT nTrack, UINT nUpPressed, UINT nDownPressed,
                              int trackHeight);
}  // namespace kskin
