/*
 * Draws the help picture into a device context supplied by the caller and opens the manual in the
 * desktop's own viewer. Draw composes the picture off screen and copies it in one step, while the
 * window's own paint handler draws nothing.
 */
#include "console/shell/HelperWnd.h"

#include <cstdio>

#include "console/config/AppPath.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "platform/fs/fs.h"
#include "platform/sys/process.h"

namespace {
constexpr int kScreenWidth = 1280, kScreenHeight = 681, kScreenTop = 87;
constexpr int kTextManualMissing = 105;
}  // namespace

BEGIN_MESSAGE_MAP(CHelperWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CHelperWnd::CHelperWnd() : m_bDraw(0) {}

CHelperWnd::~CHelperWnd() = default;

void CHelperWnd::Draw(CDC* pDC) {
  if (!m_bDraw || !pDC) return;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, kScreenWidth, kScreenHeight);
  CBitmap* old = mem.SelectObject(&bmp);
  if (COnlyBmp* background = g_ImgContainer.m_Bmp_Helper_background_helper) background->Draw(&mem, 0, 0);
  pDC->BitBlt(0, kScreenTop, kScreenWidth, kScreenHeight, &mem, 0, 0, SRCCOPY);
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // before bmp is destroyed.
  mem.SelectObject(old);
}

void CHelperWnd::OpenManual() {
  CString path;
  path.Format(L"%s\\%s", g_szAppPath, L"Keldra_System_manual.pdf");
  std::string native = kfs::Resolve(std::wstring_view(path.GetString()));
  bool readable = false;
  // IsFile rules out a folder of that name, and the trial opening shows that this process may read
  // the file.
  if (kfs::IsFile(std::wstring_view(path.GetString()))) {
    if (std::FILE* f = std::fopen(native.c_str(), "rb")) {
      std::fclose(f);
      readable = true;
    }
  }
  if (readable) {
    // The desktop's opener gets the path as its one argument; the manual is never run itself,
    // whatever its permissions.
    ksys::ProcessRequest request;
    request.program = "xdg-open";
    request.argv = {"xdg-open", native};
    ksys::GetLauncher().Launch(request);
    return;
  }
  CMessage_Dlg dlg;
  dlg.m_nFontSize = 10;
  dlg.m_strLine1 = GetLanguageText(kTextManualMissing);
  dlg.DoModal();
}

// Marks the window as painted; without this, WM_PAINT would keep coming.
void CHelperWnd::OnPaint() { ValidateRect(nullptr); }
