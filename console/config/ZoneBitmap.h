#pragma once
// The zone bitmap text of the weekly schedule: 40 lower-case hexadecimal characters for 20
// bytes, zone 8k + j being bit j of byte k (zones 0 to 159).
#include "platform/base/CString.h"

// Replaces a comma list of zone numbers by the bitmap text of its first count entries. Numbers
// outside 0..159 are left out; a count beyond the list takes the entries present.
void ZoneListToHex(int count, CString& text);
// Replaces a bitmap text by the ascending comma list of its zones; a text without any zone
// (or empty) is left as it is. A pair that is not hexadecimal counts as no zone and is noted
// in the debug log.
void HexToZoneList(CString& text);
// The value of a hexadecimal text (an optional "0x" first); -1 for any other character.
int ParseHexByte(const char* text);
