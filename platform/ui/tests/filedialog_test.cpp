// The open-file dialog: the folder listing by filter, choosing with the mouse and the keys,
// typed names, folders and missing files, the multiple-selection buffer and its limit, and the
// working folder left alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <tuple>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/ui.h"  // the whole layer: its headers go together

namespace {

// Tests here run a real modal CFileDialog on a small temporary folder. A handler given to
// ui_.OnModal before DoModal clicks and types in the dialog while DoModal is still running; what
// it reads from the controls is copied to locals, and the checks after DoModal read the outcome
// from the dialog object and its m_ofn. The fixture provides the folder, the owner window, the
// manual clock and helpers that find list entries by their text. It also compares the working
// folder before and after each test.
constexpr const wchar_t* kFilter = L"MP3 File(*.MP3)|*.MP3|WAV File(*.WAV)|*.WAV|";

class UiFileDialog : public ::testing::Test {
 protected:
  // The clock goes in before the owner window is created and, in TearDown, comes out after it is
  // destroyed.
  void SetUp() override {
    ksys::SetClock(&clock_);
    // The names differ in case to show that a filter ignores it, notes.txt fits neither filter,
    // and sub/d.mp3 is what makes the folder sub exist.
    for (const char* f : {"a.mp3", "B.MP3", "c.wav", "notes.txt", ".hidden.mp3", "sub/d.mp3"})
      ktest::WriteFile(dir_ / "Scheduler Source" / f, "x");
    // The programs build the folder from the program folder with a backslash.
    folder_ = kbase::Utf8ToWide(dir_.str()) + L"\\Scheduler Source";
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, 0));
    // TearDown compares against this, so a test that changes the folder itself must change it back
    // before it ends.
    cwd_ = Cwd();
  }
  void TearDown() override {
    EXPECT_EQ(Cwd(), cwd_);  // the working folder is never changed
    owner_.DestroyWindow();
    ksys::SetClock(nullptr);
  }
  static std::wstring Cwd() {
    wchar_t buf[4096];
    return GetCurrentDirectoryW(4096, buf) ? std::wstring(buf) : std::wstring();
  }
  // Keeps the order of the list, so comparing the result checks sorting as well as contents.
  static std::vector<CString> Entries(HWND dlg) {
    HWND list = ::GetDlgItem(dlg, kui::kFileDlgList);
    std::vector<CString> v;
    for (int i = 0; i < kui::FileDialogItemCount(list); ++i) v.push_back(kui::FileDialogItemText(list, i));
    return v;
  }
  // Takes the first entry whose text matches exactly, case included, and clicks the middle of its
  // rectangle. A missing entry is a non-fatal failure: nothing is clicked and the caller carries
  // on.
  void ClickEntry(HWND dlg, const CString& name, bool dbl = false) {
    HWND list = ::GetDlgItem(dlg, kui::kFileDlgList);
    for (int i = 0; i < kui::FileDialogItemCount(list); ++i) {
      if (kui::FileDialogItemText(list, i) != name) continue;
      CPoint p = kui::FileDialogItemRect(list, i).CenterPoint();
      if (dbl)
        ui_.DoubleClick(list, p);
      else
        ui_.Click(list, p);
      return;
    }
    ADD_FAILURE() << "no entry " << kbase::WideToUtf8(name.GetString());
  }
  static CString NameBox(HWND dlg) {
    wchar_t buf[512];
    ::GetDlgItemText(dlg, kui::kFileDlgName, buf, 512);
    return buf;
  }
  // Selects the whole box first, so the typed text replaces a name left there by an earlier click.
  void TypeName(HWND dlg, const CString& text) {
    ::SetFocus(::GetDlgItem(dlg, kui::kFileDlgName));
    ::SendMessage(::GetDlgItem(dlg, kui::kFileDlgName), EM_SETSEL, 0, -1);
    ui_.Type(text);
  }
  CString Path(const wchar_t* name) { return CString((folder_ + L"\\" + name).c_str()); }

  // Declared before ui_, which is handed its address, because members are built in this order. The
  // third value is the day of the week; the day of the month follows it.
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  ktest::TempDir dir_;
  std::wstring folder_;
  std::wstring cwd_;
  CWnd owner_;
};

TEST_F(UiFileDialog, ListsTheFolderByFilterAndChoosesAFileWithTheMouse) {
  CFileDialog dlg(TRUE, L"MP3", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, &owner_);
  // m_ofn holds only the pointer, so the string must live until DoModal returns; folder_ belongs
  // to the fixture and does.
  dlg.m_ofn.lpstrInitialDir = folder_.c_str();
  std::vector<CString> mp3, wav;
  ui_.OnModal([&](const kui::ModalInfo& info) {
    HWND h = info.hwnd;
    EXPECT_EQ(info.title, L"Open");
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, kui::kFileDlgName));
    mp3 = Entries(h);
    // The other filter, chosen with the keys in its list.
    ::SetFocus(::GetDlgItem(h, kui::kFileDlgFilter));
    ui_.Key(VK_DOWN);
    wav = Entries(h);
    // Back to the first filter: B.MP3 is not listed under the second, and nFilterIndex is expected
    // to be 1 below.
    ui_.Key(VK_UP);
    ClickEntry(h, L"B.MP3");
    EXPECT_EQ(NameBox(h), L"B.MP3");
    ui_.Click(::GetDlgItem(h, IDOK));
    // The dialog is ended by the click already sent, not by the handler's return value.
    return ktest::UiDriver::kLetRun;
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Folders first, then the files of the filter, each in name order; hidden names left out.
  EXPECT_EQ(mp3, (std::vector<CString>{L"..", L"sub", L"a.mp3", L"B.MP3"}));
  EXPECT_EQ(wav, (std::vector<CString>{L"..", L"sub", L"c.wav"}));
  EXPECT_EQ(dlg.GetPathName(), Path(L"B.MP3"));
  EXPECT_EQ(dlg.GetFileName(), L"B.MP3");
  EXPECT_EQ(dlg.GetFileTitle(), L"B");
  EXPECT_EQ(dlg.GetFileExt(), L"MP3");
  // Filters count from 1: the MP3 pair is 1, the WAV pair 2.
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
  // Both offsets are character positions in lpstrFile. For B.MP3 the extension starts two after
  // the name, past the B and the dot.
  EXPECT_EQ(CString(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileOffset), L"B.MP3");
  EXPECT_EQ(CString(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileExtension), L"MP3");
}

TEST_F(UiFileDialog, OpenedAgainStartsOnTheFilterLastChosen) {
  CFileDialog dlg(TRUE, L"MP3", nullptr, OFN_HIDEREADONLY, kFilter, &owner_);
  dlg.m_ofn.lpstrInitialDir = folder_.c_str();
  std::vector<CString> first, second;
  ui_.OnModal([&](const kui::ModalInfo& info) {
    ::SetFocus(::GetDlgItem(info.hwnd, kui::kFileDlgFilter));
    ui_.Key(VK_DOWN);
    first = Entries(info.hwnd);
    ClickEntry(info.hwnd, L"c.wav");
    ui_.Click(::GetDlgItem(info.hwnd, IDOK));
    return ktest::UiDriver::kLetRun;
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
  // The same dialog object runs again, with nFilterIndex still 2. This handler leaves the filter
  // alone, so the list it reads shows the starting one.
  ui_.OnModal([&](const kui::ModalInfo& info) {
    second = Entries(info.hwnd);
    ui_.Click(::GetDlgItem(info.hwnd, IDCANCEL));
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(first, (std::vector<CString>{L"..", L"sub", L"c.wav"}));
  EXPECT_EQ(second, first);
}

TEST_F(UiFileDialog, TypedNamesFoldersAndMissingFiles) {
  struct Case {
    const char* what;
    // Runs inside the modal handler, while the dialog is open.
    std::function<void(HWND)> drive;
    INT_PTR result;
    std::wstring path;  // relative to the folder
    bool refused;       // a "File not found" box was shown
  };
  std::vector<Case> cases = {
      {"a name without extension takes the default one",
       [&](HWND h) {
         // The default extension is added as the constructor got it, so the result is a.MP3
         // although the file was written as a.mp3.
         TypeName(h, L"a");
         ui_.Key(VK_RETURN);
       },
       IDOK, L"a.MP3", false},
      {"a folder's name opens it; .. goes back up",
       [&](HWND h) {
         TypeName(h, L"sub");
         ui_.Key(VK_RETURN);
         EXPECT_EQ(Entries(h), (std::vector<CString>{L"..", L"d.mp3"}));
         ClickEntry(h, L"..", true);
         // Back in the start folder: "..", sub, a.mp3 and B.MP3.
         EXPECT_EQ(Entries(h).size(), 4u);
         ClickEntry(h, L"sub", true);
         ClickEntry(h, L"d.mp3", true);  // a double click on a file chooses it
       },
       IDOK, L"sub\\d.mp3", false},
      {"a missing file is refused and the dialog stays",
       [&](HWND h) {
         TypeName(h, L"missing.mp3");
         ui_.Click(::GetDlgItem(h, IDOK));
         EXPECT_TRUE(::IsWindowVisible(h));
         ui_.Click(::GetDlgItem(h, IDCANCEL));
       },
       IDCANCEL, L"", true},
      {"the keys move in the list; Enter on a folder opens it",
       [&](HWND h) {
         // The click also gives the list the focus, so the keys that follow move its selection
         // instead of acting on the name box.
         ClickEntry(h, L"..");
         ui_.Key(VK_DOWN);  // sub
         ui_.Key(VK_RETURN);
         EXPECT_EQ(Entries(h).size(), 2u);
         ui_.Key(VK_END);
         EXPECT_EQ(NameBox(h), L"d.mp3");
         ui_.Key(VK_RETURN);
       },
       IDOK, L"sub\\d.mp3", false},
      {"Escape cancels", [&](HWND) { ui_.Key(VK_ESCAPE); }, IDCANCEL, L"", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFileDialog dlg(TRUE, L"MP3", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, &owner_);
    dlg.m_ofn.lpstrInitialDir = folder_.c_str();
    // Leaves only this case's windows in Shown(), so a box from an earlier case is not counted.
    ui_.ClearShown();
    ui_.OnModal([&](const kui::ModalInfo& info) {
      // The "File not found" box is modal too and comes to this same handler. It is answered here,
      // so that drive does not start again on the box's window.
      if (info.messageBox) return IDOK;
      c.drive(info.hwnd);
      return ktest::UiDriver::kLetRun;
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    if (c.result == IDOK) {
      EXPECT_EQ(dlg.GetPathName(), Path(c.path.c_str()));
    }
    bool refused = false;
    for (auto& shown : ui_.Shown()) refused = refused || (shown.messageBox && shown.text.Find(L"File not found.") >= 0);
    EXPECT_EQ(refused, c.refused);
  }
}

TEST_F(UiFileDialog, SeveralFilesFillTheBufferOrFailWhenItIsTooSmall) {
  std::vector<wchar_t> buffer(26101, L'\0');
  // Runs one dialog on the shared buffer and copies out everything the checks need, because the
  // next run writes to the same buffer.
  auto run = [&](DWORD maxFile, bool range) {
    CFileDialog dlg(TRUE, L"MP3", nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR, L"All (*.*)|*.*||",
                    &owner_);
    dlg.m_ofn.lpstrInitialDir = folder_.c_str();
    dlg.m_ofn.lpstrFile = buffer.data();
    dlg.m_ofn.nMaxFile = maxFile;
    CString box;
    ui_.OnModal([&](const kui::ModalInfo& info) {
      ClickEntry(info.hwnd, L"a.mp3");
      // Control adds the second file alone; Shift takes the range, which brings in B.MP3 between
      // the two. The key is let go before Enter, which then arrives unmodified.
      ui_.KeyDown(range ? VK_SHIFT : VK_CONTROL);
      ClickEntry(info.hwnd, L"c.wav");
      ui_.KeyUp(range ? VK_SHIFT : VK_CONTROL);
      box = NameBox(info.hwnd);
      ui_.Key(VK_RETURN);
      return ktest::UiDriver::kLetRun;
    });
    INT_PTR r = dlg.DoModal();
    std::vector<CString> paths;
    // GetNextPathName moves pos on and makes it null after the last path. With nothing chosen pos
    // starts null and the list stays empty.
    for (POSITION pos = dlg.GetStartPosition(); pos;) paths.push_back(dlg.GetNextPathName(pos));
    return std::make_tuple(r, box, paths, dlg.GetPathName());
  };
  auto [r, box, paths, first] = run(26101, false);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(box, L"\"a.mp3\" \"c.wav\"");
  // The folder, each name, each ended by a zero, and a zero at the end.
  std::wstring want = folder_ + L'\0' + L"a.mp3" + L'\0' + L"c.wav" + L'\0' + L'\0';
  // Built with an explicit length, since the zeros inside would otherwise end the string at the
  // folder.
  EXPECT_EQ(std::wstring(buffer.data(), want.size()), want);
  EXPECT_EQ(paths, (std::vector<CString>{Path(L"a.mp3"), Path(L"c.wav")}));
  // With several files GetPathName stops at the first zero and so gives only the folder.
  EXPECT_EQ(first, CString(folder_.c_str()));

  std::tie(r, box, paths, first) = run(26101, true);
  EXPECT_EQ(box, L"\"a.mp3\" \"B.MP3\" \"c.wav\"");
  EXPECT_EQ(paths.size(), 3u);

  // A buffer too small for the names: the dialog fails and nothing is chosen.
  std::tie(r, box, paths, first) = run(static_cast<DWORD>(want.size() - 1), false);
  // For a folder of n characters the full result takes n + 14: two names of 5, three zeros after
  // the parts and one at the end. The limit passed was n + 13, one short.
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(paths.empty());

  // One file in a multiple-selection buffer: its full path, once.
  CFileDialog one(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, &owner_);
  one.m_ofn.lpstrInitialDir = folder_.c_str();
  one.m_ofn.lpstrFile = buffer.data();
  one.m_ofn.nMaxFile = 26101;
  ui_.OnModal([&](const kui::ModalInfo& info) {
    // No filter was given to this dialog, so notes.txt is in the list.
    ClickEntry(info.hwnd, L"notes.txt", true);
    return ktest::UiDriver::kLetRun;
  });
  ASSERT_EQ(one.DoModal(), IDOK);
  POSITION pos = one.GetStartPosition();
  EXPECT_EQ(one.GetNextPathName(pos), Path(L"notes.txt"));
  EXPECT_EQ(pos, nullptr);
}

TEST_F(UiFileDialog, StartsInTheCurrentFolderWhenTheStartFolderIsMissing) {
  ktest::TempDir other;
  ktest::WriteFile(other / "here.mp3", "x");
  // Moves the whole process, after SetUp has stored the original folder; the last line of the test
  // moves it back for TearDown's check.
  ASSERT_EQ(::chdir(other.str().c_str()), 0);
  CFileDialog dlg(TRUE, nullptr, L"here.mp3", OFN_HIDEREADONLY, kFilter, &owner_);
  // A named string, because m_ofn keeps only the pointer and a temporary would be gone before
  // DoModal.
  std::wstring missing = folder_ + L"\\gone";
  dlg.m_ofn.lpstrInitialDir = missing.c_str();
  ui_.OnModal([&](const kui::ModalInfo& info) {
    // The name from the constructor is already in the box, so Enter alone accepts it.
    EXPECT_EQ(NameBox(info.hwnd), L"here.mp3");
    ui_.Key(VK_RETURN);
    return ktest::UiDriver::kLetRun;
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFileName(), L"here.mp3");
  // here.mp3 was written only to the current folder, so a path that exists shows the name was
  // resolved there.
  EXPECT_TRUE(kfs::IsFile(dlg.GetPathName().GetString()));
  ASSERT_EQ(::chdir(kbase::WideToUtf8(cwd_).c_str()), 0);
}

}  // namespace
