#include "remoteclient/LanguageText.h"

#include <cwchar>
#include <string>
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
  const bool english = g_SystemConfig.m_nLanguage == 1;
  // kMissing stands for a key the file lacks: no text of a language file starts with a control
  // character.
  constexpr const wchar_t* kMissing = L"\x01";
  std::vector<wchar_t> buf(static_cast<std::size_t>(maxChars), 0);
  GetPrivateProfileStringW(english ? L"ENG" : L"KOR", key, kMissing, buf.data(), static_cast<DWORD>(maxChars),
                           g_SystemConfig.m_strLanguageFile);
  if (std::wcscmp(buf.data(), kMissing) != 0) return CString(buf.data());
  const wchar_t* shipped = ShippedLanguageText(nNumber, english);
  if (!shipped) return CString();
  // Cut as the file's text would be.
  return CString(std::wstring(shipped).substr(0, static_cast<std::size_t>(maxChars - 1)).c_str());
}
