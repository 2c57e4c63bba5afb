#pragma once
// The device inputs sub-page: the 10 device sources of Device_Cfg (in use, type, port, name and
// an order number for each output channel) and the monitored units of Monitoring_Cfg (in use,
// count, and the channel count of each SC unit, set in CDlg_Setting_SC).
#include <memory>

#include "console/config/ModelRecords.h"
#include "console/config/ZoneCarryOver.h"
#include "console/shell/BmpButton.h"
#include "platform/profile/profile.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"

class CSettings_Device_Input_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 2304;
  static constexpr int kSources = MAX_DEVICE_SOURCE, kRows = MAX_OUTPUT, kKinds = MONITOR_KINDS;
  static constexpr int kWidth = 1280, kHeight = 436;
  static constexpr int kScButton = 102;

  CSettings_Device_Input_Wnd();
  ~CSettings_Device_Input_Wnd() override;

  void CreateControls();
  // The controls from the model; unsaved edits are dropped.
  void LoadControls();
  // The controls differ from what is stored (sources, monitored units, SC channel counts).
  bool Differs();
  // Differs, while the unsaved-changes question is on.
  bool IsChanged();
  // An inputs save in three steps, so that it goes with the outputs' files in one save:
  // PrepareSave builds Device_Cfg's sources and the monitoring from the controls; AddWrites adds
  // Device_Cfg and Monitoring_Cfg to the files to write; ApplySave, once all were written, brings
  // the model and the screens to them.
  struct PendingSave {
    _source_info sources[kSources] = {};
    std::shared_ptr<kprofile::ProfileRewrite> device;
    _monitoring_info monitoring = {};
    int counts[kKinds] = {};
  };
  void PrepareSave(PendingSave& save);
  void AddWrites(PendingSave& save, kmodel::FileWrites& writes);
  void ApplySave(PendingSave& save);
  void EnableSourceControls(int source);
  void EnableOrderRow(int row, bool on);

  CComboBox* m_pType[kSources];
  CEdit* m_pName[kSources];
  CComboBox* m_pPort[kSources];
  CComboBox* m_pCount[kKinds];
  CEdit* m_pAllOrders[kSources];
  CEdit* m_pOrder[kRows][kSources];
  CBmpButton* m_pScButton;
  int m_bCreated;
  int m_nPressed;  // -1 none, 0..9 an all-orders button, kScButton the SC settings button
  int m_nScChannels[MAX_SC];
  CFont m_Font;
  CRect m_rcUse[kSources], m_rcAllButton[kSources], m_rcMonitorUse[kKinds], m_rcScButton;
  BYTE m_bUse[kSources];
  BYTE m_bRowOn[kRows];
  BYTE m_bMonitorUse[kKinds];
  int m_nMonitorCount[kKinds];
  _source_info m_Sources[kSources];

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  static int Number(CWnd* edit);
};

// The channel counts (24 or 16) of the 12 SC units; only the first m_nScInUse can change.
class CDlg_Setting_SC : public CDialog {
 public:
  enum { IDD = 385 };
  CDlg_Setting_SC();
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_nScInUse;
  int m_nChannels[MAX_SC];
};
