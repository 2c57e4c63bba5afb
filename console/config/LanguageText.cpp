#include "console/config/LanguageText.h"

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"

namespace {
constexpr int kLanguageFile = 22;
// Stands for a key the file lacks: no text of a language file starts with a control character.
constexpr const wchar_t* kMissing = L"\x01";
}  // namespace

CString GetLanguageText(int nNumber) {
  CString key;
  key.Format(L"%d", nNumber);
  const bool english = g_GrolbalControl.m_bEnglish;
  const CString text = g_INIManager.GetString(kLanguageFile, english ? L"ENG" : L"KOR", key, kMissing);
  if (text != kMissing) return text;
  const wchar_t* shipped = ShippedLanguageText(nNumber, english);
  return shipped ? CString(shipped) : CString();
}
