#pragma once
// The level strips of the control page: the console's 16 input levels (eight faders a page), its
// 8 output levels, each fader with a tool tip of its level in dB, and the 7 EQ bands of one output
// at a time. A fader the user moves becomes a notice to the control page, which sends the value to
// the console; the console's values move the faders without a notice back. The strips paint
// nothing themselves: the control page paints what lies under the faders.
#include <memory>

#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

// A fader of the client: its notices are the client's scroll messages.
class CClientFader : public CImgScrollBar {
 public:
  CClientFader() : CImgScrollBar(kRemoteNotices) {}
};

namespace kclient {
// The faders' built-in pictures.
constexpr UINT kFaderThumb = 314, kInputArrow = 315, kLevelTrack = 316, kOutputArrow = 317, kEqArrow = 318,
               kEqTrack = 319;
void RegisterFaderPictures();
}  // namespace kclient

// What the input and output strips share: levels 0 (mute) .. 50 (0 dB), a fader at position p
// standing for the level 50 - p. A step of an arrow or the track sends at once; a drag sends the
// level reached at most once a second.
class CLevelStrip : public CWnd {
 public:
  static constexpr int kMaxLevel = 50;
  static constexpr int kMaxFaders = 16;
  static constexpr UINT kSendDelayMs = 1000;

  ~CLevelStrip() override;

  // The faders (hidden) and their tool tips.
  void CreateControls();
  void EnableFaders(BOOL bEnable);
  // The console's level of a fader (index 255: every fader that a console-wide change moves).
  void SetLevel(int index, int level);
  // Every tool tip shows its fader's level.
  void UpdateTips();
  // A level stored and its fader moved, without a notice.
  void PutLevel(int index, int level);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CClientFader m_Fader[kMaxFaders];
  int m_nLevel[kMaxFaders];
  int m_nLastIndex;
  UINT_PTR m_nTimer;
  std::unique_ptr<CToolTipCtrl> m_pTip[kMaxFaders];

 protected:
  struct Setup {
    int count;
    int wideCount;  // faders that index 255 moves
    UINT idBase;
    UINT arrow;
    UINT_PTR timer;
    UINT sendMessage;
  };
  explicit CLevelStrip(const Setup& setup);
  // Where fader i stands.
  virtual CPoint FaderPlace(int i) const = 0;
  // A position the user moved fader i to, as the strip takes it.
  virtual int TakePosition(int /*i*/, int position) { return position; }
  // Every fader disabled for the roles that may not change levels (from lowestRefused on), and
  // enabled again for the others unless the console is locked: the screen outlives the session,
  // and a user who may move the faders must not find them held by the session before.
  void ApplyRole(int lowestRefused);

  afx_msg LRESULT OnFaderPosition(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFaderTrack(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  const Setup m_setup;

 private:
  // The fader of the control id moved to a position; -1 when the level stays.
  int Moved(WPARAM position, LPARAM id);
};

class CInput_Control : public CLevelStrip {
 public:
  static constexpr int kInputs = 16;
  static constexpr int kPerPage = 8;
  static constexpr int kSources = 10;
  static constexpr int kEpInput = 10;
  static constexpr UINT kFaderIdBase = 5376;
  static constexpr UINT_PTR kTimerId = 7900;

  CInput_Control();
  ~CInput_Control() override;

  // The eight faders of the page shown, or none.
  void ShowFaders(BOOL bShow);
  void ShowPage(int page);
  // The captions and levels of the mirror.
  void LoadLevels();

  CRect m_rcFader[kPerPage];
  int m_nPage;
  CString m_strCaption[kInputs];

 protected:
  CPoint FaderPlace(int i) const override { return m_rcFader[i % kPerPage].TopLeft(); }
  int TakePosition(int i, int position) override;
};

class COutput_Control : public CLevelStrip {
 public:
  static constexpr int kOutputs = 8;
  static constexpr UINT kFaderIdBase = 5632;
  static constexpr UINT_PTR kTimerId = 7902;

  COutput_Control();
  ~COutput_Control() override;

  void ShowFaders(BOOL bShow);
  void LoadLevels();

  CRect m_rcFader[kOutputs];

 protected:
  CPoint FaderPlace(int i) const override { return m_rcFader[i].TopLeft(); }
};

class CManager_Control_Wnd;

class COutputEQ_Control : public CWnd {
 public:
  static constexpr int kOutputs = 8;
  static constexpr int kBands = 7;
  static constexpr int kMaxValue = 24;
  static constexpr UINT kFaderIdBase = 5888;
  static constexpr int kTabWidth = 38, kTabHeight = 17;
  // Where the page draws the tabs in the strip, and where a click is tested (a pixel lower).
  static constexpr CPoint kTabOffset{14, 10}, kTabClickOffset{14, 11};

  COutputEQ_Control();
  ~COutputEQ_Control() override;

  // The band faders (hidden) at the values of output 0; the values of every output from the mirror.
  void CreateControls();
  void ShowFaders(BOOL bShow);
  void EnableFaders(BOOL bEnable);
  void SetBand(int output, int band, int value);
  void ShowOutput(int output);
  // The output's tab from "EQ_output.bmp", normal or selected, at its rectangle moved by (x, y).
  void DrawOutputTab(CDC* pDC, int output, BOOL selected, int x, int y);

  CClientFader m_Fader[kBands];
  int m_nEQ[kOutputs][kBands];
  int m_nOutput;
  CRect m_rcTab[kOutputs];

 protected:
  afx_msg LRESULT OnFaderPosition(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
