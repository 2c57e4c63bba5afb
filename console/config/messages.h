#pragma once
// The console's private window messages, all in one place so that no two share a number.
// Private messages count from WM_USER (0x0400), which the window layer defines; the base is
// written out here so that this header does not depend on the window layer.
#include "platform/base/types.h"

constexpr UINT WM_CONSOLE_USER = 0x0400;

// ---- Logs and start-up ------------------------------------------------------------------------
// Sent to the log viewer after each operation-log entry (wParam, lParam 0).
constexpr UINT WM_EVENTLOG_UPDATE = WM_CONSOLE_USER + 51;
// Sent to the log viewer after the logs rolled over to a new day, before the entry's update.
constexpr UINT WM_EVENTLOG_NEWDAY = WM_CONSOLE_USER + 165;
// Sent to the skin store's notify window while the pictures load: wParam = progress step
// 0..102, lParam = 0.
constexpr UINT WM_STARTUP_PROGRESS = WM_CONSOLE_USER + 49;

// ---- The link to the audio server and the controller ------------------------------------------
// Link object, queue and threads.
constexpr UINT WM_NET_LINK_ACTIVITY = WM_CONSOLE_USER + 43;  // sent: 1 datagram received, 0 no socket
constexpr UINT WM_NET_LINK_STATE = WM_CONSOLE_USER + 75;     // posted to the view: 1 up, 0 down
constexpr UINT WM_NET_COMM_ALARM = WM_CONSOLE_USER + 166;    // sent to the view

// Datagrams of the audio server.
constexpr UINT WM_NET_PLAYER_RESULT = WM_CONSOLE_USER + 42;  // posted: result code
constexpr UINT WM_NET_CONNECT_LIST = WM_CONSOLE_USER + 93;   // sent to the view

// Controller answers and audio reports. "record" = pointer valid only during the call.
constexpr UINT WM_NET_EVENT_STATE = WM_CONSOLE_USER + 32;        // posted: lamp group, 1 set / 0
constexpr UINT WM_NET_SOURCE_ANSWER = WM_CONSOLE_USER + 37;      // sent: length + 1, record
constexpr UINT WM_NET_PLAYER_EVENT = WM_CONSOLE_USER + 38;       // position, length
constexpr UINT WM_NET_TUNER_ANSWER = WM_CONSOLE_USER + 46;       // sent: length + 1, record
constexpr UINT WM_NET_CONTROLLER_TEXT = WM_CONSOLE_USER + 47;    // sent: 1, 0
constexpr UINT WM_NET_LEVELS = WM_CONSOLE_USER + 62;             // posted: 1 from the files
constexpr UINT WM_NET_ZONE_STATE = WM_CONSOLE_USER + 64;         // sent: unit, record (32-bit word)
constexpr UINT WM_NET_PLAYER_EVENT_END = WM_CONSOLE_USER + 66;   // sent
constexpr UINT WM_NET_CD_TIME = WM_CONSOLE_USER + 191;          // sent: track, length << 16 | position
constexpr UINT WM_NET_FIRE_SENSOR = WM_CONSOLE_USER + 69;        // sent: on, record {unit, word}
constexpr UINT WM_NET_PWTIMER_EVENT = WM_CONSOLE_USER + 72;      // sent: on
constexpr UINT WM_NET_PRESET_STATE = WM_CONSOLE_USER + 77;       // sent: preset, 255 none
constexpr UINT WM_NET_PLAYER_165 = WM_CONSOLE_USER + 79;         // posted: position, length
constexpr UINT WM_NET_FIRE_SCENARIO = WM_CONSOLE_USER + 81;      // posted: scenario, step
constexpr UINT WM_NET_EPMIC_STATE = WM_CONSOLE_USER + 88;        // sent: 1 on
constexpr UINT WM_NET_NORMAL_MACRO_ON = WM_CONSOLE_USER + 89;    // sent: unit, input
constexpr UINT WM_NET_NORMAL_MACRO_OFF = WM_CONSOLE_USER + 90;   // sent: unit, input
constexpr UINT WM_NET_ZONE_PRIORITY = WM_CONSOLE_USER + 94;      // sent: unit, input
constexpr UINT WM_NET_ZONE_PRIORITY_OFF = WM_CONSOLE_USER + 100; // sent: unit, input
constexpr UINT WM_NET_VOLUME_RECEIVED = WM_CONSOLE_USER + 104;   // posted to the view
constexpr UINT WM_NET_PLAYER_FILE_END = WM_CONSOLE_USER + 111;   // sent
constexpr UINT WM_NET_EM_ZONE_STATE = WM_CONSOLE_USER + 114;     // sent: on, record {unit, word}
constexpr UINT WM_NET_EPMIC_SENSOR = WM_CONSOLE_USER + 115;      // sent: on, record {unit, word}
constexpr UINT WM_NET_K_TABLE = WM_CONSOLE_USER + 116;           // posted
constexpr UINT WM_NET_SCENARIO_KEYS = WM_CONSOLE_USER + 117;     // posted to the view
constexpr UINT WM_NET_TABLE_KEYS = WM_CONSOLE_USER + 190;        // posted to the view
constexpr UINT WM_NET_SOURCE_STATUS = WM_CONSOLE_USER + 140;     // sent: 8, record
constexpr UINT WM_NET_EXT_EVENT_ON = WM_CONSOLE_USER + 158;      // sent
constexpr UINT WM_NET_EXT_EVENT_OFF = WM_CONSOLE_USER + 159;     // sent
constexpr UINT WM_NET_LUMO_STATE = WM_CONSOLE_USER + 163;        // sent to the view: unit

// Remote-client requests. Each message carries every value of its request (the receiver keeps
// none of them for the screen to read later), or a record valid during a sent message's call.
// 'p': wParam on/off; lParam bit 0 "all zones", bit 1 a source value is carried, bits 16..31
// the value.
constexpr UINT WM_NET_REMOTE_ZONES = WM_CONSOLE_USER + 107;
// 'q' (sent): wParam bit 0 on/off, bits 8..15 the Brak units selected (one bit each); lParam
// points to the source mask.
constexpr UINT WM_NET_REMOTE_SOURCES = WM_CONSOLE_USER + 108;
constexpr UINT WM_NET_REMOTE_R = WM_CONSOLE_USER + 110;
constexpr UINT WM_NET_REMOTE_POWER = WM_CONSOLE_USER + 112;
constexpr UINT WM_NET_REMOTE_SOURCE_SELECT = WM_CONSOLE_USER + 118;
// 'u': wParam the select flag; lParam bits 0..7 the user number the client gives (not trusted),
// bits 8..15 the group, bits 16..23 the requesting client's slot, by which the operation screen
// finds the account of that client's session.
constexpr UINT WM_NET_REMOTE_USER = WM_CONSOLE_USER + 119;
constexpr UINT WM_NET_REMOTE_ZONE_MASK = WM_CONSOLE_USER + 120;
constexpr UINT WM_NET_REMOTE_TRANSPORT = WM_CONSOLE_USER + 134;
// '.': lParam bytes 0..3 the unit command (kind, unit, switch, value).
constexpr UINT WM_NET_REMOTE_DEVICE_CMD = WM_CONSOLE_USER + 141;
constexpr UINT WM_NET_REMOTE_INPUT_LEVEL = WM_CONSOLE_USER + 142;
constexpr UINT WM_NET_REMOTE_OUTPUT_LEVEL = WM_CONSOLE_USER + 143;
constexpr UINT WM_NET_REMOTE_EQ = WM_CONSOLE_USER + 144;
constexpr UINT WM_NET_REMOTE_PCPLAY = WM_CONSOLE_USER + 150;
constexpr UINT WM_NET_REMOTE_Z = WM_CONSOLE_USER + 154;

// Monitored units.
constexpr UINT WM_NET_PD_STATUS = WM_CONSOLE_USER + 124;   // posted: unit index
constexpr UINT WM_NET_PB_STATUS = WM_CONSOLE_USER + 125;
constexpr UINT WM_NET_SC_STATUS = WM_CONSOLE_USER + 126;
constexpr UINT WM_NET_AFD_STATUS = WM_CONSOLE_USER + 127;
constexpr UINT WM_NET_DEVICE_ERROR = WM_CONSOLE_USER + 133;  // kind, unit index; -1 all units
constexpr UINT WM_NET_UNIT_VERSION = WM_CONSOLE_USER + 135;  // posted: kind, unit index

// ---- Main view and screens ---------------------------------------------------------------------
// Sent by the device control page to the main view when its start-up device commands are sent.
constexpr UINT WM_STARTUP_DONE = WM_CONSOLE_USER + 76;
// Posted by the operation screen to the device control page: send the start-up key commands.
constexpr UINT WM_DEVICE_INIT_KEYS = WM_CONSOLE_USER + 63;
// Sent by the main view to the operation screen after a log-in changed the operator's rights.
constexpr UINT WM_USER_RIGHTS_CHANGED = WM_CONSOLE_USER + 80;
// Sent by the main view to the operation screen once Last.cfg has been read (also without one).
constexpr UINT WM_LAST_STATE_LOADED = WM_CONSOLE_USER + 106;
// Sent by the on-air list to the main view: disconnect the client of m_StopOnAirRequest.
constexpr UINT WM_STOP_ONAIR_REQUEST = WM_CONSOLE_USER + 109;
// ---- Device control page ------------------------------------------------------------------------
// Posted by the level controls to the control page, which sends them on: one input (wParam
// strip, lParam level), one output (wParam output, lParam level), one EQ band (wParam band |
// output << 8, lParam fader position), all 16 inputs and all 8 outputs (no parameters).
constexpr UINT WM_INPUT_LEVEL_CHANGED = WM_CONSOLE_USER + 39;
constexpr UINT WM_OUTPUT_LEVEL_CHANGED = WM_CONSOLE_USER + 40;
constexpr UINT WM_EQ_LEVEL_CHANGED = WM_CONSOLE_USER + 41;
constexpr UINT WM_OUTPUT_LEVELS_SEND = WM_CONSOLE_USER + 85;
constexpr UINT WM_INPUT_LEVELS_SEND = WM_CONSOLE_USER + 86;
// Sent by the group panel to the control page while a schedule entry borrows a source device:
// a CD player keeps its track (wParam port code) and gets it back; the tuner takes a preset
// (wParam preset) and returns to the one before.
constexpr UINT WM_CD_RESUME_TRACK = WM_CONSOLE_USER + 95;
constexpr UINT WM_CD_PLAY_TRACK = WM_CONSOLE_USER + 96;
constexpr UINT WM_TUNER_SET_PRESET = WM_CONSOLE_USER + 97;
constexpr UINT WM_TUNER_RESTORE_PRESET = WM_CONSOLE_USER + 98;
// Posted by the tuner panel to itself: redraw the preset number and texts.
constexpr UINT WM_TUNER_REDRAW = WM_CONSOLE_USER + 99;

// ---- Operation screen ---------------------------------------------------------------------------
// To the group panel: the zone settings changed (returns 0); a mixing level of the mixing dialog
// (wParam low byte input channel, second byte output; lParam volume index).
constexpr UINT WM_ZONE_SETTINGS_CHANGED = WM_CONSOLE_USER + 52;
constexpr UINT WM_MIX_VOLUME = WM_CONSOLE_USER + 57;
// To the preset editor: the operation screen's preset panel stored or removed a preset.
constexpr UINT WM_PRESETS_CHANGED = WM_CONSOLE_USER + 74;
// To the operation screen from the settings pages.
constexpr UINT WM_SOURCE_MACRO_CHANGED = WM_CONSOLE_USER + 53;
constexpr UINT WM_SOURCE_CONFIG_CHANGED = WM_CONSOLE_USER + 70;   // posted
constexpr UINT WM_OUTPUT_LAYOUT_CHANGED = WM_CONSOLE_USER + 71;
constexpr UINT WM_MONITOR_CONFIG_CHANGED = WM_CONSOLE_USER + 132; // posted
// Posted by the device outputs page to the device page: wParam channel 0..7, lParam 1 on, 0 off.
constexpr UINT WM_OUTPUT_CHANNEL_SWITCHED = WM_CONSOLE_USER + 83;
// The settings pages' zone and group editors: a group button toggled (posted to the page itself;
// wParam group 0..31, lParam its new flag), a number selector or the microphone selector chosen
// (wParam the selector's index or the item, lParam the item or 0), and the normal macro editor's
// save reported to the page that opened it.
constexpr UINT WM_GROUP_TOGGLED = WM_CONSOLE_USER + 58;
constexpr UINT WM_COMBO_SELECTED = WM_CONSOLE_USER + 55;
constexpr UINT WM_COMBOBOX_SELECTED = WM_CONSOLE_USER + 33;
constexpr UINT WM_COMBOBOX_SELECTED_ALT = WM_CONSOLE_USER + 68;
constexpr UINT WM_NORMAL_MACRO_SAVED = WM_CONSOLE_USER + 87;
// Sent to the emergency router screen when the zone layout changed the Lumo units in use.
constexpr UINT WM_LUMO_UNITS_CHANGED = WM_CONSOLE_USER + 91;
// Posted to the operation screen: refresh every event lamp.
constexpr UINT WM_EVENT_LAMPS_REFRESH = WM_CONSOLE_USER + 73;
// Sent by the group panel to the operation screen: play a chime (wParam 1; lParam 0 the start
// chime file, 1 the end chime file).
constexpr UINT WM_CHIME_PLAY = WM_CONSOLE_USER + 168;
// The weekly schedule, sent by the scheduler thread (and the schedule editor's stop button) to
// the group panel. START: wParam entry, lParam 1 start / 0 end; SOURCE: wParam entry, lParam 1
// play / 0 stop; RELEASE: wParam entry. Bits 8..15 of lParam, when not 0, name the entry's
// weekday + 1; without them the handler takes today's. IDLE: wParam weekday, lParam entry.
// PREPARE_LIST: wParam points to {int weekday, int entry} for the call.
constexpr UINT WM_SCHEDULE_START = WM_CONSOLE_USER + 35;
constexpr UINT WM_SCHEDULE_SOURCE = WM_CONSOLE_USER + 36;
constexpr UINT WM_SCHEDULE_IDLE = WM_CONSOLE_USER + 105;
constexpr UINT WM_SCHEDULE_SOURCE_RELEASE = WM_CONSOLE_USER + 151;
constexpr UINT WM_SCHEDULE_PREPARE_LIST = WM_CONSOLE_USER + 155;
// Posted to the operation screen: show the refused play list's message.
constexpr UINT WM_SCHEDULE_MESSAGE = WM_CONSOLE_USER + 167;
// Sent by the weekly scheduler thread to the operation screen at each wake: the screen runs the
// schedule pass on its own thread, where the configuration and the panels live.
constexpr UINT WM_SCHEDULER_PASS = WM_CONSOLE_USER + 169;
// Sent to the scheduler screen by a layout save before it carries the week: a week save still
// writing is waited for, so that the two never write the day files at once and the carry starts
// from the week that save wrote (wParam, lParam 0; answers 0).
constexpr UINT WM_SCHEDULER_FINISH_SAVE = WM_CONSOLE_USER + 182;
// Sent to the scheduler screen by a layout save that rewrites day files: edits of the screen not
// yet saved are asked about and, when the operator agrees, saved first (the reload after the
// layout save would lose them). Answers 1 when the layout save may go on, 0 when it stops.
constexpr UINT WM_SCHEDULER_KEEP_EDITS = WM_CONSOLE_USER + 183;
// Posted to the system panel: wParam the PCEM state.
constexpr UINT WM_PCEM_LAMP = WM_CONSOLE_USER + 92;
// Posted to the monitor dialogs for a remote client's unit command (wParam unit).
constexpr UINT WM_MON_PD_POWER_SWITCH = WM_CONSOLE_USER + 128;  // lParam 1 on
constexpr UINT WM_MON_SC_CONFIRM = WM_CONSOLE_USER + 129;
constexpr UINT WM_MON_SC_TEST = WM_CONSOLE_USER + 130;
constexpr UINT WM_MON_AFD_TEST = WM_CONSOLE_USER + 131;
// Posted by the monitor dialogs to the operation screen.
constexpr UINT WM_MON_PD_POWER_STATE = WM_CONSOLE_USER + 137;
constexpr UINT WM_MON_UNIT_ERROR = WM_CONSOLE_USER + 138;       // wParam kind 2 or 3, lParam error
constexpr UINT WM_MON_PD_POWER_LAMP = WM_CONSOLE_USER + 152;
// A unit panel to its monitor dialog: the operator clicked the unit (wParam the panel's id).
constexpr UINT WM_MON_UNIT_SELECT = WM_CONSOLE_USER + 121;
// An SC or AFD panel to its dialog: the operator clicked a channel's name (wParam the panel's
// id, lParam the channel).
constexpr UINT WM_MON_SC_CHANNEL_SELECT = WM_CONSOLE_USER + 122;
constexpr UINT WM_MON_AFD_CHANNEL_SELECT = WM_CONSOLE_USER + 123;
// Posted to the PD dialog after the whole system was switched (wParam 1 on; lParam 1 = do not
// record the power states).
constexpr UINT WM_MON_PD_SYSTEM_POWER = WM_CONSOLE_USER + 136;
// Posted every second by the monitor dialogs to the system panel: wParam 1 = some unit in use
// does not answer (SC, AFD: or has a faulty channel).
constexpr UINT WM_MON_PD_STATE = WM_CONSOLE_USER + 145;
constexpr UINT WM_MON_PB_STATE = WM_CONSOLE_USER + 146;
constexpr UINT WM_MON_SC_STATE = WM_CONSOLE_USER + 147;
constexpr UINT WM_MON_AFD_STATE = WM_CONSOLE_USER + 148;

// Sent by the unit version window to the main view when it closes.
constexpr UINT WM_CLEAR_DEVICE_FLAGS = WM_CONSOLE_USER + 162;

// ---- Hand-overs from the link's receiver to the interface thread ------------------------------
// What the receiver took, passed on for the work that reads the configuration: that work runs on
// the interface thread, which owns the configuration.
// Posted to the view: the controller's scenario keys were taken (the link keeps the latest).
constexpr UINT WM_NET_SCENARIO_ANSWER = WM_CONSOLE_USER + 192;
// Posted to the view: the acknowledgement of the scenario frame with sequence byte wParam.
constexpr UINT WM_NET_SCENARIO_ACK = WM_CONSOLE_USER + 193;
// Sent to the operation screen: a Lumo unit's inputs changed, record _lumo_inputs_change.
constexpr UINT WM_NET_LUMO_INPUTS = WM_CONSOLE_USER + 194;
// Sent to the device control page: one file of the PC player's list, record _mp3_list.
constexpr UINT WM_NET_PLAYER_FILE = WM_CONSOLE_USER + 195;

// Sent by the link's receiver to the view: a remote client's download request (wParam the
// request's opcode, lParam the client's slot), answered on the view's thread; returns 1.
constexpr UINT WM_NET_REMOTE_DOWNLOAD = WM_CONSOLE_USER + 196;
// Posted by the link's receiver to the device control page: the audio server's audio is not ready
// (status class 10, code 1): lParam is the audio command it refused (group << 8 | code), or -1
// when the status says only that an outage began (its output failed or lost its device).
constexpr UINT WM_NET_AUDIO_NOT_READY = WM_CONSOLE_USER + 197;
// Posted likewise: the audio server's output plays again (status class 10, code 4).
constexpr UINT WM_NET_AUDIO_READY = WM_CONSOLE_USER + 198;
