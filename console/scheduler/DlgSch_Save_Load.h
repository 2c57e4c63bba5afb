#pragma once
// The named schedule sets: the week kept under a name as copies of its nine files in the folder
// INI\SAVE\<name>, listed, added, renamed, deleted, filled from the live files (save) and copied
// back over them (load). A set's name becomes a folder name: only plain names are taken (no
// separators, no "..", no leading dot, at most 15 characters), and only such folders are listed.
// A save and a load copy exactly the nine files, all or none, also against a kill (the save
// journal), and a load then has the owner reload the week from the files, whatever its outcome.
#include <memory>
#include <vector>

#include "console/config/ScheduleSets.h"
#include "platform/base/CArray.h"
#include "platform/ui/listview.h"
#include "platform/ui/ui.h"

// One listed set.
struct str_DB_SCHE {
  CString name;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  wchar_t text[30] = {};  // "%04d-%02d-%02d  %02d:%02d:%02d"
};

// The nine files of a set, in the order of every check and copy.
using kmodel::kScheduleSetFiles;

// Why a typed set name is refused; kPlain when it is taken.
enum class SetNameFault { kPlain, kEmpty, kTooLong, kNotPlain };
SetNameFault CheckSetName(const CString& name);

class CDlgSch_Save_Load : public CDialog {
 public:
  enum { IDD = 380 };
  static constexpr UINT kListId = 1052, kNameId = 1051, kAddId = 1055, kDeleteId = 1048, kModifyId = 1049,
                        kSaveId = 1053, kLoadId = 1054;
  static constexpr int kMaxName = 15;

  explicit CDlgSch_Save_Load(CWnd* pParent = nullptr);
  ~CDlgSch_Save_Load() override;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void BuildSetList();
  void RefreshList();
  // "%s\INI\SAVE\%s"; with an empty name the folder INI\SAVE itself.
  static CString SetFolder(const CString& name);
  bool CreateSetFolder(const CString& name);

  CListCtrl m_List;
  CEdit m_Name;
  std::vector<std::unique_ptr<str_DB_SCHE>> m_Sets;
  int m_nSelected;
  HWND m_hOwner;  // told with WM_SCHEDULE_LIST_RELOAD after a load
  std::vector<CString> m_NotRestored;  // after a failed save: the set's files not put back

 protected:
  CString TypedName();
  // A refused name's message (language texts or the built-in one); false when refused.
  bool AcceptName(const CString& name, bool adding);
  bool IsListed(const CString& name) const;
  bool CopyIntoSet(const CString& name);
  void Inform(const CString& line1, const CString& line2 = CString());
  bool Ask(const CString& line1, const CString& line2, bool altOk);
  static void Stamp(str_DB_SCHE& set, const SYSTEMTIME& t);

  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnModify();
  afx_msg void OnSave();
  afx_msg void OnLoad();
  DECLARE_MESSAGE_MAP()
};
