#pragma once
// The remote client's texts: Language.ini next to the program ("Type" of section "Lan" chooses
// "KOR" or "ENG"; the texts stand in those sections under their decimal numbers). The language
// is chosen once at start-up; each text is read from the file every time it is shown.
#include "platform/base/CString.h"

// Reads "Lan"/"Type" of g_SystemConfig.m_strLanguageFile into g_SystemConfig.m_nLanguage:
// exactly "ENG" gives 1, anything else (empty, "KOR", "eng", no file) 0.
void ReadLanguageChoice();
// Text n in the chosen language, read through a buffer of maxChars characters (so at most
// maxChars - 1 of them); empty when the file, section or key is missing.
CString GetLanguageText(int nNumber, int maxChars = 100);
// The lock texts (31 locked, 32 unlocked) are read with at most 50 characters.
constexpr int kLockTextChars = 50;
