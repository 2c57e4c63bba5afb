// The start after a save that was cut off: the operator is told once, in the installation's
// language, that the last settings change was undone, or which files could not be put back; a
// journal not undone stays for the next start and no save replaces it meanwhile.
#include "console/config/LanguageText.h"
#include "console/config/ScheduleSets.h"
#include "console/config/ZoneCarryOver.h"
#include "console/shell/tests/main_view_fixture.h"

namespace {

using namespace viewtest;
namespace fs = std::filesystem;

class ConsoleRecovery : public MainViewTest {
 protected:
  fs::path Ini(const std::string& name) const { return app_ / "INI" / name; }
  // A journal as a cut save left it: Group_Cfg had "old groups", the named set Week's Monday
  // "old monday".
  void CutSave() {
    fs::create_directories(Ini("SAVE/Week"));
    ktest::WriteFile(Ini("Group_Cfg.QXF"), "new groups");
    ktest::WriteFile(Ini("SAVE/Week/Scheduler_MON.QXF"), "new monday");
    const CString monday = consoletest::Wide(Ini("SAVE/Week/Scheduler_MON.QXF"));
    ASSERT_TRUE(kmodel::WriteSaveJournal(kmodel::SaveJournalPath(),
                                         {{g_INIManager.GetFilePath(5), std::vector<std::uint8_t>{'o', 'l', 'd'}},
                                          {monday, std::vector<std::uint8_t>{'m', 'o', 'n'}}}));
  }
  static CString Shipped(int number) { return ShippedLanguageText(number, true); }
};

TEST_F(ConsoleRecovery, AnUndoneSaveIsToldOnce) {
  CutSave();
  StartedView();
  EXPECT_EQ(boxes_, (std::vector<CString>{Shipped(310) + L"\n" + Shipped(311)}));
  EXPECT_EQ(ktest::ReadFile(Ini("Group_Cfg.QXF")), "old");
  EXPECT_EQ(ktest::ReadFile(Ini("SAVE/Week/Scheduler_MON.QXF")), "mon");
  EXPECT_FALSE(fs::exists(Ini("Save_Journal.jnl")));
  ui_->Advance(10000);
  EXPECT_EQ(boxes_.size(), 1u) << "told once";
}

TEST_F(ConsoleRecovery, AFailedUndoNamesTheFilesInDoubtAndTheJournalStaysUntilItIsUndone) {
  CutSave();
  const std::string journal = ktest::ReadFile(Ini("Save_Journal.jnl"));
  // The set's folder takes no file: its Monday cannot be put back.
  if (!ktest::SetImmutable(Ini("SAVE/Week"), true)) GTEST_SKIP() << "a folder cannot be kept from taking files here";
  StartedView();
  ktest::SetImmutable(Ini("SAVE/Week"), false);
  EXPECT_EQ(boxes_, (std::vector<CString>{Shipped(312) + L"\nSAVE\\Week\\Scheduler_MON.QXF"}));
  EXPECT_EQ(ktest::ReadFile(Ini("Group_Cfg.QXF")), "old");
  EXPECT_EQ(ktest::ReadFile(Ini("SAVE/Week/Scheduler_MON.QXF")), "new monday");
  EXPECT_EQ(ktest::ReadFile(Ini("Save_Journal.jnl")), journal) << "the journal stays for the next start";

  // A save meanwhile does not replace it.
  kmodel::FileWrites writes;
  bool written = false;
  writes.Add(L"Preset_Cfg", g_INIManager.GetFilePath(7), [&written] { return written = true; });
  CString failed;
  EXPECT_FALSE(writes.Commit(failed));
  EXPECT_EQ(failed, L"Save_Journal");
  EXPECT_FALSE(written);
  EXPECT_EQ(ktest::ReadFile(Ini("Save_Journal.jnl")), journal);

  // The next start undoes it.
  EXPECT_EQ(CMyVemo_MultiView::PrepareConfigFiles().outcome, kmodel::RecoveryReport::Outcome::kUndone);
  EXPECT_EQ(ktest::ReadFile(Ini("SAVE/Week/Scheduler_MON.QXF")), "mon");
  EXPECT_FALSE(fs::exists(Ini("Save_Journal.jnl")));
}

TEST_F(ConsoleRecovery, ADamagedJournalIsSetAsideAndToldInTheInstallationsLanguage) {
  consoletest::WriteIni(app_, "Language.QXF", "[Lan]\nType=KOR\n[KOR]\n1=K1\n");
  ktest::WriteFile(Ini("Save_Journal.jnl"), "KELDRA SAVE JOURNAL 2\n1\n0 0 ..\\..\\Orvex.cfg\n\nEND\n");
  ktest::WriteFile(Ini("Save_Journal.jnl.bad"), "an older one");
  StartedView();
  EXPECT_EQ(boxes_, (std::vector<CString>{CString(ShippedLanguageText(313, false)) + L"\nSave_Journal.jnl.bad2"}));
  EXPECT_EQ(ktest::ReadFile(Ini("Save_Journal.jnl.bad")), "an older one");
  EXPECT_TRUE(fs::exists(Ini("Save_Journal.jnl.bad2")));
  EXPECT_FALSE(fs::exists(Ini("Save_Journal.jnl")));
}

}  // namespace
