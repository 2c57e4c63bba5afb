#pragma once
// The device outputs sub-page: the zone layout over the 160 output slots of the Lumo units (each
// slot empty or fed by one of the 8 output channels) and the Brak assignment of the channels,
// kept in Zone_Cfg. Zones are numbered anew, in slot order, on every save.
#include <memory>

#include "console/config/ModelRecords.h"
#include "console/config/ZoneCarryOver.h"
#include "console/shell/MyTracker.h"
#include "platform/profile/profile.h"
#include "platform/ui/combobox.h"
#include "platform/ui/ui.h"

class CSettings_Device_Output_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 2305;
  static constexpr int kUnits = MAX_LUMO, kOutputs = MAX_LUMO_OUTPUT, kChannels = MAX_OUTPUT;
  static constexpr int kWidth = 1280, kHeight = 436;

  CSettings_Device_Output_Wnd();
  ~CSettings_Device_Output_Wnd() override;

  void CreateControls();
  void InitRects();
  // The layout and the Brak assignment from Zone_Cfg; unsaved edits are dropped.
  void LoadLayout();
  // The layout, switches, Brak checks or the Brak channel of a Brak-served output differ from
  // Zone_Cfg.
  bool Differs();
  // Differs, while the unsaved-changes question is on.
  bool IsChanged();
  // An outputs save in three steps, so that it goes with the inputs' files in one save:
  // PrepareSave builds Zone_Cfg anew and carries every list that names zones by number to the new
  // numbers (false when the layout is refused: the operator was told); AddWrites adds the files
  // to write; ApplySave, once all were written, brings the model and the screens to them.
  struct PendingSave {
    _zone_info zones[MAX_ZONE];
    int total = 0;
    int brakIndex[kChannels] = {};
    std::shared_ptr<kprofile::ProfileRewrite> file;
    std::unique_ptr<kmodel::ZoneCarryOver> carried;
  };
  bool PrepareSave(PendingSave& save);
  void AddWrites(PendingSave& save, kmodel::FileWrites& writes);
  void ApplySave(PendingSave& save);
  void ClearAllSlots();

  // What Zone_Cfg holds, as the page keeps it.
  struct Layout {
    BYTE bOn[kChannels] = {};
    BYTE bBrak[kChannels] = {};
    int nBrakIndex[kChannels] = {};
    int nSlot[kOutputs][kUnits] = {};  // 0 empty, 1..8 the channel + 1
  };
  static void ReadLayout(Layout& layout, int& total);

  _zone_info m_Zones[MAX_ZONE];
  BYTE m_bCreated;
  CFont m_Font;
  BYTE m_bChannelOn[kChannels];
  BYTE m_bBrak[kChannels];
  int m_nBrakIndex[kChannels];
  int m_nSlot[kOutputs][kUnits];
  int m_nPreview[kOutputs][kUnits];
  CRect m_rcSlot[kOutputs][kUnits];
  CRect m_rcChannel[kChannels], m_rcSwitch[kChannels], m_rcBrakCheck[kChannels], m_rcBrakList[kChannels];
  CRect m_rcUnit[kUnits], m_rcOutput[kOutputs], m_rcClearAll;
  int m_nSelected;
  std::unique_ptr<CMyTracker> m_pTracker;
  CComboBox* m_pBrakList[kChannels];
  int m_nClearPressed;
  int m_nZoneTotal;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnTrackerChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC* dc);
  void DrawSlot(CDC* dc, int output, int unit, int value);
  void DrawChannels(CDC* dc);
  void Redraw();
  void SetChannelOn(int k, bool on);
  void SetBrak(int k, bool on);
  // The channel whose slot stops the save (Brak-served or switched off); 0 none.
  bool RefuseLayout();
};
