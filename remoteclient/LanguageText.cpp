#include "remoteclient/LanguageText.h"

#include <vector>

#include "platform/profile/profile.h"
#include "remoteclient/SystemConfig.h"

void ReadLanguageChoice() {
  wchar_t buf[100] = {};
  GetPrivateProfileStringW(L"Lan", L"Type", L"", buf, 100, g_SystemConfig.m_strLanguageFile);
  const CString type(buf);
  g_SystemConfig.m_nLanguage = type == L"ENG" ? 1 : 0;
}

CString GetLanguageText(int nNumber, int maxChars) {
  if (maxChars < 1) return CString();
  CString key;
  key.Format(L"%d", nNumber);
  std::vector<wchar_t> buf(static_cast<std::size_t>(maxChars), 0);
  GetPrivateProfileStringW(g_SystemConfig.m_nLanguage == 1 ? L"ENG" : L"KOR", key, L"", buf.data(),
                           static_cast<DWORD>(maxChars), g_SystemConfig.m_strLanguageFile);
  return CString(buf.data());
}
