/*
 * Paints a button record into its owner's device context: Draw and DrawAt both end in Paint, which
 * picks the picture and the text colour from m_nState and prints the caption over the picture.
 */
#include "console/shell/BmpButton.h"

#include <cwchar>

#include "common/skin/SkinDraw.h"

CBmpButton::CBmpButton()
    : m_nState(0),
      m_nIndex(0),
      m_hWndOwner(nullptr),
      m_pBmpNormal(nullptr),
      m_pBmpPressed(nullptr),
      m_pBmpThird(nullptr) {}

CBmpButton::~CBmpButton() {
  m_fontCaption.DeleteObject();
  m_strCaption.Empty();
}

void CBmpButton::CreateCaptionFont() {
  kskin::CreatePixelFont(m_fontCaption, L"Microsoft Sans Serif", 17, 600);
}

void CBmpButton::Draw(CDC* dc) { Paint(dc, 0, 0); }

void CBmpButton::DrawAt(CDC* dc, int dx, int dy) { Paint(dc, dx, dy); }

void CBmpButton::Paint(CDC* dc, int dx, int dy) {
  if (!dc) return;
  CFont* oldFont = dc->SelectObject(&m_fontCaption);
  CRect rcText = m_rcButton;
  // The text box is the button's rectangle moved one pixel left and four down: a button at (59,
  // 124) drawn with dx and dy 0 gets its text from (58, 128).
  rcText.OffsetRect(dx - 1, dy + 4);
  COnlyBmp* picture;
  if (m_nState == 1) {
    dc->SetTextColor(RGB(250, 250, 250));
    picture = m_pBmpPressed;
  } else if (m_nState == 2) {
    dc->SetTextColor(RGB(250, 250, 250));
    picture = m_pBmpThird;
  } else {
    dc->SetTextColor(RGB(88, 88, 88));
    picture = m_pBmpNormal;
  }
  // A state whose picture was never set draws no picture (its caption still shows).
  if (picture) picture->Draw(dc, m_rcButton.left + dx, m_rcButton.top + dy);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(m_strCaption, &rcText, DT_CENTER | DT_SINGLELINE);
  // Puts the owner's font back, so that m_fontCaption is not still selected when it is deleted.
  if (oldFont) dc->SelectObject(oldFont);
}
