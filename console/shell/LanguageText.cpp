/*
 * Looks texts up by decimal key, so number 57 becomes "57" in the chosen language's section.
 */
#include "console/shell/LanguageText.h"

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"

namespace {
constexpr int kLanguageFile = 22;
}

CString GetLanguageText(int nNumber) {
  CString key;
  key.Format(L"%d", nNumber);
  return g_INIManager.GetString(kLanguageFile, g_GrolbalControl.m_bEnglish ? L"ENG" : L"KOR", key, L"");
}
