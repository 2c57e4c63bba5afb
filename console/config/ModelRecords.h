#pragma once
// The records of the installation model. They hold no pointers (the group zone list and the
// output channel list excepted), so whole tables are copied as plain data.
#include <cstddef>
#include <type_traits>

#include "platform/base/CArray.h"
#include "platform/base/types.h"

// Extents of the model's tables.
constexpr int MAX_ZONE = 160;          // zones of the installation
constexpr int MAX_LUMO = 10;           // Lumo zone output units
constexpr int LUMO_NONE = 200;         // a zone's Lumo unit when it is on none
constexpr int MAX_LUMO_OUTPUT = 16;    // outputs of one Lumo unit
constexpr int MAX_GROUP = 32;          // zone groups
constexpr int MAX_PRESET = 12;         // presets
constexpr int MAX_OUTPUT = 8;          // output channels
constexpr int MAX_INPUT_CH = 16;          // inputs
constexpr int MAX_EQ_BAND = 7;         // EQ bands of an output channel
constexpr int MAX_BRAK = 4;            // Brak units, each serving two output channels
constexpr int MAX_SOURCE = 16;         // source records (sources 1..10 in 0..9)
constexpr int MAX_DEVICE_SOURCE = 10;  // sources kept in Device_Cfg
constexpr int MAX_RM = 4;              // remote microphones
constexpr int MAX_RM_MACRO = 48;       // macros of one remote microphone
constexpr int MAX_EVENT_KIND = 10;     // event kinds of zones and output channels
constexpr int MAX_SC = 12;             // speaker checkers
constexpr int MAX_MONITOR_UNIT = 20;   // units of one monitored kind
constexpr int MONITOR_KINDS = 4;       // PD, PB, SC, AFD
constexpr int RM_ROUTING_SIZE = 1442;  // one remote microphone's routing block
constexpr int BRAK_NO_CHANNEL = 250;   // a Brak input that serves no output channel
constexpr int LEVEL_CODE_OFF = 161;    // level code of the off step
constexpr int EQ_DEFAULT = 12;         // EQ value of a preset without "EQ"
constexpr int ZONE_NAME_CHARS = 16;    // a name of m_ZoneNames, terminator included

// Monitored units (Monitoring_Cfg).
struct _monitoring_info {
  BYTE bUse[MONITOR_KINDS];  // PD, PB, SC, AFD monitored
  int nCount[MONITOR_KINDS];  // units of each kind
  int nSCChannel[MAX_SC];     // channels of SC units 1..12
};

// One input source ("SOURCE %d" of Device_Cfg).
struct _source_info {
  BYTE bUse;
  int nPort;
  int nType;
  BYTE byOrder[MAX_OUTPUT];  // "Order1".."Order8"
  wchar_t szName[20];
};

// One Brak unit: the output channels its two inputs serve.
struct _brak_info {
  BYTE bActive;          // run-time state reported to remote clients
  int nFirstOut;         // output channel 0..7 of the first input; BRAK_NO_CHANNEL = none
  int nSecondOut;        // the same for the second input
  WORD wBrakSources;     // run-time state bits
  wchar_t szName[33];
  int nBrakSel;          // run-time value of the group panel
};

// One zone: an output of a Lumo unit, fed by an output channel.
struct _zone_info {
  BYTE bEnabled;                    // usable on the operation screen
  BYTE bEventOn[MAX_EVENT_KIND];    // run-time flags per event kind
  BYTE bSelected;                   // selected on the operation screen
  int nLumo;                        // Lumo unit 0..9
  int nIndex;                       // output of the unit 0..15
  int nOut;                         // output channel 0..7
  WORD wSources;                    // run-time state bits
  wchar_t szName[32];
  int nNewSlot;
  int nFirstSlot;
  BYTE bEventShown[MAX_EVENT_KIND];  // second set of run-time flags
  BYTE bLastFlag;                    // kept by the settings pages
};

// One zone group (Group_Cfg).
struct _group_info {
  BYTE bUse;
  wchar_t szName[33];
  CArray<int, int> arZones;  // 0-based zone indexes in file order
};

// A group as a bit mask: bit z % 16 of word z / 16 for zone index z.
struct _group_mask {
  WORD wUse;
  WORD wZoneMask[MAX_ZONE / 16];
};

// One preset (Preset_Cfg). Levels are device level codes.
struct _preset_info {
  WORD wSource;
  int nZoneCnt;
  BYTE bZone[MAX_ZONE];
  int nGroupCnt;
  BYTE bGroup[MAX_GROUP];
  wchar_t szName[32];  // empty = empty slot
  BYTE byOutput[MAX_OUTPUT];
  BYTE byInput[MAX_INPUT_CH];
  BYTE byMixing[MAX_OUTPUT][MAX_INPUT_CH];
  BYTE byEq[MAX_OUTPUT][MAX_EQ_BAND];
  WORD wOutputSource[MAX_OUTPUT];
};

// One remote-microphone macro (RM1_Cfg..RM4_Cfg).
struct _rm_macro {
  BYTE bUsed;              // listed in the file
  BYTE nZoneCnt;           // "Zone_cnt" as read, in 8 bits
  BYTE bZone[MAX_ZONE];    // flag of zone index i (zone number i + 1)
};

// One output channel, run-time only.
struct _output_channel {
  BYTE bInUse;
  WORD wState;                  // busy state by event kind; non-zero = busy
  BYTE byValue;                 // reported to remote clients with the first event flag
  BYTE bKind[MAX_EVENT_KIND];   // event flags
  BYTE bOverride;               // lamp forced off
  BYTE bBrakServed;             // served by a Brak unit
  CArray<int, int> arZones;     // kept by the operation screen
};

// One remote-client connection or on-air entry.
struct _connect_info {
  int nClient;
  wchar_t szAddress[16];
  wchar_t szUserID[67];
};

static_assert(std::is_trivially_copyable_v<_zone_info> && std::is_trivially_copyable_v<_preset_info> &&
              std::is_trivially_copyable_v<_rm_macro> && std::is_trivially_copyable_v<_connect_info>);
