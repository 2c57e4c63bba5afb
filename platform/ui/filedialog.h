#pragma once
// The open-file dialog (CFileDialog), drawn by this layer: the folder's sub-folders and the
// files that match the chosen filter in name order (".." first, to go up), a file name box, the
// filter list, Open and Cancel. A double click opens a folder or chooses a file; Open takes the
// names in the box: one name, or several in quotes ("a.mp3" "b.mp3") when multiple selection
// is allowed (Ctrl-click and Shift-click in the list fill the box so). A name without an
// extension gets the default one unless it exists as typed; a folder's name opens the folder; a
// file that does not exist is refused with a message box.
//
// The chosen names are written to m_ofn.lpstrFile: one file as its full path; several as the
// folder, then each name, each ended by a zero, the list ended by a second zero. When that does
// not fit in m_ofn.nMaxFile characters the dialog fails (DoModal gives IDCANCEL) and the buffer
// holds nothing chosen. Paths join the folder and the name with '\'. The process's working
// folder is never changed, whatever the flags say. Made with bOpenFileDialog FALSE it takes
// names that do not exist, and asks nothing about replacing a file.
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCTSTR lpstrFilter;  // pairs of zero-ended texts (description, patterns separated by ';'), then a zero
  LPTSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; the filter chosen
  LPTSTR lpstrFile;    // in: the first name shown; out: the names chosen
  DWORD nMaxFile;      // characters lpstrFile holds
  LPTSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCTSTR lpstrInitialDir;  // where the dialog starts; the current folder when empty or missing
  LPCTSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // where the (first) name starts in lpstrFile
  WORD nFileExtension;  // where a single name's extension starts (0: none)
  LPCTSTR lpstrDefExt;
  LPARAM lCustData;
};
using OPENFILENAME = OPENFILENAMEW;

class CFileDialog : public CDialog {
 public:
  // lpszFilter is "Text (*.txt)|*.txt|All (*.*)|*.*||"; lpszFileName the name first shown.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  ~CFileDialog() override;

  // IDOK with the names in m_ofn.lpstrFile, or IDCANCEL.
  INT_PTR DoModal() override;

  // The chosen file's full path (with several files, the folder), its name with and without the
  // extension, and its extension without the dot.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileTitle() const;
  CString GetFileExt() const;
  // The chosen files one by one: pos starts at GetStartPosition and is null after the last.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAME m_ofn;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CFileListWnd;
  struct Entry {
    std::wstring name;
    bool folder = false;
  };
  void Fill();
  void Open(const std::wstring& folder);
  void ListSelectionChanged();
  void Activate(int index);  // a double click or Enter on an entry
  bool Choose(std::vector<std::wstring> names);

  std::wstring m_folder;  // shown folder, as written ('\' or '/')
  std::vector<std::pair<std::wstring, std::wstring>> m_filters;  // description, patterns
  std::vector<Entry> m_entries;
  std::vector<wchar_t> m_filterText;  // lpstrFilter as given to the constructor
  std::wstring m_defExt;
  std::vector<wchar_t> m_fileBuffer;  // the default lpstrFile
  std::unique_ptr<class CFileListWnd> m_list;
  CComboBox m_types;  // the filter list of the template, attached while the dialog is open
  BOOL m_bOpenFileDialog;
};

namespace kui {
// Control ids of the dialog: the folder shown, the list, the file name box, the filter list.
constexpr int kFileDlgFolder = 0x0443;
constexpr int kFileDlgList = 0x0460;
constexpr int kFileDlgName = 0x0480;
constexpr int kFileDlgFilter = 0x0470;
// For tests that drive the dialog: how many entries its list shows, the name of one (folders
// included, ".." first where there is a folder above) and where it is in the list's client
// coordinates.
int FileDialogItemCount(HWND list);
CString FileDialogItemText(HWND list, int index);
CRect FileDialogItemRect(HWND list, int index);
}  // namespace kui
