#pragma once
// What the environment screen's pages share: their files, the skinned and the platform message
// boxes as the pages show them, off-screen painting and the round marks.
#include <functional>

#include "common/skin/SkinDraw.h"
#include "platform/base/CString.h"
#include "platform/ui/ui.h"

namespace kenv {

constexpr int kSystemCfg = 0;  // System_Cfg in the configuration file table
constexpr int kLoginCfg = 3;   // Login_Cfg
constexpr const wchar_t* kSystemCategory = L" System : ";

// The skinned message box (font size 0: its default) with one or two lines; when the operator
// closes it with OK, the pause of 100 ms the pages keep after it.
void ShowMessage(int fontSize, const CString& line1, const CString& line2 = CString());
// The platform's message box with an OK button and the operator text of that number.
void ShowPlatformMessage(CWnd* owner, int textNumber);
// Draws through a memory bitmap (the skin's routine).
using kskin::DrawOffscreen;
// The round mark "ip_radio_%d.bmp": image 1 when on, image 0 when off, at the rectangle's corner.
void DrawMark(CDC* dc, const CRect& rc, bool on);
// A control created hidden stays hidden until its page is shown.
void ShowIf(CWnd* wnd, bool show);
// The font of the pages' fields: the face at the points, weight, default character set.
void CreatePageFont(CWnd* wnd, CFont& font, int points, int weight);

}  // namespace kenv
