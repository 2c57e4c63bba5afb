#pragma once
// The panels of the unit monitor popups, one per monitored unit: a PD or PB unit (name, LED, two
// readings, power button), a speaker line checker (24 channels with their line states, test and
// confirm buttons) and an amplifier fail detector (9 channels, test button). A panel holds what
// its popup last gave it, draws itself from skin pictures and tells its popup of clicks; it never
// reads the mirror and never sends to the console.
#include "common/skin/OnlyBmp.h"
#include "platform/ui/ui.h"

// What every unit panel keeps.
class CUnitPanel : public CWnd {
 public:
  // Stores the control id first, then makes the window.
  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;

  int m_nID = 0;
  int m_nLed = 0;  // 0 no status, 1 status received
  int m_bInUse = 0;
  COnlyBmp* m_pBackground = nullptr;
  COnlyBmp* m_pLed[2] = {};

 protected:
  // The panel's picture, drawn into a memory bitmap of its size, copied to the window; then what
  // lies over it (the veil of a unit under test).
  virtual void Paint(CDC* dc) = 0;
  virtual void PaintOver(CDC*) {}
  // A panel of a page not shown draws nothing.
  virtual bool Drawn() const { return true; }
  // A picture drawn on the window at once.
  void DrawNow(COnlyBmp* picture, CPoint at);
  // Text in the face "Arial Bold" of the point size, transparent, in the colour.
  void DrawLabel(CDC* dc, const CString& text, CRect r, int points, COLORREF colour, UINT format);
  afx_msg void OnPaint();
  // The picture covers the whole panel: nothing is erased under it (a panel of a page not shown
  // would erase the panel shown over it).
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

class CWndForPDPB : public CUnitPanel {
 public:
  static constexpr int kWidth = 226, kHeight = 120;
  static const CRect kPowerRect;

  // "- - -" for 0; else "%.f" (PD) or "%.1f" (PB) for the first, "%.1f" or "%.2f" for the second.
  void SetValue1(double v);
  void SetValue2(double v);

  int m_nKind = 0;  // 0 PD, 1 PB
  double m_dValue1 = 0, m_dValue2 = 0;
  CString m_strValue1, m_strValue2;
  CString m_strName;
  BYTE m_nPower = 0;  // 0 off, 1 held, 2 on, 4 no power button (PB)
  int m_nPressed = 0;
  int m_bNoData = 1;
  COnlyBmp* m_pPower[3] = {};

 protected:
  void Paint(CDC* dc) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// What the SC and AFD panels share: named channels, one of which may be selected, and the veil
// laid over a unit while the console runs a test or confirmation on it.
class CChannelPanel : public CUnitPanel {
 public:
  // The veil: a built-in grey picture stretched to twice its size, blended with alpha 170.
  static constexpr UINT kVeilBitmap = 327;
  static constexpr BYTE kVeilAlpha = 170;

  ~CChannelPanel() override;

  // Draws the channel selected before as not selected and forgets the selection.
  void ClearSelection();
  // Channel c's name (cut to the buffer).
  void SetChannelName(int c, const CString& name);
  CString ChannelName(int c) const;

  CString m_strTitle;
  wchar_t* m_pszChannel[24] = {};
  BYTE m_State[24] = {};
  int m_bShown = 0;
  int m_bTest = 0;
  int m_nPressed = -1;
  int m_nSelChannel = -1, m_nPrevChannel = -1;
  COnlyBmp* m_pState[5] = {};
  COnlyBmp* m_pBox[2] = {};
  COnlyBmp* m_pText[2] = {};

 protected:
  CChannelPanel(int width, int height, int channels, int nameChars, UINT selectMessage, CPoint ledAt);
  virtual CRect NameRect(int c) const = 0;
  virtual CRect StateRect(int c) const = 0;
  // Channels drawn and clickable.
  virtual int Channels() const { return m_nChannels; }
  virtual bool Veiled() const { return m_bTest != 0; }
  bool Drawn() const override { return m_bShown != 0; }
  virtual void DrawButtons(CDC* dc) = 0;
  void Paint(CDC* dc) override;
  void PaintOver(CDC* dc) override;
  void DrawChannelName(CDC* dc, int c, int box);
  // A press in a channel's name: selects it. False when the point is in no name.
  bool SelectAt(CPoint point);
  // The overlay text over the veil and where it goes.
  virtual COnlyBmp* VeilText() const = 0;
  virtual CPoint VeilTextAt() const = 0;

  int m_nWidth, m_nHeight, m_nChannels, m_nNameChars;
  UINT m_nSelectMessage;
  CPoint m_ptLed;
};

class CWndForSC : public CChannelPanel {
 public:
  static constexpr int kWidth = 1170, kHeight = 130;
  static const CRect kConfirmRect, kTestRect;
  CWndForSC();

  int m_nChannelCount = 24;
  int m_bConfirm = 0;
  COnlyBmp* m_pTestButton[2] = {};
  COnlyBmp* m_pConfirmButton[2] = {};

 protected:
  CRect NameRect(int c) const override;
  CRect StateRect(int c) const override;
  int Channels() const override { return m_nChannelCount < 24 ? (m_nChannelCount < 0 ? 0 : m_nChannelCount) : 24; }
  bool Veiled() const override { return m_bTest || m_bConfirm; }
  void DrawButtons(CDC* dc) override;
  COnlyBmp* VeilText() const override { return m_pText[m_bConfirm ? 1 : 0]; }
  CPoint VeilTextAt() const override { return CPoint(500, 60); }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CWndForAFD : public CChannelPanel {
 public:
  static constexpr int kWidth = 1170, kHeight = 104;
  static constexpr int kChannels = 9;
  static constexpr int kNameChars = 9;
  static const CRect kTestRect;
  CWndForAFD();

  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;

  COnlyBmp* m_pTestButton[2] = {};

 protected:
  CRect NameRect(int c) const override;
  CRect StateRect(int c) const override;
  void DrawButtons(CDC* dc) override;
  COnlyBmp* VeilText() const override { return m_pText[0]; }
  CPoint VeilTextAt() const override { return CPoint(500, 30); }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
