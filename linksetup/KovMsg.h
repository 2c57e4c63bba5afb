#pragma once
// The setup tool's private window messages and resource numbers.
#include "platform/ui/winuser.h"

// Sent by the receive thread for each module frame it cut: wParam the module (0..3), lParam the
// channel (0..5); the frame waits in g_ParsingData's frame buffer of that module and channel.
constexpr UINT WM_KOV_FRAME = WM_USER + 100;
// Posted by the setup dialog to itself: shows the start-up checks' messages once the main
// window's loop runs.
constexpr UINT WM_KOV_SETTINGS_REPORT = WM_USER + 101;

constexpr UINT IDD_KOVEX_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 132;
constexpr UINT IDD_SETUP_KOV = 129;
constexpr UINT IDD_SECRET_LOG = 130;
constexpr UINT IDD_USER_SETUP = 131;

// Main dialog: the channel captions 1..12.
constexpr int IDC_CAPTION_FIRST = 1010;
// Traffic log window.
constexpr int IDC_LOG_TEXT = 1006;
constexpr int IDC_LOG_CLEAR = 1007;
constexpr int IDC_LOG_SAVE = 1000;
// User command editor: the device name and the first byte box (of command 1).
constexpr int IDC_USER_DEVICE = 1008;
constexpr int IDC_USER_BYTE_FIRST = 1009;
// Setup dialog: the port and baud lists, the first of the 12 channel lists, the user command
// editor's button.
constexpr int IDC_SETUP_PORT = 1003;
constexpr int IDC_SETUP_BAUD = 1004;
constexpr int IDC_SETUP_KIND_FIRST = 1005;
constexpr int IDC_SETUP_USER_COMMAND = 1022;
