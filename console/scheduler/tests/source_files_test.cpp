// The source file list dialogs driven as an operator does: files chosen in the open-file dialog
// (several at once), measured and shown, checked, ordered and removed, the pool and its play
// list handed back and written; timer files copied into "MP3 Source" and deleted there.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/shell/BmpButton.h"
#include "console/scheduler/DlgSourceFiles.h"
#include "console/shell/tests/console_fixture.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/filedialog.h"

namespace {

namespace fs = std::filesystem;

class SourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    for (int id = 0; id < CINIManager::kFileCount; ++id)
      if (const wchar_t* name = CINIManager::GetFileName(id))
        g_INIManager.SetFilePath(id, consoletest::Wide(app_ / "INI" / (kbase::WideToUtf8(name) + ".QXF")));
    consoletest::WriteIni(app_, "Language.QXF",
                          "[ENG]\n16=The file is already listed.\n103=Choose a file.\n193=Path too long.\n"
                          "194=Target too long.\n195=No file name.\n");
    kprofile::FlushCache();
    g_GrolbalControl.m_bEnglish = 1;
    Clear();
    fs::create_directories(source_);
    fs::create_directories(app_ / "MP3 Source");
    ui_->OnModal([this](const kui::ModalInfo& info) { return Modal(info); });
  }
  void TearDown() override {
    Clear();
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  static void Clear() {
    g_SystemConfig.m_PCSchedulerList.RemoveAll();
    g_SystemConfig.m_Mp3SourceList.RemoveAll();
    g_SystemConfig.m_Mp3List.RemoveAll();
  }
  // The dialog's own steps run in `operate`; the file dialog takes `names_`; every other box is
  // recorded and answered OK.
  int Modal(const kui::ModalInfo& info) {
    if (dynamic_cast<CFileDialog*>(info.dialog)) {
      // To the folder of the files first, wherever the dialog started.
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, consoletest::Wide(source_));
      ui_->Click(::GetDlgItem(info.hwnd, IDOK));
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, names_);
      ui_->Click(::GetDlgItem(info.hwnd, IDOK));
      return ktest::UiDriver::kLetRun;
    }
    if (auto* dlg = dynamic_cast<CDlgSourceListBase*>(info.dialog)) {
      operate_(*dlg, info.hwnd);
      return ktest::UiDriver::kLetRun;
    }
    shown_.push_back(info.text);
    return answer_;
  }
  void Button(HWND h, CDlgSourceListBase& dlg, int id) {
    CBmpButton* b = id == 1 ? dlg.m_pBtnAdd : id == 2 ? dlg.m_pBtnDelete : id == 3 ? dlg.m_pBtnConfirm : dlg.m_pBtnClose;
    ui_->Click(h, b->m_rcButton.CenterPoint());
  }
  void Row(HWND h, CDlgSourceListBase& dlg, int r) { ui_->Click(h, dlg.m_rcRow[r].CenterPoint()); }
  void Wav(const fs::path& p, int seconds) { atest::WriteWav(p, 8000, 1, static_cast<std::size_t>(seconds) * 8000, 0.1f, 0.1f); }
  static _mp3_list Rec(const fs::path& p, bool checked = false) {
    _mp3_list r{};
    r.byMark = checked ? 1 : 0;
    std::wcsncpy(r.szText, consoletest::Wide(p).GetString(), MP3_TEXT_CHARS - 1);
    return r;
  }
  // A file chosen in "Scheduler Source" as the pool keeps it: the folder joined with '\\',
  // upper-cased.
  CString Chosen(const wchar_t* name) const {
    CString s = consoletest::Wide(source_) + L"\\" + name;
    s.MakeUpper();
    return s;
  }

  ksys::ManualClock clock_{SYSTEMTIME{2024, 5, 1, 15, 10, 0, 0, 0}};
  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_.path() / "app"};
  fs::path app_ = folder_.path();
  fs::path source_ = app_ / "Scheduler Source";
  std::unique_ptr<ktest::UiDriver> ui_;
  std::function<void(CDlgSourceListBase&, HWND)> operate_;
  CString names_;
  std::vector<CString> shown_;
  int answer_ = IDOK;
};

TEST_F(SourceFiles, MeasuringReadsTheLengthAndReleasesThePlayerAlsoForAFileThatWillNotOpen) {
  Wav(source_ / "\uC544\uCE68 \uC74C\uC545.wav", 3);
  fs::path broken = source_ / "broken.mp3";
  { std::ofstream(broken) << "not audio"; }
  CDlgPCSource dlg;  // never opened, as the schedule editor uses it
  // A path from a play list: '\' separators and another letter case.
  _mp3_list good = Rec(source_ / "\uC544\uCE68 \uC74C\uC545.wav");
  CString upper = Chosen(L"\uC544\uCE68 \uC74C\uC545.wav");
  std::wcsncpy(good.szText, upper.GetString(), MP3_TEXT_CHARS - 1);
  _mp3_list bad = Rec(broken), missing = Rec(source_ / "gone.mp3");
  dlg.MeasurePlayLength(good);
  dlg.MeasurePlayLength(bad);
  dlg.MeasurePlayLength(missing);
  EXPECT_EQ(good.nValue, 3);
  EXPECT_EQ(bad.nValue, 0);
  EXPECT_EQ(missing.nValue, 0);
  EXPECT_EQ(dlg.m_pPlayer, nullptr);
  kaudio::StreamTime t;
  dlg.MeasureStreamTime(t, good);
  EXPECT_EQ(t.sec, 3u);
  kaudio::StreamTime zero{};
  zero.millisecond = 99;
  dlg.MeasureStreamTime(zero, bad);
  EXPECT_EQ(zero.millisecond, 0u);
  EXPECT_EQ(dlg.m_pPlayer, nullptr);
}

TEST_F(SourceFiles, ThePoolTakesChosenFilesOrderedByDraggingAndIsWrittenOnConfirm) {
  Wav(source_ / "a one.wav", 2);
  Wav(source_ / "\uB458.wav", 3);
  Wav(source_ / "c.wav", 4);
  names_ = L"\"a one.wav\" \"\uB458.wav\" \"c.wav\"";
  CDlgPCSchedulerSource dlg;
  std::vector<CString> rows;
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    Button(h, d, 1);
    EXPECT_EQ(d.m_nPage, 0);
    for (int i = 0; i < g_SystemConfig.m_PCSchedulerList.GetSize(); ++i)
      rows.push_back(g_SystemConfig.m_PCSchedulerList[i].szText);
    // Checking c, then a: the play list holds them in that order.
    Row(h, d, 2);
    Row(h, d, 0);
    Row(h, d, 1);
    Row(h, d, 1);  // checked and unchecked again: out of the play list
    EXPECT_EQ(dlg.m_PlayListBox.GetCount(), 2);
    // Choosing a listed file again is refused with text 16.
    names_ = L"\"a one.wav\"";
    Button(h, d, 1);
    ui_->Key(VK_ESCAPE);  // ESC does not close the dialog
    Button(h, d, 3);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], Chosen(L"a one.wav"));
  EXPECT_EQ(g_SystemConfig.m_PCSchedulerList[1].nValue, 3);
  ASSERT_EQ(dlg.m_PlayList.GetSize(), 2);
  EXPECT_EQ(CString(dlg.m_PlayList[0].szText), Chosen(L"c.wav"));
  EXPECT_EQ(CString(dlg.m_PlayList[1].szText), Chosen(L"a one.wav"));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].Find(L"already listed"), -1);
  kprofile::FlushCache();
  EXPECT_EQ(g_INIManager.GetInt(18, L"PC Scheduler", L"Count", 0), 3);
  EXPECT_EQ(g_INIManager.GetString(18, L"PC Scheduler", L"2", L""), Chosen(L"\uB458.wav"));
}

TEST_F(SourceFiles, DeletingLeavesTheDiskAloneAndCloseRestoresTheChecksButKeepsAddedFiles) {
  Wav(source_ / "a.wav", 2);
  Wav(source_ / "b.wav", 2);
  g_SystemConfig.m_PCSchedulerList.Add(Rec(source_ / "a.wav", true));
  g_SystemConfig.m_PCSchedulerList.Add(Rec(source_ / "b.wav"));
  names_ = L"\"b.wav\"";
  CDlgPCSchedulerSource dlg;
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    Row(h, d, 0);  // a unchecked
    Row(h, d, 1);  // b checked
    Button(h, d, 2);  // b deleted from the pool
    Button(h, d, 1);  // B.WAV added again, upper-cased
    Button(h, d, 4);
  };
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(g_SystemConfig.m_PCSchedulerList.GetSize(), 2);
  EXPECT_EQ(g_SystemConfig.m_PCSchedulerList[0].byMark, 1);
  EXPECT_EQ(g_SystemConfig.m_PCSchedulerList[1].byMark, 0);
  EXPECT_TRUE(fs::exists(source_ / "b.wav"));
}

TEST_F(SourceFiles, ThePcPlayerListPagesByTenAndConfirmsWithNothingChecked) {
  for (int i = 0; i < 25; ++i) g_SystemConfig.m_Mp3List.Add(Rec(source_ / ("f" + std::to_string(i) + ".wav")));
  CDlgPCSource dlg;
  dlg.LoadPlayerList();
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    EXPECT_EQ(d.m_nPageCount, 2);
    ::SendMessage(h, WM_IMGSCROLL_POS, 2, 2500);
    Row(h, d, 0);
    Row(h, d, 6);  // beyond the list: nothing
    Button(h, d, 3);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_FileList[20].byMark, 1);
  EXPECT_EQ(dlg.m_FileList[0].byMark, 0);
  EXPECT_EQ(g_SystemConfig.m_Mp3List[20].byMark, 0);  // the player's list is the caller's to change
}

// A click on the column heads checks every file, the next clears them: the pool's play list
// takes each file once and loses them all again; the timer files have no check-all.
TEST_F(SourceFiles, TheColumnHeadsCheckAndClearEveryFileExceptTheTimerFiles) {
  const CPoint heads(100, 48);
  struct Case {
    const char* name;
    std::function<CDlgSourceListBase*()> make;
    Mp3Array* list;  // null: the dialog's own copy
    int checkedAfterOne, checkedAfterTwo;
  };
  CDlgPCSchedulerSource* pool = nullptr;
  const Case cases[] = {
      {"pool", [&] { return pool = new CDlgPCSchedulerSource; }, &g_SystemConfig.m_PCSchedulerList, 3, 0},
      {"PC player", [] { auto* d = new CDlgPCSource; d->LoadPlayerList(); return d; }, nullptr, 3, 0},
      {"timer files", [] { return new CDlgTimerSource; }, &g_SystemConfig.m_Mp3SourceList, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    pool = nullptr;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
      g_SystemConfig.m_PCSchedulerList.Add(Rec(source_ / name));
      g_SystemConfig.m_Mp3List.Add(Rec(source_ / name));
      g_SystemConfig.m_Mp3SourceList.Add(Rec(source_ / name, std::string(name) == "b.wav"));
    }
    std::unique_ptr<CDlgSourceListBase> dlg(c.make());
    const Mp3Array& list = c.list ? *c.list : dlg->m_FileList;
    auto checked = [&] {
      int n = 0;
      for (int i = 0; i < list.GetSize(); ++i) n += list[i].byMark;
      return n;
    };
    operate_ = [&](CDlgSourceListBase& d, HWND h) {
      if (pool) Row(h, d, 1);  // b in the play list before
      ui_->Click(h, heads);
      EXPECT_EQ(checked(), c.checkedAfterOne);
      if (pool) {
        EXPECT_EQ(pool->m_PlayListBox.GetCount(), 3);
      }
      ui_->Click(h, heads);
      EXPECT_EQ(checked(), c.checkedAfterTwo);
      if (pool) {
        EXPECT_EQ(pool->m_PlayListBox.GetCount(), 0);
      }
      Button(h, d, 4);
    };
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  }
}

TEST_F(SourceFiles, TimerFilesAreCopiedInDuplicatesRefusedAndTheCheckedFileDeleted) {
  const fs::path folder = app_ / "MP3 Source";
  Wav(folder / "Old One.wav", 2);
  g_SystemConfig.ListMp3SourceFolder();
  Wav(source_ / "\uC0C8 \uD30C\uC77C.wav", 3);
  Wav(source_ / "Old One.wav", 5);
  names_ = L"\"\uC0C8 \uD30C\uC77C.wav\" \"Old One.wav\"";
  CDlgTimerSource dlg;
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    Button(h, d, 1);
    // The old file stays, the new one is copied as it was named, measured from its source.
    ASSERT_EQ(g_SystemConfig.m_Mp3SourceList.GetSize(), 2);
    const _mp3_list& added = g_SystemConfig.m_Mp3SourceList[1];
    EXPECT_EQ(CString(added.szText).Right(8), L"\uC0C8 \uD30C\uC77C.wav");
    EXPECT_EQ(added.nValue, 3);
    // One file is chosen by clicking: a then b leaves b; b again leaves nothing.
    Row(h, d, 0);
    Row(h, d, 1);
    EXPECT_EQ(g_SystemConfig.m_Mp3SourceList[0].byMark, 0);
    EXPECT_EQ(g_SystemConfig.m_Mp3SourceList[1].byMark, 1);
    Button(h, d, 2);  // the new file deleted from the disk and the list
    Button(h, d, 3);  // nothing checked: text 103, the dialog stays
    Row(h, d, 0);
    Button(h, d, 3);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(atest::ReadBytes(folder / "Old One.wav").size(), 44u + 2 * 8000 * 2);  // not replaced
  EXPECT_FALSE(fs::exists(folder / "\uC0C8 \uD30C\uC77C.wav"));
  ASSERT_EQ(g_SystemConfig.m_Mp3SourceList.GetSize(), 1);
  EXPECT_EQ(g_SystemConfig.m_Mp3SourceList[0].byMark, 1);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_NE(shown_[0].Find(L"already listed"), -1);
  EXPECT_NE(shown_[1].Find(L"Choose"), -1);
}

TEST_F(SourceFiles, ACopyOntoAnUnlistedFileOfTheFolderAsksAndADeclinedCopyLeavesItWhole) {
  const fs::path folder = app_ / "MP3 Source";
  Wav(source_ / "late.wav", 3);
  Wav(folder / "late.wav", 2);  // on the disk, not in the listing (it came after start-up)
  const auto before = atest::ReadBytes(folder / "late.wav");
  names_ = L"\"late.wav\"";
  answer_ = IDNO;
  CDlgTimerSource dlg;
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    Button(h, d, 1);
    Button(h, d, 4);
  };
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(atest::ReadBytes(folder / "late.wav"), before);
  EXPECT_FALSE(shown_.empty());
}

// A typed name that leads elsewhere is reduced to its file name before it meets the folder: the
// file is copied into "MP3 Source" itself, its record names that copy, and deleting the record
// removes that copy only, never the file the path led to.
TEST_F(SourceFiles, TypedPathsAreReducedToTheirFileNamesInTheFolder) {
  const fs::path folder = app_ / "MP3 Source";
  Wav(app_ / "INI" / "victim.wav", 2);
  fs::create_directories(source_ / "deep" / "er");
  Wav(source_ / "deep" / "er" / "tree.wav", 3);
  CDlgTimerSource dlg;
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    names_ = L"../INI/victim.wav";
    Button(h, d, 1);
    names_ = consoletest::Wide(source_ / "deep" / "er" / "tree.wav");  // a full path, written with '/'
    Button(h, d, 1);
    ASSERT_EQ(g_SystemConfig.m_Mp3SourceList.GetSize(), 2);
    for (const _mp3_list& item : g_SystemConfig.m_Mp3SourceList) {
      const CString text = item.szText;
      EXPECT_EQ(text.Find(L".."), -1) << text.GetString();
      const CString inFolder = consoletest::Wide(app_) + L"\\MP3 Source\\";
      EXPECT_TRUE(text == inFolder + L"victim.wav" || text == inFolder + L"tree.wav") << text.GetString();
    }
    Row(h, d, 0);
    Button(h, d, 2);  // the checked record's file deleted
    Button(h, d, 4);
  };
  dlg.DoModal();
  EXPECT_EQ(atest::ReadBytes(app_ / "INI" / "victim.wav").size(), 44u + 2 * 8000 * 2);
  EXPECT_TRUE(fs::exists(folder / "tree.wav"));
  EXPECT_FALSE(fs::exists(folder / "deep"));
  EXPECT_FALSE(fs::exists(folder / "victim.wav"));  // the copy the record named was deleted
  EXPECT_TRUE(fs::exists(source_ / "deep" / "er" / "tree.wav"));
}

// The listing's records hold 259 characters: a chosen path over that, a target in "MP3 Source"
// over that, and a name of blanks only are each refused with their message, and the files beside
// them are still copied.
TEST_F(SourceFiles, TimerFilesTooLongOrWithoutANameAreRefusedWithAMessage) {
  const fs::path folder = app_ / "MP3 Source";
  const fs::path deep = source_ / std::string(120, 'p') / std::string(120, 'q');
  fs::create_directories(deep);
  Wav(deep / "deep.wav", 1);
  // Chosen from a short folder, the name fits its path (259 characters) but not the target's.
  const fs::path shortFolder = app_ / "s";
  fs::create_directories(shortFolder);
  const std::size_t nameChars = 259 - consoletest::Wide(shortFolder).GetLength() - 1;
  const std::string longName = std::string(nameChars - 4, 'n') + ".wav";
  ASSERT_EQ(consoletest::Wide(shortFolder / longName).GetLength(), 259);
  Wav(shortFolder / longName, 1);
  Wav(shortFolder / "   ", 1);
  Wav(shortFolder / "fine.wav", 1);
  struct Case {
    CString names;  // as typed in the file dialog
    const wchar_t* message;
  };
  const Case cases[] = {{consoletest::Wide(deep / "deep.wav"), L"Path too long."},
                        {L"\"" + CString(kbase::Utf8ToWide(longName).c_str()) + L"\" \"fine.wav\"", L"Target too long."},
                        {L"\"   \" \"fine.wav\"", L"No file name."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    g_SystemConfig.m_Mp3SourceList.RemoveAll();
    fs::remove(folder / "fine.wav");
    shown_.clear();
    CDlgTimerSource dlg;
    const CString typed = c.names;
    operate_ = [&](CDlgSourceListBase& d, HWND h) {
      names_ = typed;
      Button(h, d, 1);
      Button(h, d, 4);
    };
    if (c.names.Find(L"\"") >= 0) {
      // Several names are taken from the folder shown: the dialog is taken there first.
      const fs::path saved = source_;
      source_ = shortFolder;
      dlg.DoModal();
      source_ = saved;
    } else {
      dlg.DoModal();
    }
    EXPECT_EQ(shown_, std::vector<CString>{c.message});
    for (const _mp3_list& item : g_SystemConfig.m_Mp3SourceList)
      EXPECT_EQ(CString(item.szText).Right(8), L"fine.wav") << CString(item.szText).ToUtf8();
    EXPECT_EQ(fs::exists(folder / "fine.wav"), c.names.Find(L"fine.wav") >= 0);
  }
  EXPECT_FALSE(fs::exists(folder / "   "));
}

// A copy that fails (the "MP3 Source" folder cannot be made: a file of that name stands there)
// shows its box and lists nothing that is not in the folder.
TEST_F(SourceFiles, AFailedCopyListsNoFileThatDidNotReachTheFolder) {
  fs::remove_all(app_ / "MP3 Source");
  ktest::WriteFile(app_ / "MP3 Source", std::string("not a folder"));
  Wav(source_ / "a.wav", 2);
  names_ = L"\"a.wav\"";
  CDlgTimerSource dlg;
  operate_ = [&](CDlgSourceListBase& d, HWND h) {
    Button(h, d, 1);
    Button(h, d, 4);
  };
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(g_SystemConfig.m_Mp3SourceList.GetSize(), 0);
  ASSERT_FALSE(shown_.empty());  // the shell's own error, then the dialog's
  EXPECT_NE(shown_.back().Find(L"could not be copied"), -1);
  EXPECT_TRUE(fs::exists(source_ / "a.wav"));
}

}  // namespace
