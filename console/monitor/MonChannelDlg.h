#pragma once
// What the SC and AFD monitor dialogs share on top of the common frame: unit panels with a row
// of named channel cells (a click selects a channel for the name field), a grey cover while a
// unit's test or confirmation runs, and pages of panels switched by the tabs.
#include "console/monitor/MonDlgFrame.h"

class COnlyBmp;

class CMonChannelPanel : public CMonUnitPanel {
 public:
  static constexpr int kMaxChannels = 24;
  // A channel name holds at most 15 characters (16 UTF-16 units with the terminator).
  static constexpr int kChannelNameChars = 15;
  // The built-in grey picture blended over a covered panel.
  static constexpr UINT kCoverBitmap = 370;

  void SetChannelName(int channel, const CString& name);
  // Draws the previously selected channel's cell unselected and forgets the selection.
  void ClearSelection();

  CString m_szChannelName[kMaxChannels];
  BYTE m_nChannelState[kMaxChannels] = {};
  int m_nChannelCount = 0;  // channels shown and selectable
  int m_nSelChannel = -1;
  int m_nPrevSelChannel = -1;
  int m_nPressedButton = -1;
  int m_bTesting = 0;

 protected:
  CMonChannelPanel(int width, int height, UINT selectMessage);

  virtual CRect NameCell(int channel) const = 0;
  virtual COnlyBmp* BoxImage(int image) const = 0;
  // The panel's picture (the cover comes after it).
  virtual void PaintBody(CDC* dc) = 0;
  // A command runs on the unit: the panel is covered and ignores the mouse.
  virtual bool Covered() const { return m_bTesting != 0; }
  // The cover's text picture and where it goes.
  virtual COnlyBmp* CoverText() const = 0;
  virtual CPoint CoverTextAt() const = 0;

  // The unit name at the top left, black on the background.
  void DrawUnitName(CDC* dc);
  // A channel's name centred in its cell, over the cell's box picture when box is 0 or 1.
  void DrawChannelName(CDC* dc, int channel, int box = -1);
  // A press in a channel's name cell other than the selected one selects it: the dialog hears
  // of it and the two cells are drawn at once. False when the point is in no such cell.
  bool SelectAt(CPoint point);

  int m_nWidth, m_nHeight;
  UINT m_nSelectMessage;

  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CMonChannelDlg : public CMonDlgFrame {
 public:
  // Unit u's names in section "<kind> u" of Monitoring_Cfg: "Name" (default "#u") and
  // "Ch_Name1".."Ch_NameN"; the link's channel-name table takes the channel names.
  void LoadNames() override;
  void SaveNames() override;

 protected:
  CMonChannelDlg(UINT idd, int kind, UINT timerId, UINT stateMessage, int units, int tabs, int perPage,
                 int channels);

  // The default of channel c's (0-based) name.
  virtual CString DefaultChannelName(int channel) const = 0;
  // Unit u's entry of channel c in the link's channel-name table and its size in bytes; null
  // without a link.
  virtual BYTE* NameTableEntry(int unit, int channel, int& bytes) = 0;

  virtual CMonChannelPanel* ChannelPanel(int unit) = 0;
  CMonUnitPanel* Panel(int unit) override { return ChannelPanel(unit); }
  int UnitsPerPage() const override { return m_nPerPage; }
  void ApplyName(const CString& text) override;
  void StoreTypedName(const CString& text) override;

  // The channel selection of a panel: the name field shows the channel's name and the panel
  // selected before loses its selection. Units and channels outside the kind's range are ignored.
  void SelectChannel(int unit, int channel);
  // Page A shown again; the other pages' panels paint nothing.
  void ShowFirstPage();
  void CopyToNameTable(int unit);
  // The rectangle of unit i: position i mod perPage of its page, panels `pitch` apart.

  int m_nPerPage;
  int m_nChannels;
};
