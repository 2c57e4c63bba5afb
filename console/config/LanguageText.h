#pragma once
// The operator's texts of the language file by their number, in the language chosen by
// m_bEnglish of g_GrolbalControl (section "ENG" or "KOR"). A number the installation's file
// lacks (a file laid out before the text existed) reads as the text this program shipped with;
// a number no file holds reads as empty.
#include "platform/base/CString.h"

CString GetLanguageText(int nNumber);

// The text of the language file this program shipped with (Korean or English), or null when it
// held no such number. Built from data/INI/Language.QXF.
const wchar_t* ShippedLanguageText(int number, bool english);
