#pragma once
// The cassette deck panel of the control page (device slot 2 of tab 3): rewind, stop, fast
// forward and play, each one deck key to the deck and the panel's new state to the remote
// clients, with a turning-tape animation and a state label. The deck does not answer: the panel
// shows what was last pressed, on the panel or by a remote client through the control page.
#include "platform/ui/ui.h"

class CNetwork_Wnd;
class COnlyBmp;

class CManager_Control_Deck : public CWnd {
 public:
  static constexpr UINT kId = 1605;
  static constexpr int kWidth = 319, kHeight = 65;
  static constexpr int kDrawY = 136;  // the panel's place in the page's content
  static constexpr UINT_PTR kTapeTimer = 3004;
  static constexpr UINT kTapeMs = 1000;
  enum Button { kRewind = 0, kStop = 1, kForward = 2, kPlay = 3, kButtons = 4 };
  enum State { kStopped = 0, kPlaying = 1, kFastForward = 2, kRewinding = 3 };

  CManager_Control_Deck();
  ~CManager_Control_Deck() override;

  void InitLayout();
  void Draw(CDC* pDC);
  void DoCommand(int button);

  int m_nPort;
  int m_nTape;  // frame 0..9; -1 the still picture
  int m_nState;
  int m_nPressed;
  BYTE m_bForward;
  CNetwork_Wnd* m_pNetwork;
  COnlyBmp* m_pChannelBmp;  // handed over, not drawn
  COnlyBmp* m_pTapeBmp;
  COnlyBmp* m_pPlayBmp;
  COnlyBmp* m_pControlBmp;
  COnlyBmp* m_pLcdBmp;
  BYTE m_bShown;
  CRect m_rcButton[kButtons];
  CRect m_rcTape, m_rcLabel;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void PaintButton(CDC* dc, int b, bool pressed);
  void PaintTape(CDC* dc);
  void RedrawButton(int b, bool pressed);
  void RedrawTape();
};
