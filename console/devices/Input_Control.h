#pragma once
// The input level strips of the control page (tab 0, window id 1600): the faders of the
// controller's 16 inputs in strip order (sources 1..10, EP, Timer, RM 1..RM 4), eight on a page.
// A change is kept in the strip, in the model's input level table and, at exit, in Device_Cfg,
// and reported to the control page 500 ms after the first move of a burst. Only the
// administrator changes strips 10..15, and the EP strip never goes below level 5.
#include "console/devices/LevelFaders.h"

class CInput_Control : public CLevelFaders {
 public:
  static constexpr int kStrips = 16;
  static constexpr int kPerPage = 8;
  static constexpr int kSources = 10;  // strips 0..9; a linked move moves them all
  static constexpr int kEpStrip = 10;
  static constexpr int kEpFloor = 5;   // the EP input never goes below this level
  static constexpr UINT kFaderIdBase = 5376;
  static constexpr UINT_PTR kLevelTimer = 7900, kAllLevelsTimer = 7901;
  static constexpr int kTextEpFloor = 41;

  CInput_Control();
  ~CInput_Control() override;

  // Reads the kept levels, makes the 16 faders (hidden) and their tool tips. `hWndPage` gets the
  // level notices; while *pLinkFlag is set the ten source strips move together.
  void CreateStrips(HWND hWndPage, const BYTE* pLinkFlag);
  // Captions of strips 0..9 from the source table ("Input n" for a source not in use).
  void LoadSourceNames();
  // Page 0 shows strips 0..7, page 1 strips 8..15; other values change nothing.
  void ShowPage(int page);

  CRect m_rcStrip[kPerPage];
  int m_nInputPage;
  CString m_strCaption[kStrips];

 protected:
  bool MayChange(int strip) const override { return strip < kSources || IsAdmin(); }
  int Floor(int strip) const override { return strip == kEpStrip ? kEpFloor : 0; }
  int BelowFloor(int strip, int position) override;
  std::atomic<int>& ModelEntry(int strip) override;

 private:
  bool m_bRefusing = false;  // the EP floor's message box is up
};
