#pragma once
// Records of the weekly schedule, the play lists, the fire scenarios, the fire inputs, the normal
// macros and the EP MIC / TIMER / CIVIL selections. All are plain data without pointers: the
// screens and the week-save thread copy whole tables of them as blocks.
#include <type_traits>

#include "console/config/ModelRecords.h"
#include "platform/base/types.h"

constexpr int WEEK_DAYS = 7;               // weekdays, 0 = Sunday
constexpr int MAX_SCHEDULE_ENTRY = 80;     // schedule entries of one weekday
constexpr int MAX_PLAY_LIST = 599;         // play lists of Sch_mp3_Cfg, numbered 1..599
constexpr int MAX_SCENARIO = 161;          // 160 sensor scenarios and the extra one
constexpr int SCENARIO_EXTRA = 160;        // index of the extra scenario
constexpr int MAX_SCENARIO_STEP = 32;      // steps of one scenario
constexpr int MAX_FIRE_INPUT = MAX_LUMO * MAX_LUMO_OUTPUT;  // 16 inputs on each Lumo unit
constexpr int MAX_NORMAL_MACRO = 16;       // normal macros
constexpr int MP3_TEXT_CHARS = 260;        // text of an audio-file list entry, terminator included

// Schedule entry types.
constexpr BYTE SCHEDULE_TYPE_PC = 0;       // a play list through the audio server
constexpr BYTE SCHEDULE_TYPE_TUNER = 1;    // a Trell tuner preset
constexpr BYTE SCHEDULE_TYPE_CD = 2;       // 2..5: a Trell CD track (2 + the player's model)
constexpr BYTE SCHEDULE_TYPE_TIMER = 80;   // 'P': a play list of the timer source
constexpr BYTE SCHEDULE_TYPE_TTS = 99;     // 'c'

// One weekly schedule entry (one section of a day file).
struct _scheduler_list2 {
  wchar_t szName[32];            // "Name", at most 31 characters
  BYTE byStartHour, byStartMin, byStartSec;  // "Start_Time"
  BYTE byEndHour, byEndMin, byEndSec;        // "End_Time"
  WORD wSource;                  // "Source": bit i = source button i + 1
  BYTE byType;                   // "Type"
  BYTE byZoneCnt;                // "Zone_cnt" as read
  BYTE byGroupCnt;               // "Group_cnt" as read
  BYTE byTrack;                  // "Track": tuner preset or CD track, from 1
  BYTE bZone[MAX_ZONE];          // zone number z chosen on its own
  BYTE bGroup[MAX_GROUP];        // group number g chosen
  wchar_t szFile[260];           // "FILE", at most 259 characters
  int nListIndex;                // "List_Index": play list 1..599 of types 0 and 80, else 0
};

// One step of a fire scenario.
struct _scenario_step {
  WORD wDuration;                // seconds
  BYTE byTrack;                  // emergency message number
  BYTE bZone[MAX_ZONE];          // zone number z takes part
};

// One fire scenario.
struct _scenario_info {
  BYTE byStepCnt;                // steps in use, 0..32
  BYTE bUse;                     // not stored for the extra scenario
  wchar_t szName[32];            // at most 31 characters
  _scenario_step Steps[MAX_SCENARIO_STEP];
};

// One fire input (index unit x 16 + input); its group flags are m_FireGroupMatrix.
struct _fire_input {
  BYTE bConfigured;              // named by a "FIRE %d" section
  int nLumo;                     // unit 0..9
  int nOffset;                   // input 0..15
  BYTE bZone[MAX_ZONE];          // zone number z reached
  BYTE byType;                   // 0 fire sensor, 1 normal-macro input, 2 EP MIC input
  int nNum;                      // macro run by a normal-macro input
};

// One normal macro ("Normal %d").
struct _normal_macro {
  BYTE bUsed;                    // some zone was loaded
  BYTE bZone[MAX_ZONE];          // zone number z
  WORD wSource;                  // "Source"
};

// The zones and groups of EP MIC, TIMER or CIVIL.
struct _eptimer_group {
  BYTE bZone[MAX_ZONE];          // zone number z (written as z + 1)
  BYTE bGroup[MAX_GROUP];        // group number g
};

// One entry of an audio-file list (528 bytes where text is UTF-16; a wire form converts the text).
struct _mp3_list {
  BYTE byMark;                   // 0 in every entry the model makes
  int nValue;                    // 0 in every entry the model makes
  wchar_t szText[MP3_TEXT_CHARS];  // file name or full path, at most 259 characters
};

// A copy of the whole week, taken or given back as one block under the week lock.
struct _week_schedule {
  int nListNum[WEEK_DAYS];
  _scheduler_list2 List[MAX_SCHEDULE_ENTRY][WEEK_DAYS];
};

static_assert(std::is_trivially_copyable_v<_scheduler_list2> && std::is_trivially_copyable_v<_scenario_info> &&
              std::is_trivially_copyable_v<_fire_input> && std::is_trivially_copyable_v<_normal_macro> &&
              std::is_trivially_copyable_v<_eptimer_group> && std::is_trivially_copyable_v<_mp3_list> &&
              std::is_trivially_copyable_v<_week_schedule>);
