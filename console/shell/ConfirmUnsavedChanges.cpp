/*
 * Asks through a modal message box built on the stack; a result other than IDOK counts as a
 * refusal.
 */
#include "console/shell/ConfirmUnsavedChanges.h"

#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"

namespace {
constexpr int kTextUnsavedChanges = 145;
}

bool ConfirmUnsavedChanges() {
  CMssage_Dlg dlg;
  dlg.m_nFontSize = 11;
  dlg.m_strLine1 = GetLanguageText(kTextUnsavedChanges);
  return dlg.DoModal() == IDOK;
}
