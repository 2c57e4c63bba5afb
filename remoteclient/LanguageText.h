#pragma once
// The remote client's texts: Language.ini next to the program ("Type" of section "Lan" chooses
// "KOR" or "ENG"; the texts stand in those sections under their decimal numbers). The language
// is chosen once at start-up; each text is read from the file every time it is shown.
#include "platform/base/CString.h"

// Reads "Lan"/"Type" of g_SystemConfig.m_strLanguageFile into g_SystemConfig.m_nLanguage:
// exactly "ENG" gives 1, anything else (empty, "KOR", "eng", no file) 0.
void ReadLanguageChoice();
// Text n in the chosen language, read through a buffer of maxChars characters (so at most
// maxChars - 1 of them). A number the installation's file lacks (a file laid out before the text
// existed) reads as the text this program shipped with; a number no file holds reads as empty.
CString GetLanguageText(int nNumber, int maxChars = 100);
// The text of the language file this program shipped with (Korean or English), or null when it
// held no such number. Built from data/remote/Language.ini.
const wchar_t* ShippedLanguageText(int number, bool english);
// The lock texts (31 locked, 32 unlocked) are read with at most 50 characters.
constexpr int kLockTextChars = 50;
