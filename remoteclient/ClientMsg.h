#pragma once
// The remote client's private window messages. The receive thread reports to the main view and to
// the operation screen with them; the panels and popups use the rest among themselves.
#include "platform/ui/winuser.h"

// The client's scroll bars and faders: a drag step, and a step of an arrow or the track.
constexpr UINT WM_CLIENT_IMGSCROLL_TRACK = WM_USER + 5;
constexpr UINT WM_CLIENT_IMGSCROLL_POS = WM_USER + 6;
constexpr UINT WM_CLIENT_SEND_INPUT_LEVEL = WM_USER + 9;
constexpr UINT WM_CLIENT_SEND_OUTPUT_LEVEL = WM_USER + 10;
constexpr UINT WM_CLIENT_SEND_EQ = WM_USER + 11;
constexpr UINT WM_CLIENT_LOGIN_RESULT = WM_USER + 13;
constexpr UINT WM_CLIENT_SEND_LOGIN = WM_USER + 14;
constexpr UINT WM_CLIENT_CONFIG_PROGRESS = WM_USER + 15;
constexpr UINT WM_CLIENT_EM_LAMP = WM_USER + 59;
constexpr UINT WM_CLIENT_ZONE_STATE = WM_USER + 60;
constexpr UINT WM_CLIENT_SOURCE_BITS = WM_USER + 61;
constexpr UINT WM_CLIENT_GRID_SELECT = WM_USER + 62;
constexpr UINT WM_CLIENT_OUTPUT_STATE = WM_USER + 63;
constexpr UINT WM_CLIENT_CLOSE_PROGRAM = WM_USER + 64;
constexpr UINT WM_CLIENT_LINK_ACTIVITY = WM_USER + 65;
constexpr UINT WM_CLIENT_PRESET_STATE = WM_USER + 66;
constexpr UINT WM_CLIENT_INPUT_LEVEL = WM_USER + 67;
constexpr UINT WM_CLIENT_OUTPUT_LEVEL = WM_USER + 68;
constexpr UINT WM_CLIENT_LEVEL_OTHER = WM_USER + 69;
constexpr UINT WM_CLIENT_EQ_VALUE = WM_USER + 70;
constexpr UINT WM_CLIENT_SOURCE_STATE = WM_USER + 71;
constexpr UINT WM_CLIENT_SESSION_END = WM_USER + 72;
constexpr UINT WM_CLIENT_POWER_STATE = WM_USER + 73;
constexpr UINT WM_CLIENT_SYSTEM_LOCK = WM_USER + 74;
constexpr UINT WM_CLIENT_SOURCE_ANSWER = WM_USER + 75;
constexpr UINT WM_CLIENT_PC_LIST = WM_USER + 77;
constexpr UINT WM_CLIENT_TUNER_TEXT = WM_USER + 78;
constexpr UINT WM_CLIENT_DECK_KEY = WM_USER + 79;
constexpr UINT WM_CLIENT_LEVELS = WM_USER + 81;
constexpr UINT WM_CLIENT_BUSY_CLEAR = WM_USER + 82;
constexpr UINT WM_CLIENT_AFD_CHANNEL_SELECT = WM_USER + 83;
constexpr UINT WM_CLIENT_AFD_TEST = WM_USER + 84;
constexpr UINT WM_CLIENT_PD_POWER = WM_USER + 85;
constexpr UINT WM_CLIENT_SC_CHANNEL_SELECT = WM_USER + 87;
constexpr UINT WM_CLIENT_SC_CONFIRM = WM_USER + 88;
constexpr UINT WM_CLIENT_SC_TEST = WM_USER + 89;
constexpr UINT WM_CLIENT_PD_UPDATE = WM_USER + 90;
constexpr UINT WM_CLIENT_PD_POWER_ALL = WM_USER + 91;
constexpr UINT WM_CLIENT_PD_ALERT = WM_USER + 93;
constexpr UINT WM_CLIENT_PB_UPDATE = WM_USER + 94;
constexpr UINT WM_CLIENT_SC_UPDATE = WM_USER + 95;
constexpr UINT WM_CLIENT_UNIT_ALERT = WM_USER + 96;
constexpr UINT WM_CLIENT_AFD_UPDATE = WM_USER + 97;
constexpr UINT WM_CLIENT_PD_STATUS = WM_USER + 98;
constexpr UINT WM_CLIENT_PB_STATUS = WM_USER + 99;
constexpr UINT WM_CLIENT_SC_STATUS = WM_USER + 100;
constexpr UINT WM_CLIENT_AFD_STATUS = WM_USER + 101;
constexpr UINT WM_CLIENT_UNIT_SWITCH = WM_USER + 102;
constexpr UINT WM_CLIENT_MON_PD_STATE = WM_USER + 103;
constexpr UINT WM_CLIENT_MON_PB_STATE = WM_USER + 104;
constexpr UINT WM_CLIENT_MON_SC_STATE = WM_USER + 105;
constexpr UINT WM_CLIENT_MON_AFD_STATE = WM_USER + 106;
constexpr UINT WM_CLIENT_PANEL_VALUES = WM_USER + 107;
// Posted by the receive thread to the operation screen: this PC's audio server refused an audio
// command because its audio is not ready (status class 10, code 1).
constexpr UINT WM_CLIENT_AUDIO_NOT_READY = WM_USER + 108;
