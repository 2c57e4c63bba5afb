// The help panel: drawn only once start-up has ended, the manual handed to the desktop's opener
// as one argument each time it is offered, and the message box with language text 105 when the
// manual cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cwchar>
#include <memory>

#include "console/config/AppPath.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/shell/HelperWnd.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/tests/skin_test_pictures.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/testkit/ui_driver.h"

namespace {

// The helper picture is filled with this one colour, so reading a single pixel tells whether the
// panel has drawn there.
constexpr COLORREF kBackground = RGB(40, 120, 200);

// Points the program's globals (application path, language file, helper picture) at a temporary
// folder and collects launch requests in launcher_, where the tests read them back.
class HelperPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ksys::SetLauncher(&launcher_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    // The folder name holds a space, so a manual path split into words would show up as extra
    // arguments in the launch request.
    app_ = dir_ / "Program Files" / "Keldra";
    std::filesystem::create_directories(app_);
    std::wstring app = kbase::Utf8ToWide(app_.string());
    std::wcscpy(g_szAppPath, app.c_str());
    auto lang = app_ / "INI" / "Language.QXF";
    ktest::WriteFile(lang, ktest::Utf16Le("[KOR]\r\n105=매뉴얼 파일이 없습니다.\r\n[ENG]\r\n105=The manual file does not exist.\r\n"));
    g_INIManager.SetFilePath(22, CString(kbase::Utf8ToWide(lang.string())));
    // The picture is as high as the panel: 768 - 87 = 681 rows below the top bar.
    pictures_.Set(g_ImgContainer.m_Bmp_Helper_background_helper, 1280, 681, kBackground);
  }
  // Undoes the globals set here and by the tests. The driver goes before the clock is withdrawn,
  // because it was built on that clock.
  void TearDown() override {
    g_INIManager.SetFilePath(22, CString());
    g_GrolbalControl.m_bEnglish = 0;
    g_szAppPath[0] = 0;
    ui_.reset();
    ksys::SetLauncher(nullptr);
    ksys::SetClock(nullptr);
  }
  std::string Manual() const { return (app_ / "Keldra_System_manual.pdf").string(); }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ksys::RecordingLauncher launcher_;
  std::unique_ptr<ktest::UiDriver> ui_;
  ktest::TempDir dir_;
  std::filesystem::path app_;
  // Declared after dir_ because its initialiser uses dir_.path(), and members are built in the
  // order of declaration.
  skintest::Pictures pictures_{dir_.path()};
};

TEST_F(HelperPanel, DrawsTheBackgroundBelowTheTopBarOnlyOnceStartupEnded) {
  CWnd view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
  CHelperWnd helper;
  ASSERT_TRUE(helper.Create(nullptr, nullptr, WS_CHILD, CRect(0, 87, 1280, 768), &view, 1286));
  ui_->Pump();
  auto surface = kui::GetWindowSurface(view.m_hWnd);
  // The panel's top left corner in the view's coordinates. The colour is kept so that a Draw with
  // m_bDraw still unset can be shown to leave it alone.
  const COLORREF before = surface->GetColor(0, 87);
  ASSERT_NE(before, kBackground);
  {
    CClientDC dc(&view);
    helper.Draw(&dc);
  }
  EXPECT_EQ(surface->GetColor(0, 87), before);

  helper.m_bDraw = 1;
  {
    CClientDC dc(&view);
    helper.Draw(&dc);
  }
  // Opposite corners show the full extent: the picture's last row lands on 87 + 681 - 1 = 767,
  // while row 86 still belongs to the top bar.
  EXPECT_EQ(surface->GetColor(0, 87), kBackground);
  EXPECT_EQ(surface->GetColor(1279, 767), kBackground);
  EXPECT_NE(surface->GetColor(0, 86), kBackground);

  // Its own paint only validates: what the view drew stays.
  {
    CClientDC dc(&view);
    dc.FillSolidRect(CRect(0, 87, 1280, 768), RGB(1, 2, 3));
  }
  // The panel was created without WS_VISIBLE, so it has to be shown before Invalidate can lead to
  // a paint.
  helper.ShowWindow(SW_SHOW);
  helper.Invalidate();
  ui_->Pump();
  CRect update;
  EXPECT_FALSE(helper.GetUpdateRect(&update));
  EXPECT_EQ(surface->GetColor(640, 400), RGB(1, 2, 3));
}

TEST_F(HelperPanel, ManualGoesToTheDesktopOpenerAsOneArgumentEachTime) {
  ktest::WriteFile(Manual(), "%PDF-1.4\n");
  ::chmod(Manual().c_str(), 0755);  // marked executable, still only opened
  CHelperWnd helper;
  helper.OpenManual();
  helper.OpenManual();
  auto requests = launcher_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.program, "xdg-open");
    EXPECT_EQ(r.argv, (std::vector<std::string>{"xdg-open", Manual()}));
  }
  EXPECT_TRUE(ui_->Shown().empty());
}

TEST_F(HelperPanel, UnreadableManualShowsText105InTheOperatorsLanguage) {
  struct Case {
    int english;
    bool folderInTheWay;
    const wchar_t* text;
  } cases[] = {{1, false, L"The manual file does not exist."},
               {0, false, L"매뉴얼 파일이 없습니다."},
               {1, true, L"The manual file does not exist."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english * 10 + c.folderInTheWay);
    // A folder with the manual's name exists but cannot be read as a file. It stays on disk, so
    // this case has to come last.
    if (c.folderInTheWay) std::filesystem::create_directories(Manual());
    g_GrolbalControl.m_bEnglish = c.english;
    int fontSize = 0;
    ui_->ClearShown();
    // The font size is read while the box is open. Another kind of dialog would leave it at 0 and
    // fail the check for 10.
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (auto* box = dynamic_cast<CMessage_Dlg*>(info.dialog)) fontSize = box->m_nFontSize;
      return IDOK;
    });
    CHelperWnd helper;
    helper.OpenManual();
    ASSERT_EQ(ui_->Shown().size(), 1u);
    EXPECT_EQ(ui_->Shown()[0].text, CString(c.text));
    EXPECT_EQ(fontSize, 10);
    EXPECT_TRUE(launcher_.Requests().empty());
  }
}

}  // namespace
