#pragma once
// The operator's texts of the language file by their number, in the language chosen by
// m_bEnglish of g_GrolbalControl (section "ENG" or "KOR"); a missing text reads as empty.
#include "platform/base/CString.h"

CString GetLanguageText(int nNumber);
