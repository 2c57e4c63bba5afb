#pragma once
// Small helpers shared by the console's subsystems: the volume scale, the local IPv4 address,
// the scheduler's built-in warning texts and the display names of schedule source types.
#include "common/panels/VolumeSteps.h"
#include "platform/base/CString.h"

// The PC's IPv4 address in dotted-decimal form (buffer of at least 16 bytes); the empty text
// when there is none.
void GetLocalIPAddress(char* buf);

// Built-in scheduler texts 182 to 188 in English or Korean; any other number gives the empty
// text. Returns out.
CString& GetScheduleMessage(int number, CString& out, BOOL bEnglish);

// The file name of a path: the text after its last separator, '\\' or '/' (a path may be written
// with either), or the whole path when it has none.
CString PathFileName(const CString& path);

// Display name of a schedule entry's source type: "PC", "Timer", "TTS", otherwise "Trell".
CString& GetScheduleSourceTypeName(int type, CString& out);
