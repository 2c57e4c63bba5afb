#pragma once
// The tuner preset dialog (template 349, "Tuner Preset Info"), opened from the tuner panel: the
// entries of Tuner_Cfg listed, added, changed and deleted. Every change is written at once (a
// change rewrites its own section, an add or a delete the whole file), so closing saves nothing.
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/ui.h"

// One entry: its number as listed, FM or AM, and the texts (5 and 20 characters; longer values
// of the file are cut to them, the list shows them as read).
struct _tuner_preset {
  int nNumber;
  BYTE bFM;
  wchar_t szFreq[6];
  wchar_t szName[21];
};

class CDlgTunerPreset : public CDialog {
 public:
  enum { IDD = 349 };
  enum {
    IDC_LIST = 1002, IDC_AM = 1024, IDC_FM = 1025, IDC_FREQ = 1026, IDC_NAME = 1027, IDC_NUMBER = 1028,
    IDC_DELETE = 1039, IDC_ADD = 1040, IDC_NUMBER_LABEL = 1041, IDC_FREQ_LABEL = 1042, IDC_NAME_LABEL = 1043,
  };
  static constexpr int kEntries = 99;
  enum Text { kTextFull = 7, kTextNoFreq = 17, kTextNoName = 18, kTextSameFreq = 19, kTextSameName = 20 };
  // The captions of the labels and buttons.
  enum Caption {
    kTextNumberLabel = 132,
    kTextFreqLabel = 133,
    kTextNameLabel = 134,
    kTextAddCaption = 135,
    kTextDeleteCaption = 136,
    kTextModifyCaption = 137,
    kTextCloseCaption = 138
  };

  explicit CDlgTunerPreset(CWnd* pParent = nullptr);
  ~CDlgTunerPreset() override;

  int m_nSelected;
  int m_nCount;
  int m_nBand;  // 0 AM, 1 FM: the band of the next modify or add
  int m_nLast;
  _tuner_preset m_Presets[kEntries];
  CEdit m_editFreq, m_editName, m_editNumber;
  CButton m_radioAM, m_radioFM;
  CListCtrl m_List;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnAM();
  afx_msg void OnFM();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnModify();
  afx_msg void OnClose();
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadList();
  void ShowPreset();
  void ClearFields();
  // The checks of modify and add against every entry but `except`; false after its message.
  bool CheckFields(const CString& freq, const CString& name, int except);
  void SetRow(int row, const _tuner_preset& e);
  // The file anew with these entries, numbered by their places; false (after the failure box)
  // when it could not be written.
  bool SaveAll(std::vector<_tuner_preset>& presets);
};
