#pragma once
// The audio server's private window messages, timers and control ids.
#include "platform/ui/winuser.h"

// Messages of COrvexView.
constexpr UINT WM_SRV_CD_COMMAND = WM_USER + 256;      // CD code, track
constexpr UINT WM_SRV_PLAYER_COMMAND = WM_USER + 257;  // player code, volume value or the path's buffer (sent)
constexpr UINT WM_SRV_LIST_COMMAND = WM_USER + 258;    // list code 0x42..0x45, client number
constexpr UINT WM_SRV_CAPTURE_COMMAND = WM_USER + 259;  // '1' start, '2' stop
constexpr UINT WM_SRV_BUTTON = WM_USER + 276;           // 0 pressed, 1 released, 2 moved; button index
constexpr UINT WM_SRV_STATUS_LISTEN = WM_USER + 2010;   // status class 1
constexpr UINT WM_SRV_STATUS_CLIENT = WM_USER + 2011;   // status class 2
constexpr UINT WM_SRV_REMOTE_MUTE = WM_USER + 2012;     // 1, flag
constexpr UINT WM_SRV_STATUS_SESSION = WM_USER + 2015;  // status class 3
constexpr UINT WM_SRV_STATUS_SERVER = WM_USER + 2017;   // status class 10
constexpr UINT WM_SRV_THREAD_ENDED = WM_USER + 2020;    // worker 1..5
constexpr UINT WM_SRV_WORKER_ENDED = WM_USER + 2021;    // the RemoteLink client session ended
constexpr UINT WM_SRV_SENDER_LOGGED_IN = WM_USER + 2022;  // 0, the AudioLink sender (sent): its capture chain
constexpr UINT WM_SRV_STATUS_AUDIO = WM_USER + 2025;    // status class 5
constexpr UINT WM_SRV_STATUS_CAPTURE = WM_USER + 2030;  // status class 4
constexpr UINT WM_SRV_QUIT = WM_USER + 2035;            // 1, 0
constexpr UINT WM_SRV_AUDIO_LOST = WM_USER + 2040;      // 0, 0: the sound output lost its device

// Received bytes of the controller's port, sent by the watch thread to CDlg_Communication.
constexpr UINT WM_COMM_RXCHAR = WM_USER + 7;  // count, port number

// Timers.
constexpr UINT_PTR TIMER_CD_TIME = 3000;
constexpr UINT_PTR TIMER_PLAYER1_TIME = 3001;
constexpr UINT_PTR TIMER_WATCHDOG = 3003;
constexpr UINT_PTR TIMER_PLAYER2_TIME = 3004;
constexpr UINT_PTR TIMER_SERIAL_PARSE = 8001;
constexpr UINT_PTR TIMER_AUDIO_RETRY = 3005;  // while audio is not ready: the output is tried again
constexpr UINT kAudioRetryMs = 3000;
constexpr UINT kWatchdogMs = 2500;
constexpr UINT kSerialParseMs = 30;

// Workers by the number they report in WM_SRV_THREAD_ENDED.
constexpr int WORKER_RECEIVER = 1;
constexpr int WORKER_DISPATCHER = 2;
constexpr int WORKER_FORWARDER = 3;
constexpr int WORKER_REMOTELINK = 4;
constexpr int WORKER_AUDIOLINK = 5;

// Templates and controls.
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDD_COMMUNICATION = 130;
constexpr UINT IDC_CLOSE_BUTTON = 131;
constexpr UINT IDB_CLOSE_NORMAL = 131;
constexpr UINT IDB_CLOSE_PRESSED = 133;
constexpr UINT IDC_COMM_LIST = 1000;
constexpr UINT IDC_AUDIO_CONTROLLER = 1;
