/*
 * Two constant tables and the two functions that hand them out as read-only spans make up the data
 * from which the demo skin is drawn. One table has a line per picture or numbered family of
 * pictures; the other lists marks, which are captions and cut-out button faces laid on the
 * backgrounds. Most marks are written out by hand, while the repetitive ones (keypads, panel keys,
 * channel cells) are computed from small layout lists and joined to the hand-written ones. The
 * joining runs while the program is compiled, so both tables exist before any code runs and need
 * no set-up call. A mark finds its background by file name plus, where the same name exists in
 * several folders, the folder, so these strings must agree with the picture lines.
 */
#include "data/skingen/SkinTable.h"

#include <array>
#include <iterator>

namespace skingen {
namespace {

using enum Kind;
using T = Tone;

// The schedule viewer's row of keys.
constexpr const wchar_t* kViewerKeys = L"schedule viewer keys";

// Sizes are those at which the screens place the pictures; pictures of screens that only
// exist as plans have plausible sizes from their layouts.
constexpr SkinPicture kPictures[] = {
    // The console's own pictures outside the skin store: start-up picture, progress popup,
    // the on-air animation of the top bar and the wait animation of the download popup.
    {L"background_logo.bmp", -1, -1, 1280, 768, L"Talvor Vemo System", Logo},
    {L"pop_progress.bmp", -1, -1, 450, 129, {L"Starting", L"시작 중"}, Screen},
    {L"progress_bar.bmp", -1, -1, 3, 14, nullptr, Bar, T::Info},
    {L"network_state.gif", -1, -1, 20, 20, nullptr, Animation, T::Alert, -1, 2, L""},
    {L"loading.dat", -1, -1, 29, 29, nullptr, Animation, T::Info, -1, 8, L""},

    // Top bar and main menu.
    // The link lamp (0 off, 1 on) and the remote client's unit lamps (0 alert, 1 normal, 2 kind
    // not in use).
    {L"com_icon.bmp", -1, -1, 45, 15, L"||", LampStrip, T::Alert},
    {L"top_info_bk.bmp", -1, -1, 1280, 37, nullptr, Bar},
    {L"top_menu_bk.bmp", -1, -1, 1280, 50, nullptr, Bar},
    {L"top_num_yellow_%d.bmp", 0, 9, 10, 16, L"%d", Figure, T::Warn},
    {L"top_num_white_%d.bmp", 0, 9, 10, 16, L"%d", Figure},
    {L"zorn_connect_error_bg.bmp", -1, -1, 326, 167, {L"Controller link", L"제어기 연결"}, Panel, T::Alert},
    {L"lock.bmp", -1, -1, 35, 16, nullptr, Lock},
    {L"top_btn_close_%d.bmp", 0, 1, 38, 36, L"X", Button, T::Reject},
    {L"top_btn_minus_%d.bmp", 0, 1, 38, 36, L"_", Button},
    {L"menu_tap_01_%d.bmp", 0, 1, 131, 39, {L"Operation", L"운영"}, Tab},
    {L"menu_tap_02_%d.bmp", 0, 2, 131, 39, {L"Scheduler|Scheduler|Scheduler (paused)", L"스케줄|스케줄|스케줄 (일시정지)"}, Tab},
    {L"menu_tap_03_%d.bmp", 0, 1, 131, 39, {L"Presets", L"프리셋"}, Tab},
    {L"menu_tap_04_%d.bmp", 0, 1, 131, 39, {L"Emergency", L"비상"}, Tab},
    {L"menu_tap_05_%d.bmp", 0, 1, 131, 39, {L"Settings", L"설정"}, Tab},
    {L"menu_tap_06_%d.bmp", 0, 1, 131, 39, {L"Environment", L"환경"}, Tab},
    {L"menu_tap_07_%d.bmp", 0, 1, 131, 39, {L"Help", L"도움말"}, Tab},

    // Operation screen.
    // The title ends before the control page's link button at x 117.
    {L"background_manager_new.bmp", -1, -1, 1280, 681, {L"Operation", L"운영"}, Screen, T::Neutral, -1, 0, L"ImageData", 92},
    {L"area_onair_bus%d_ex.bmp", 0, 7, 90, 55, nullptr, Cell, T::Bus, 0},
    {L"area_press_bus%d_ex.bmp", 0, 7, 90, 55, nullptr, Cell, T::Bus, 1},
    {L"area_area_ex.bmp", -1, -1, 90, 55, nullptr, EmptyCell},
    {L"area_area_NoUse.bmp", -1, -1, 90, 55, {L"Not used", L"미사용"}, EmptyCell},
    {L"zone_icon_ex.bmp", -1, -1, 440, 176, nullptr, Icons, T::Neutral, -1, 22},
    {L"zone_icon.bmp", -1, -1, 520, 104, nullptr, Icons, T::Neutral, -1, 13},
    {L"zone_page_%d_off.bmp", 1, 4, 35, 32, L"1|2|3|B", Button, T::Neutral, 0},
    {L"zone_page_%d_on.bmp", 1, 4, 35, 32, L"1|2|3|B", Button, T::Neutral, 1},
    {L"group_normal.bmp", -1, -1, 87, 54, nullptr, Button, T::Pale, 0},
    {L"group_press.bmp", -1, -1, 87, 54, nullptr, Button, T::Pale, 1},
    {L"area_error.bmp", -1, -1, 90, 55, {L"Fault", L"고장"}, Cell, T::Alert, 0},
    {L"area_error_1.bmp", -1, -1, 90, 55, {L"Fault", L"고장"}, Cell, T::Alert, 1},
    {L"area_em_%d.bmp", 0, 1, 90, 55, {L"EM", L"비상"}, Cell, T::Alert},
    {L"area_rm_%d.bmp", 0, 1, 90, 55, L"RM", Cell, T::Info},
    {L"area_timesignal_%d.bmp", 0, 1, 90, 55, {L"Time", L"타이머"}, Cell, T::Warn},
    {L"btn_onair_%d_off.bmp", 0, 1, 116, 35, {L"On air|Off air", L"방송 시작|방송 종료"}, Button, T::Neutral, 0},
    {L"btn_onair_%d_on.bmp", 0, 1, 116, 35, {L"On air|Off air", L"방송 시작|방송 종료"}, Button, T::Neutral, 1},
    {L"btn_select_%d_off.bmp", 0, 1, 97, 24, {L"Select all|Clear", L"전체 선택|전체 해제"}, Button, T::Neutral, 0},
    {L"btn_select_%d_on.bmp", 0, 1, 97, 24, {L"Select all|Clear", L"전체 선택|전체 해제"}, Button, T::Neutral, 1},
    {L"btn_chime_off.bmp", -1, -1, 100, 32, nullptr, Button, T::Pale, 0},
    {L"btn_chime_on.bmp", -1, -1, 100, 32, nullptr, Button, T::Pale, 1},
    {L"btn_chime_red.bmp", -1, -1, 100, 32, nullptr, Button, T::Alert, 1},
    {L"Preset_switch.bmp", -1, -1, 164, 21, L"1-8|*1-8|9-16|*9-16", Strip},
    {L"btn_preset_normal.bmp", -1, -1, 99, 26, nullptr, Button, T::Pale, 0},
    {L"btn_preset_select.bmp", -1, -1, 99, 26, nullptr, Button, T::Pale, 1},
    {L"src_macro_0_%d.bmp", 0, 1, 140, 35, {L"Macro 1", L"매크로 1"}, Button, T::Info},
    {L"src_macro_1_%d.bmp", 0, 1, 140, 35, {L"Macro 2", L"매크로 2"}, Button, T::Info},
    {L"src_macro_2_%d.bmp", 0, 1, 140, 35, {L"Macro 3", L"매크로 3"}, Button, T::Info},
    {L"src_macro_3_%d.bmp", 0, 1, 140, 35, {L"Macro 4", L"매크로 4"}, Button, T::Info},
    {L"btn_source_0_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_1_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_2_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_3_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_4_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_5_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_6_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_7_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_8_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    {L"btn_source_9_%d.bmp", 0, 1, 72, 59, nullptr, Button, T::Pale},
    // The system power as a lamp: off grey, on green, a PD switch-over amber.
    {L"btn_power_%d.bmp", 0, 1, 87, 32, {L"Power off|Power on", L"전원 꺼짐|전원 켜짐"}, Lamp},
    {L"btn_power_2.bmp", -1, -1, 87, 32, {L"PD switch", L"PD 전환"}, Lamp, T::Neutral, 3},
    {L"btn_source_em_%d.bmp", 0, 1, 72, 57, L"PCEM", Button, T::Alert},
    // The console's lamps use the states 0..10; the remote client's also 11, a Brak unit playing.
    {L"event_bg.bmp", -1, -1, 588, 18, {L"|PCEM|EP|FIRE|CIVIL|TIMER|RM1|RM2|RM3|RM4|SRC|BRAK", L"|PCEM|EP|화재|민방위|타이머|RM1|RM2|RM3|RM4|음원|BRAK"}, LampStrip},

    // Device control page of the operation screen.
    {L"Control_bk.bmp", -1, -1, 320, 275, nullptr, Panel},
    {L"eq_bk.bmp", -1, -1, 320, 257, nullptr, Panel},
    {L"EQ_output.bmp", -1, -1, 608, 17, L"1|*1|2|*2|3|*3|4|*4|5|*5|6|*6|7|*7|8|*8", Strip},
    {L"Manager_volume_bk.bmp", -1, -1, 78, 138, nullptr, Panel},
    {L"volume_label_bk.bmp", -1, -1, 72, 18, nullptr, Field},
    {L"CDP_bk.bmp", -1, -1, 319, 65, L"CD", Panel},
    {L"Tuner_bk.bmp", -1, -1, 319, 65, {L"Tuner", L"튜너"}, Panel},
    {L"DECK_bk.bmp", -1, -1, 319, 65, {L"Deck", L"데크"}, Panel},
    {L"PC_bk.bmp", -1, -1, 319, 65, L"PC", Panel},
    // Hides the input page keys (1-8, 9-16) on the other tabs of the control page.
    {L"Blank_bk.bmp", -1, -1, 90, 21, nullptr, Backdrop},
    // Keys 0..9, clear, enter (the CD player plays the typed track, the tuner takes the typed
    // preset); previous, stop, next, medium; the repeat button's 76-pixel cells by mode (1, 2,
    // 0, 3, 4).
    {L"Control_num.bmp", -1, -1, 620, 26,
     {L"0|1|2|3|4|5|6|7|8|9|C|E|<<|[]|>>|M|Repeat one@76|Repeat all@76|No repeat@76|Repeat 3@76|Repeat 4@76", L"0|1|2|3|4|5|6|7|8|9|C|E|<<|[]|>>|M|한 곡 반복@76|전체 반복@76|반복 없음@76|반복 3@76|반복 4@76"}, KeyStrip,
     T::Neutral, 1, 15},
    {L"CDP_Num.bmp", -1, -1, 60, 10, L"0|1|2|3|4|5|6|7|8|9", Strip},
    {L"disk_num.bmp", -1, -1, 290, 6, L"CD@36|@36|@36|@36|@36|@36|@1|USB@36|@1|DRP@36", Strip},
    {L"tuner_num.bmp", -1, -1, 180, 15, L"0|1|2|3|4|5|6|7|8|9", Strip},
    {L"CDP_Play.bmp", -1, -1, 152, 30, L">|*>|II|*II", Strip},
    {L"CDP_channel.bmp", -1, -1, 123, 15, {L"CH@41|TUNER@41|PRESETS@41", L"채널@41|튜너@41|프리셋@41"}, Strip},
    {L"Deck_rolling.bmp", -1, -1, 627, 19, L"1|2|3|4|5|6|7|8|9|10|-", Strip},
    {L"Deck_Control.bmp", -1, -1, 45, 26, L"<<|[]|>>", KeyStrip, T::Neutral, 1},
    {L"Deck_lcd.bmp", -1, -1, 170, 8, {L"REW@34|FF@34|PLAY@34|STOP@34|PAUSE@34", L"<<@34|>>@34|>@34|[]@34|II@34"}, Strip},
    {L"deck_play.bmp", -1, -1, 106, 30, L">|*>", Strip},
    // The PC player's keys, cells in the order the panels (console and remote client) cut them:
    // files, previous, play, stop, next, the unused key, pause; the pressed row below (rows
    // 0..13 of the bottom-up file, where the panels take it).
    {L"pc_control.bmp", -1, -1, 105, 26, L"+|<<|>|[]|>>| |II", KeyStrip, T::Neutral, 1, 15},
    {L"progress_blue.bmp", -1, -1, 300, 6, nullptr, Bar, T::Info},
    {L"btn_vol1_%d.bmp", 0, 1, 78, 25, {L"Input", L"입력"}, Tab},
    {L"btn_vol2_%d.bmp", 0, 1, 78, 25, {L"Output", L"출력"}, Tab},
    {L"btn_vol3_%d.bmp", 0, 1, 78, 25, L"EQ", Tab},
    {L"btn_vol4_%d.bmp", 0, 1, 78, 25, {L"Devices", L"장치"}, Tab},
    {L"btn_kov_%d.bmp", 0, 1, 39, 19, {L"Setup", L"설정"}, Button},

    // Scheduler.
    {L"Scheduler_manager_bg.bmp", -1, -1, 1075, 431, {L"Weekly schedule", L"주간 스케줄"}, Screen},
    {L"scheduler_list_bg.bmp", -1, -1, 1280, 384, {L"Schedule", L"스케줄"}, Screen},
    {L"scheduler_setup_bg.bmp", -1, -1, 1280, 297, {L"Schedule entry", L"스케줄 편집"}, Screen},
    {L"bg_nextschedule.bmp", -1, -1, 488, 20, nullptr, Row, T::Neutral, 0},
    {L"Trell_bg.bmp", -1, -1, 382, 369, {L"Schedule source", L"스케줄 음원"}, Screen},
    {L"btn_day_%d_off.bmp", 0, 6, 96, 39, {L"Sun|Mon|Tue|Wed|Thu|Fri|Sat", L"일요일|월요일|화요일|수요일|목요일|금요일|토요일"}, Tab, T::Neutral, 0},
    {L"btn_day_%d_on.bmp", 0, 6, 96, 39, {L"Sun|Mon|Tue|Wed|Thu|Fri|Sat", L"일요일|월요일|화요일|수요일|목요일|금요일|토요일"}, Tab, T::Neutral, 1},
    {L"time_%d.bmp", 0, 9, 14, 25, L"%d", Figure},
    {L"radio_on.bmp", -1, -1, 23, 24, nullptr, Mark, T::Neutral, 1},
    {L"radio_off.bmp", -1, -1, 23, 24, nullptr, Mark, T::Neutral, 0},
    {L"radio_green_on.bmp", -1, -1, 16, 16, nullptr, Mark, T::Accept, 1},
    {L"secret_list_bg.bmp", -1, -1, 89, 19, nullptr, Row, T::Neutral, 0},
    {L"secret_list_select.bmp", -1, -1, 89, 19, nullptr, Row, T::Neutral, 1},
    {L"btn_reservation_modify_%d.bmp", 0, 1, 87, 32, Lang(137, L"Modify", L"수정"), Button},
    {L"btn_reservation_add_%d.bmp", 0, 1, 87, 32, Lang(130, L"Add", L"추가"), Button, T::Accept},
    {L"btn_reservation_delete_%d.bmp", 0, 1, 87, 32, Lang(136, L"Delete", L"삭제"), Button, T::Reject},
    {L"btn_setup_list_%d.bmp", 0, 1, 81, 32, {L"List", L"목록"}, Button},
    {L"btn_load_save_%d.bmp", 0, 1, 79, 32, {L"Holidays", L"휴일"}, Button},
    {L"btn_find_file_%d.bmp", 0, 1, 35, 26, L"...", Button},
    {L"btn_finish_%d.bmp", 0, 1, 81, 32, {L"Stop", L"중지"}, Button, T::Reject},
    {L"btn_sch_save_%d.bmp", 0, 1, 129, 29, {L"Save week", L"주간 저장"}, Button, T::Accept},
    {L"btn_setup_pause_%d.bmp", 0, 1, 81, 32, {L"Pause", L"일시정지"}, Button, T::Warn},
    {L"btn_setup_errordetect_%d.bmp", 0, 1, 99, 32, {L"Check", L"점검"}, Button},
    {L"btn_manager_00_%d.bmp", 0, 1, 86, 32, {L"Del. week", L"주간 삭제"}, Button, T::Reject, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_01_%d.bmp", 0, 1, 86, 32, {L"Del. day", L"요일 삭제"}, Button, T::Reject, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_02_%d.bmp", 0, 1, 86, 32, {L"Del. rows", L"행 삭제"}, Button, T::Reject, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_03_%d.bmp", 0, 1, 86, 32, {L"Select all", L"전체 선택"}, Button, T::Neutral, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_04_%d.bmp", 0, 1, 86, 32, {L"Clear", L"선택 해제"}, Button, T::Neutral, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_05_%d.bmp", 0, 1, 86, 32, {L"Copy day", L"요일 복사"}, Button, T::Neutral, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_06_%d.bmp", 0, 1, 86, 32, {L"Copy rows", L"행 복사"}, Button, T::Neutral, -1, 0, L"ImageData", 0, kViewerKeys},
    {L"btn_manager_07_%d.bmp", 0, 1, 86, 32, {L"Paste", L"붙여넣기"}, Button, T::Neutral, -1, 0, L"ImageData", 0, kViewerKeys},
    // The message box's OK, the confirmation's Cancel and many dialogs' close button.
    {L"btn_manager_08_%d.bmp", 0, 1, 82, 26, Lang(138, L"Close", L"닫기"), Button},
    // The confirmation's OK.
    {L"btn_manager_save_%d.bmp", 0, 1, 82, 26, Lang(172, L"OK", L"확인"), Button, T::Accept},
    {L"First_load_device_%d.bmp", 0, 1, 98, 19, {L"Schedule sets", L"예약"}, Button},
    {L"sch_bus_0_%d.bmp", 0, 1, 31, 35, L"1", Button, T::Bus},
    {L"sch_bus_1_%d.bmp", 0, 1, 31, 35, L"2", Button, T::Bus},
    {L"sch_bus_2_%d.bmp", 0, 1, 31, 35, L"3", Button, T::Bus},
    {L"sch_bus_3_%d.bmp", 0, 1, 31, 35, L"4", Button, T::Bus},
    {L"sch_bus_4_%d.bmp", 0, 1, 31, 35, L"5", Button, T::Bus},
    {L"sch_bus_5_%d.bmp", 0, 1, 31, 35, L"6", Button, T::Bus},
    {L"sch_bus_6_%d.bmp", 0, 1, 31, 35, L"7", Button, T::Bus},
    {L"sch_bus_7_%d.bmp", 0, 1, 31, 35, L"8", Button, T::Bus},

    // Settings screen.
    {L"Setting_Menu_bk.bmp", -1, -1, 1280, 681, {L"Settings", L"설정"}, Screen},
    {L"tap_0_%d.bmp", 0, 1, 147, 53, {L"Devices", L"장치"}, Tab},
    {L"tap_1_%d.bmp", 0, 1, 147, 53, {L"Zones", L"구역"}, Tab},
    {L"tap_2_%d.bmp", 0, 1, 147, 53, {L"Groups", L"그룹"}, Tab},
    {L"tap_3_%d.bmp", 0, 1, 147, 53, {L"RM macros", L"RM 매크로"}, Tab},
    {L"tap_4_%d.bmp", 0, 1, 147, 53, {L"Fire", L"화재"}, Tab},
    {L"tap_5_%d.bmp", 0, 1, 147, 53, {L"EP / Timer", L"EP / 타이머"}, Tab},
    {L"tap_6_%d.bmp", 0, 1, 147, 53, {L"Sources", L"음원"}, Tab},
    {L"btn_setup_save_%d.bmp", 0, 1, 109, 29, Lang(174, L"Save", L"저장"), Button, T::Accept},
    {L"background_setting_zonename_sub.bmp", -1, -1, 1280, 626, {L"Zone names", L"구역 이름"}, Screen},
    {L"background_setting_groupname_sub.bmp", -1, -1, 1280, 626, {L"Groups", L"그룹"}, Screen},
    {L"background_setting_source_sub.bmp", -1, -1, 1280, 626, {L"Sources", L"음원"}, Screen},
    {L"background_setting_Fire_sub.bmp", -1, -1, 1280, 626, {L"Fire scenarios", L"화재 시나리오"}, Screen},
    {L"background_setting_rmmacro_sub.bmp", -1, -1, 1280, 626, {L"Remote microphone macros", L"리모트 마이크 매크로"}, Screen},
    {L"background_setting_EPTimer.bmp", -1, -1, 1280, 626, {L"EP / Timer / Civil", L"EP / 타이머 / 민방위"}, Screen},
    {L"background_normal.bmp", -1, -1, 1280, 701, {L"Normal macros", L"일반 매크로"}, Screen},
    {L"area_onair_bus%d.bmp", 0, 7, 73, 55, nullptr, Cell, T::Bus, 0},
    {L"area_press_bus%d.bmp", 0, 7, 73, 55, nullptr, Cell, T::Bus, 1},
    {L"area_area.bmp", -1, -1, 73, 55, nullptr, EmptyCell},
    {L"btn_group_on.bmp", -1, -1, 96, 39, nullptr, Button, T::Pale, 1},
    {L"btn_group_off.bmp", -1, -1, 96, 39, nullptr, Row, T::Neutral, 0},
    {L"btn_group_delete_%d.bmp", 0, 1, 86, 31, Lang(136, L"Delete", L"삭제"), Button, T::Reject},
    {L"num_rm_%02d_on.bmp", 1, 24, 50, 48, L"%d", Button, T::Neutral, 1},
    {L"num_rm_%02d_off.bmp", 1, 24, 50, 48, L"%d", Button, T::Neutral, 0},
    {L"btn_rm_%d_on.bmp", 0, 3, 44, 20, L"RM 1|RM 2|RM 3|RM 4", Button, T::Neutral, 1},
    {L"btn_rm_%d_off.bmp", 0, 3, 44, 20, L"RM 1|RM 2|RM 3|RM 4", Button, T::Neutral, 0},
    {L"rm_bgm_%d.bmp", 0, 1, 44, 20, L"BGM", Button},
    {L"rmmacro_bus_%d_off.bmp", 0, 7, 60, 30, {L"Out 1|Out 2|Out 3|Out 4|Out 5|Out 6|Out 7|Out 8", L"출력 1|출력 2|출력 3|출력 4|출력 5|출력 6|출력 7|출력 8"}, Button, T::Neutral, 0},
    {L"rmmacro_bus_%d_on.bmp", 0, 7, 60, 30, {L"Out 1|Out 2|Out 3|Out 4|Out 5|Out 6|Out 7|Out 8", L"출력 1|출력 2|출력 3|출력 4|출력 5|출력 6|출력 7|출력 8"}, Button, T::Neutral, 1},
    {L"basic_on.bmp", -1, -1, 60, 21, L"1-24", Tab, T::Neutral, 1},
    {L"basic_off.bmp", -1, -1, 60, 21, L"1-24", Tab, T::Neutral, 0},
    {L"Extend_on.bmp", -1, -1, 60, 21, L"25-48", Tab, T::Neutral, 1},
    {L"Extend_off.bmp", -1, -1, 60, 21, L"25-48", Tab, T::Neutral, 0},
    {L"Src_blank.bmp", -1, -1, 740, 59, nullptr, Field},
    {L"btn_delete_%d.bmp", 0, 1, 61, 26, Lang(136, L"Delete", L"삭제"), Button, T::Reject},
    {L"swich_a_%d.bmp", 0, 1, 39, 20, L"1-80", Button},
    {L"swich_b_%d.bmp", 0, 1, 39, 20, L"81-160", Button},
    {L"fire_check_%d.bmp", 0, 1, 16, 15, nullptr, Mark, T::Alert},
    {L"Settings_Device_Menu.bmp", -1, -1, 1280, 626, {L"Devices", L"장치 설정"}, Screen},
    {L"Setting_device_input.bmp", -1, -1, 1280, 436, {L"Inputs", L"입력"}, Screen},
    {L"Setting_device_output.bmp", -1, -1, 1280, 436, {L"Outputs", L"출력"}, Screen},
    {L"Setting_SC.bmp", -1, -1, 26, 21, L"SC", Button, T::Neutral, 0},
    {L"Setting_SC_1.bmp", -1, -1, 26, 21, L"SC", Button, T::Neutral, 1},
    // Inputs above, the narrower Outputs below, as the page's click areas lie.
    {L"select_input.bmp", -1, -1, 700, 135, {L"*Inputs|Outputs", L"*입력|출력"}, Stack, Tone::Neutral, -1, 418},
    {L"select_output.bmp", -1, -1, 700, 135, {L"Inputs|*Outputs", L"입력|*출력"}, Stack, Tone::Neutral, -1, 418},
    {L"output_use_%d.bmp", 0, 1, 35, 49, {L"Off|On", L"꺼짐|켜짐"}, Lamp},
    {L"brak_check_%d.bmp", 0, 1, 18, 20, nullptr, Mark},
    {L"amp_no_use.bmp", -1, -1, 67, 34, L"-", Field},
    {L"amp_%d_off.bmp", 0, 7, 67, 34, {L"Out 1|Out 2|Out 3|Out 4|Out 5|Out 6|Out 7|Out 8", L"출력 1|출력 2|출력 3|출력 4|출력 5|출력 6|출력 7|출력 8"}, Button, T::Neutral, 0},
    {L"amp_%d_on.bmp", 0, 7, 67, 34, {L"Out 1|Out 2|Out 3|Out 4|Out 5|Out 6|Out 7|Out 8", L"출력 1|출력 2|출력 3|출력 4|출력 5|출력 6|출력 7|출력 8"}, Button, T::Neutral, 1},
    {L"setup_box.bmp", -1, -1, 306, 26, L"|1|2|3|4|5|6|7|8", Strip},
    {L"clear_%d.bmp", 0, 1, 45, 19, {L"Clear", L"해제"}, Button},
    {L"All_%d.bmp", 0, 1, 45, 19, {L"All", L"전체"}, Button},
    {L"Device_preset_%d.bmp", 0, 1, 112, 41, {L"First names", L"이름 기록"}, Button},

    // Environment screen.
    {L"background_environmont_menu_bk.bmp", -1, -1, 1280, 681, nullptr, Screen},
    {L"left_tap_0_%d.bmp", 0, 1, 168, 47, {L"Ports", L"포트"}, Tab},
    {L"left_tap_1_%d.bmp", 0, 1, 168, 47, {L"Accounts", L"계정"}, Tab},
    {L"left_tap_2_%d.bmp", 0, 1, 168, 47, {L"Log", L"로그"}, Tab},
    {L"left_tap_3_%d.bmp", 0, 1, 168, 47, {L"System", L"시스템"}, Tab},
    {L"background_environmont_port_sub.bmp", -1, -1, 1090, 681, {L"Ports", L"포트"}, Screen},
    {L"background_environmont_etc_sub.bmp", -1, -1, 1090, 681, {L"System settings", L"시스템 설정"}, Screen},
    {L"background_environmont_idpw_sub.bmp", -1, -1, 1090, 681, {L"Accounts", L"계정"}, Screen},
    {L"background_environmont_logging_sub.bmp", -1, -1, 1090, 681, {L"Operation log", L"운영 로그"}, Screen},
    {L"btn_save_%d.bmp", 0, 1, 116, 35, Lang(174, L"Save", L"저장"), Button, T::Accept},
    {L"btn_id_add_%d.bmp", 0, 1, 87, 32, Lang(130, L"Add", L"추가"), Button, T::Accept},
    {L"btn_id_delete_%d.bmp", 0, 1, 87, 32, Lang(136, L"Delete", L"삭제"), Button, T::Reject},
    {L"btn_pw_change_%d.bmp", 0, 1, 86, 32, {L"Password", L"비밀번호"}, Button},
    {L"btn_find_file_etc_%d.bmp", 0, 1, 35, 26, L"...", Button},
    {L"ip_radio_%d.bmp", 0, 1, 23, 24, nullptr, Mark},

    // Emergency router.
    {L"background_EMRouter.bmp", -1, -1, 1280, 681, {L"Emergency router", L"비상 라우터"}, Screen},
    {L"background_EMRouter_setup_bg.bmp", -1, -1, 900, 444, nullptr, Screen},
    {L"em_area_area.bmp", -1, -1, 66, 51, nullptr, EmptyCell},
    {L"em_area_normal.bmp", -1, -1, 66, 51, nullptr, Row, T::Neutral, 0},
    {L"em_area_em.bmp", -1, -1, 66, 51, nullptr, Cell, T::Flare, 0},
    {L"sensor_btn_area_%d.bmp", 0, 1, 89, 18, nullptr, Row},
    {L"btn_bypass_%d.bmp", 0, 1, 180, 55, {L"Bypass", L"바이패스"}, Button, T::Warn},
    {L"btn_download_%d.bmp", 0, 1, 112, 31, {L"Download", L"다운로드"}, Button},
    {L"btn_loadsave_%d.bmp", 0, 1, 112, 31, {L"Load / Save", L"불러오기 / 저장"}, Button},
    {L"btn_extraordinary_%d.bmp", 0, 1, 115, 30, {L"Extraordinary", L"특별 구역"}, Button, T::Alert},
    {L"on_%d.bmp", 0, 1, 44, 20, {L"Off|On", L"꺼짐|켜짐"}, Lamp},
    {L"boardlist_bg_2_%d.bmp", 0, 1, 400, 25, nullptr, Row},
    {L"boardlist_bg_3_%d.bmp", 0, 1, 400, 25, nullptr, Row},
    {L"boardlist_bg_4_%d.bmp", 0, 1, 535, 25, nullptr, Row},
    {L"boardlist_bg_7_%d.bmp", 0, 1, 400, 25, nullptr, Row},
    {L"boardlist_bg_8_%d.bmp", 0, 1, 400, 25, nullptr, Row},

    // Presets.
    {L"background_preset.bmp", -1, -1, 1280, 681, {L"Presets", L"프리셋"}, Screen},
    {L"btn_preset_off.bmp", -1, -1, 137, 30, nullptr, Button, T::Pale, 0},
    {L"btn_preset_on.bmp", -1, -1, 137, 30, nullptr, Button, T::Pale, 1},
    {L"btn_preset_save_%d.bmp", 0, 1, 116, 35, Lang(174, L"Save", L"저장"), Button, T::Accept},
    {L"btn_input_%d.bmp", 0, 1, 86, 31, {L"Name", L"이름"}, Button},
    {L"first_name_bg.bmp", -1, -1, 664, 547, {L"Names", L"구역 이름 기록"}, Screen},
    {L"First_Name_Edit_bg.bmp", -1, -1, 90, 17, nullptr, Field},
    {L"output_num.bmp", -1, -1, 342, 19, L"-|1|2|3|4|5|6|7|8", Strip},
    {L"First_ok_%d.bmp", 0, 1, 73, 19, Lang(172, L"OK", L"확인"), Button, T::Accept},
    {L"First_save_%d.bmp", 0, 1, 73, 19, Lang(174, L"Save", L"저장"), Button, T::Accept},
    {L"First_load_file_%d.bmp", 0, 1, 98, 19, {L"Load file", L"파일 불러오기"}, Button},

    // Popups and dialogs.
    {L"msg_bg.bmp", -1, -1, 326, 262, Lang(171, L"Notice", L"알림"), Screen},
    {L"msg_Fire.bmp", -1, -1, 612, 430, {L"Fire", L"화재"}, Screen, T::Alert},
    {L"msg_bg_volume.bmp", -1, -1, 335, 262, nullptr, Screen},
    {L"msg_bg_onair.bmp", -1, -1, 327, 169, {L"Question", L"질문"}, Screen},
    {L"msg_downloding.bmp", -1, -1, 168, 76, {L"Downloading", L"다운로드 중"}, Screen},
    {L"msg_saving.bmp", -1, -1, 168, 76, {L"Saving", L"저장 중"}, Screen},
    {L"pop_login.bmp", -1, -1, 327, 169, {L"Log in", L"로그인"}, Screen},
    // Yes of the question and the log-in button (0, 1); the confirmation's other OK (2, 3).
    {L"btn_popup_submit_%d.bmp", 0, 3, 81, 26, {L"OK|OK|Yes|Yes", L"확인|확인|예|예"}, Button, T::Accept},
    {L"btn_popup_cancel_%d.bmp", 0, 1, 81, 26, Lang(173, L"Cancel", L"취소"), Button, T::Reject},
    {L"pc_source_bg.bmp", -1, -1, 450, 404, {L"On air", L"방송 목록"}, Screen},
    {L"connect_%d.bmp", 0, 1, 82, 26, {L"Connect", L"연결"}, Button, T::Accept},
    {L"disconnect_%d.bmp", 0, 1, 81, 26, {L"Stop", L"중지"}, Button, T::Reject},
    {L"idlist_bg_%d.bmp", 0, 1, 400, 25, nullptr, Row},
    {L"id_boardlist_bg_3_0.bmp", -1, -1, 344, 25, nullptr, Row, T::Neutral, 0},
    {L"id_boardlist_bg_3_1.bmp", -1, -1, 344, 25, nullptr, Row, T::Neutral, 1},
    {L"mp3_bg.bmp", -1, -1, 450, 404, {L"Files", L"파일"}, Screen},
    {L"mp3_bg_pcschedule.bmp", -1, -1, 1050, 404, {L"Schedule files", L"스케줄 파일"}, Screen},
    {L"mp3_bg_on.bmp", -1, -1, 416, 25, nullptr, Row, T::Neutral, 1},
    {L"mp3_bg_off.bmp", -1, -1, 416, 25, nullptr, Row, T::Neutral, 0},
    {L"popup_btn_add_%d.bmp", 0, 1, 87, 32, Lang(130, L"Add", L"추가"), Button, T::Accept},
    {L"popup_btn_delete_%d.bmp", 0, 1, 87, 32, Lang(136, L"Delete", L"삭제"), Button, T::Reject},
    {L"popup_btn_modify_%d.bmp", 0, 1, 87, 32, Lang(137, L"Modify", L"수정"), Button},
    {L"popup_btn_closed_%d.bmp", 0, 1, 87, 32, Lang(138, L"Close", L"닫기"), Button},
    {L"popup_btn_setup_%d.bmp", 0, 1, 87, 32, Lang(172, L"OK", L"확인"), Button, T::Accept},
    {L"btn_select_%d.bmp", 0, 1, 82, 26, {L"Select", L"선택"}, Button},
    {L"holiday_bg.bmp", -1, -1, 270, 450, {L"Holidays", L"휴일"}, Screen},

    // Unit monitors.
    {L"monitoring_bg.bmp", -1, -1, 1240, 711, {L"Unit monitor", L"장치 감시"}, Screen},
    {L"btn_mon_%d.bmp", 0, 2, 50, 21, nullptr, Lamp},
    {L"btn_mon_save_%d.bmp", 0, 1, 114, 34, Lang(174, L"Save", L"저장"), Button, T::Accept},
    {L"title_%d.bmp", 0, 3, 200, 24, {L"PD units|PB units|SC units|AFD units", L"PD 장치|PB 장치|SC 장치|AFD 장치"}, Field},
    {L"bg_pd_%d.bmp", 0, 2, 226, 120, nullptr, Screen, T::Pale},
    {L"bg_pb_%d.bmp", 1, 2, 226, 120, nullptr, Screen, T::Pale},
    {L"bg_afd_%d.bmp", 0, 1, 1170, 104, nullptr, Screen, T::Pale},
    {L"btn_pd_power_%d.bmp", 0, 2, 59, 25, {L"Power", L"전원"}, Button},
    {L"led_%d.bmp", 0, 1, 19, 19, nullptr, Lamp},
    {L"bt_Mon_A_%d.bmp", 0, 2, 42, 22, L"A", Tab},
    {L"bt_Mon_B_%d.bmp", 0, 2, 42, 22, L"B", Tab},
    {L"bt_Mon_C_%d.bmp", 0, 2, 42, 22, L"C", Tab},
    {L"bt_Mon_D_%d.bmp", 0, 2, 42, 22, {L"D", L"일"}, Tab},
    // AFD channel bytes: 0 normal, 1 fault.
    {L"table_0.bmp", -1, -1, 112, 24, Lang(172, L"OK", L"확인"), Lamp, T::Neutral, 1},
    {L"table_1.bmp", -1, -1, 112, 24, {L"Fault", L"고장"}, Lamp, T::Neutral, 2},
    {L"table_2.bmp", -1, -1, 112, 24, L"-", Lamp, T::Neutral, 0},
    {L"box_afd_%d.bmp", 0, 1, 112, 24, nullptr, Tab},
    {L"btn_test_%d.bmp", 0, 1, 52, 22, {L"Test", L"시험"}, Button},
    {L"btn_enter_%d.bmp", 0, 1, 86, 31, {L"Enter", L"입력"}, Button},
    {L"bg_checker_%d.bmp", 0, 1, 1170, 130, nullptr, Screen, T::Pale},
    // SC channel states: not checked, normal, short, open, not good.
    {L"sc_state_%d.bmp", 0, 4, 95, 20, {L"-|OK|Short|Open|N.G", L"-|정상|단락|단선|불량"}, Lamp},
    {L"btn_sc_test_%d.bmp", 0, 1, 92, 22, {L"Test", L"시험"}, Button},
    {L"btn_sc_confirm_%d.bmp", 0, 1, 92, 22, {L"Confirm", L"확인"}, Button},
    {L"box_sc_%d.bmp", 0, 1, 95, 20, nullptr, Tab},
    {L"sc_text_%d.bmp", 0, 1, 170, 28, {L"Line test running|Confirmation running", L"선로 시험 중|확인 중"}, Field},

    // Help screen.
    {L"background_helper.bmp", -1, -1, 1280, 681, {L"Help", L"도움말"}, Screen},

    // The remote client's pictures that the console has none of (folder "Monitor_img"; the
    // client's other pictures are the console's, written there too).
    // The first tab: the view writes the console's address on it.
    {L"menu_tap_%d.bmp", 0, 1, 131, 39, nullptr, Tab, T::Neutral, -1, 0, L"Monitor_img"},
    // The client's top bar has its link lamp where the console's has its on-air list, its menu
    // bar none of the console's tabs, and its operation screen labels the system panel's unit
    // lamps.
    {L"top_info_bk.bmp", -1, -1, 1280, 37, nullptr, Bar, T::Neutral, -1, 0, L"Monitor_img"},
    {L"top_menu_bk.bmp", -1, -1, 1280, 50, nullptr, Bar, T::Neutral, -1, 0, L"Monitor_img"},
    {L"background_manager_new.bmp", -1, -1, 1280, 681, {L"Operation", L"운영"}, Screen, T::Neutral, -1, 0, L"Monitor_img", 92},
    {L"close_%d.bmp", 0, 1, 81, 26, {L"Close", L"닫기"}, Button, T::Reject, -1, 0, L"Monitor_img"},
    {L"exit_%d.bmp", 0, 1, 81, 26, {L"Exit", L"종료"}, Button, T::Reject, -1, 0, L"Monitor_img"},
    {L"btn_pc_mic_%d.bmp", 0, 1, 72, 57, {L"PC MIC", L"PC 마이크"}, Button, T::Info, -1, 0, L"Monitor_img"},
    {L"pop_login.bmp", -1, -1, 327, 184, {L"Log in", L"로그인"}, Screen, T::Neutral, -1, 0, L"Monitor_img"},
    {L"monitoring_bg.bmp", -1, -1, 1240, 711, {L"Unit monitor", L"장치 감시"}, Screen, T::Neutral, -1, 0, L"Monitor_img"},
    // The two fixed labels that the client's tuner and deck panels both show: the console's
    // device, worked from here.
    {L"CDP_channel.bmp", -1, -1, 123, 15, {L"CH@41|CONSOLE@41|DEVICE@41", L"채널@41|콘솔@41|장치@41"}, Strip, T::Neutral, -1, 0, L"Monitor_img"},
    // The log-in's wait animation, beside the client program.
    {L"loading.gif", -1, -1, 32, 32, nullptr, Animation, T::Info, -1, 8, L""},

    // The link module setup tool's pictures that the console has none of (folder "image"; its
    // close, module, page and lamp pictures are the console's, written there too).
    {L"Control_Title.bmp", -1, -1, 755, 30, {L"Kov link modules", L"Kov 연결 모듈"}, Panel, T::Neutral, -1, 0, L"image"},
    {L"btn_setup_1.bmp", -1, -1, 61, 23, {L"Setup", L"설정"}, Button, T::Neutral, 0, 0, L"image"},
    {L"btn_setup_2.bmp", -1, -1, 61, 23, {L"Setup", L"설정"}, Button, T::Neutral, 1, 0, L"image"},
    {L"Setup_Title.bmp", -1, -1, 350, 30, {L"Kov setup", L"Kov 설정"}, Panel, T::Neutral, -1, 0, L"image"},
    // The setup dialog's OK, which applies the choices.
    {L"btn_manager_08_%d.bmp", 0, 1, 82, 26, {L"OK", L"확인"}, Button, T::Accept, -1, 0, L"image"},
    // The setup dialog's module tabs: the console's output channel buttons by name, at the
    // tool's own size.
    {L"rmmacro_bus_%d_off.bmp", 0, 3, 70, 30, L"Kov 1|Kov 2|Kov 3|Kov 4", Tab, T::Neutral, 0, 0, L"image"},
    {L"rmmacro_bus_%d_on.bmp", 0, 3, 70, 30, L"Kov 1|Kov 2|Kov 3|Kov 4", Tab, T::Neutral, 1, 0, L"image"},
    // The device panels (350 x 65): a background by face, which carries the resting faces of
    // the keys (marks below), and the cells the panels draw. The key cells take the pressed row
    // from the bottom of the file, as the panels count rows.
    {L"player_bg1.bmp", -1, -1, 350, 65, {L"CD player", L"CD 플레이어"}, Panel, T::Neutral, -1, 0, L"image"},
    {L"player_bg.bmp", -1, -1, 350, 65, {L"CD changer", L"CD 체인저"}, Panel, T::Neutral, -1, 0, L"image"},
    {L"Tuner_bk.bmp", -1, -1, 350, 65, {L"Tuner", L"튜너"}, Panel, T::Neutral, -1, 0, L"image"},
    {L"DECK_bk.bmp", -1, -1, 350, 65, {L"Deck", L"데크"}, Panel, T::Neutral, -1, 0, L"image"},
    {L"User_bk.bmp", -1, -1, 350, 65, {L"User device", L"사용자 장치"}, Panel, T::Neutral, -1, 0, L"image"},
    {L"Control_num.bmp", -1, -1, 240, 26, L"0|1|2|3|4|5|6|7|8|9|C|E|<<|[]|>>|D", KeyStrip, T::Neutral, 1, 15, L"image"},
    {L"Deck_Play_btn0.bmp", -1, -1, 212, 30, L">|*>|II|*II", Strip, T::Neutral, -1, 53, L"image"},
    {L"Random.bmp", -1, -1, 70, 13, {L"RND|RND", L"랜덤|랜덤"}, LampStrip, T::Neutral, -1, 35, L"image"},
    {L"btn_Power.bmp", -1, -1, 70, 13, {L"PWR|PWR", L"전원|전원"}, LampStrip, T::Neutral, -1, 35, L"image"},
    {L"Repeat_Image.bmp", -1, -1, 760, 13,
     {L"Rep off|*Rep off|Rep one|*Rep one|Rep all|*Rep all|Rep A-B|*Rep A-B|Rep disc|*Rep disc", L"반복 없음|*반복 없음|한 곡 반복|*한 곡 반복|전체 반복|*전체 반복|A-B 반복|*A-B 반복|디스크 반복|*디스크 반복"}, Strip, T::Neutral, -1, 76,
     L"image"},
    {L"Deck_lcd.bmp", -1, -1, 170, 9, {L"PLAY|STOP|PAUSE|>>|<<", L">|[]|II|>>|<<"}, Strip, T::Neutral, -1, 34, L"image"},
    {L"Deck_Channel.bmp", -1, -1, 160, 15, L"A|B|*A|*B", Strip, T::Neutral, -1, 40, L"image"},
};

// Labels and button looks the backgrounds of the built screens carry (in the background's
// coordinates).
constexpr SkinMark kFixedMarks[] = {
    // The top bar shows the buttons' and tabs' normal look; the view draws only the pressed.
    {L"top_info_bk.bmp", 1197, 1, 0, 0, nullptr, Align::Left, L"top_btn_minus_0.bmp"},
    {L"top_info_bk.bmp", 1239, 1, 0, 0, nullptr, Align::Left, L"top_btn_close_0.bmp"},
    // The console's spot that opens the on-air list.
    {L"top_info_bk.bmp", 865, 9, 43, 19, {L"On air", L"방송 중"}, Align::Key, nullptr, L"ImageData"},
    // The remote client's system panel (at 12, 562): the kinds of its four unit lamps, above each.
    {L"background_manager_new.bmp", 12 + 274, 562 + 38, 35, 15, L"PD", Align::Centre, nullptr, L"Monitor_img"},
    {L"background_manager_new.bmp", 12 + 310, 562 + 38, 35, 15, L"PB", Align::Centre, nullptr, L"Monitor_img"},
    {L"background_manager_new.bmp", 12 + 274, 562 + 71, 35, 15, L"SC", Align::Centre, nullptr, L"Monitor_img"},
    {L"background_manager_new.bmp", 12 + 310, 562 + 71, 35, 15, L"AFD", Align::Centre, nullptr, L"Monitor_img"},
    {L"top_menu_bk.bmp", 17, 11, 0, 0, nullptr, Align::Left, L"menu_tap_01_0.bmp", L"ImageData"},
    {L"top_menu_bk.bmp", 157, 11, 0, 0, nullptr, Align::Left, L"menu_tap_02_0.bmp", L"ImageData"},
    {L"top_menu_bk.bmp", 297, 11, 0, 0, nullptr, Align::Left, L"menu_tap_03_0.bmp", L"ImageData"},
    {L"top_menu_bk.bmp", 437, 11, 0, 0, nullptr, Align::Left, L"menu_tap_04_0.bmp", L"ImageData"},
    {L"top_menu_bk.bmp", 577, 11, 0, 0, nullptr, Align::Left, L"menu_tap_05_0.bmp", L"ImageData"},
    {L"top_menu_bk.bmp", 717, 11, 0, 0, nullptr, Align::Left, L"menu_tap_06_0.bmp", L"ImageData"},
    {L"top_menu_bk.bmp", 857, 11, 0, 0, nullptr, Align::Left, L"menu_tap_07_0.bmp", L"ImageData"},
    // The settings screen and its device page draw the save and first-names buttons only when
    // pressed; the first names dialog draws none of its buttons' normal looks.
    {L"Setting_Menu_bk.bmp", 1153, 15, 0, 0, nullptr, Align::Left, L"btn_setup_save_0.bmp"},
    {L"Settings_Device_Menu.bmp", 1010, 127, 0, 0, nullptr, Align::Left, L"Device_preset_0.bmp"},
    // The device inputs page: its rows, the ten sources and the monitored kinds.
    {L"Setting_device_input.bmp", 100, 61, 95, 20, {L"In use", L"사용"}},
    {L"Setting_device_input.bmp", 100, 96, 95, 20, {L"Type", L"종류"}},
    {L"Setting_device_input.bmp", 100, 123, 95, 18, {L"Name", L"이름"}},
    {L"Setting_device_input.bmp", 100, 148, 95, 20, {L"Port", L"포트"}},
    {L"Setting_device_input.bmp", 100, 175, 95, 19, {L"All orders", L"전체 순위"}},
    {L"Setting_device_input.bmp", 100, 206, 95, 18, {L"Out 1", L"출력 1"}},
    {L"Setting_device_input.bmp", 100, 232, 95, 18, {L"Out 2", L"출력 2"}},
    {L"Setting_device_input.bmp", 100, 258, 95, 18, {L"Out 3", L"출력 3"}},
    {L"Setting_device_input.bmp", 100, 284, 95, 18, {L"Out 4", L"출력 4"}},
    {L"Setting_device_input.bmp", 100, 310, 95, 18, {L"Out 5", L"출력 5"}},
    {L"Setting_device_input.bmp", 100, 336, 95, 18, {L"Out 6", L"출력 6"}},
    {L"Setting_device_input.bmp", 100, 362, 95, 18, {L"Out 7", L"출력 7"}},
    {L"Setting_device_input.bmp", 100, 388, 95, 18, {L"Out 8", L"출력 8"}},
    {L"Setting_device_input.bmp", 203, 40, 72, 16, {L"Source 1", L"음원 1"}, Align::Centre},
    {L"Setting_device_input.bmp", 285, 40, 72, 16, {L"Source 2", L"음원 2"}, Align::Centre},
    {L"Setting_device_input.bmp", 367, 40, 72, 16, {L"Source 3", L"음원 3"}, Align::Centre},
    {L"Setting_device_input.bmp", 449, 40, 72, 16, {L"Source 4", L"음원 4"}, Align::Centre},
    {L"Setting_device_input.bmp", 531, 40, 72, 16, {L"Source 5", L"음원 5"}, Align::Centre},
    {L"Setting_device_input.bmp", 613, 40, 72, 16, {L"Source 6", L"음원 6"}, Align::Centre},
    {L"Setting_device_input.bmp", 695, 40, 72, 16, {L"Source 7", L"음원 7"}, Align::Centre},
    {L"Setting_device_input.bmp", 777, 40, 72, 16, {L"Source 8", L"음원 8"}, Align::Centre},
    {L"Setting_device_input.bmp", 859, 40, 72, 16, {L"Source 9", L"음원 9"}, Align::Centre},
    {L"Setting_device_input.bmp", 941, 40, 72, 16, {L"Source 10", L"음원 10"}, Align::Centre},
    {L"Setting_device_input.bmp", 1040, 114, 60, 20, L"PD"},
    {L"Setting_device_input.bmp", 1040, 183, 60, 20, L"PB"},
    {L"Setting_device_input.bmp", 1040, 252, 60, 20, L"SC"},
    {L"Setting_device_input.bmp", 1040, 321, 60, 20, L"AFD"},
    // The device outputs page: output channels, Brak units, units (rows) and unit outputs (columns).
    {L"Setting_device_output.bmp", 118, 34, 58, 20, {L"CH 1", L"채널 1"}},
    {L"Setting_device_output.bmp", 118, 83, 58, 20, {L"CH 2", L"채널 2"}},
    {L"Setting_device_output.bmp", 118, 132, 58, 20, {L"CH 3", L"채널 3"}},
    {L"Setting_device_output.bmp", 118, 181, 58, 20, {L"CH 4", L"채널 4"}},
    {L"Setting_device_output.bmp", 118, 230, 58, 20, {L"CH 5", L"채널 5"}},
    {L"Setting_device_output.bmp", 118, 279, 58, 20, {L"CH 6", L"채널 6"}},
    {L"Setting_device_output.bmp", 118, 328, 58, 20, {L"CH 7", L"채널 7"}},
    {L"Setting_device_output.bmp", 118, 377, 58, 20, {L"CH 8", L"채널 8"}},
    {L"Setting_device_output.bmp", 240, 6, 95, 18, {L"Brak unit", L"Brak 장치"}},
    {L"Setting_device_output.bmp", 452, 44, 80, 18, {L"Channel", L"채널"}, Align::Centre},
    {L"Setting_device_output.bmp", 576, 111, 30, 24, L"L1", Align::Centre},
    {L"Setting_device_output.bmp", 576, 138, 30, 24, L"L2", Align::Centre},
    {L"Setting_device_output.bmp", 576, 165, 30, 24, L"L3", Align::Centre},
    {L"Setting_device_output.bmp", 576, 192, 30, 24, L"L4", Align::Centre},
    {L"Setting_device_output.bmp", 576, 219, 30, 24, L"L5", Align::Centre},
    {L"Setting_device_output.bmp", 576, 246, 30, 24, L"L6", Align::Centre},
    {L"Setting_device_output.bmp", 576, 273, 30, 24, L"L7", Align::Centre},
    {L"Setting_device_output.bmp", 576, 300, 30, 24, L"L8", Align::Centre},
    {L"Setting_device_output.bmp", 576, 327, 30, 24, L"L9", Align::Centre},
    {L"Setting_device_output.bmp", 576, 354, 30, 24, L"L10", Align::Centre},
    {L"Setting_device_output.bmp", 616, 78, 33, 18, L"1", Align::Centre},
    {L"Setting_device_output.bmp", 652, 78, 33, 18, L"2", Align::Centre},
    {L"Setting_device_output.bmp", 688, 78, 33, 18, L"3", Align::Centre},
    {L"Setting_device_output.bmp", 724, 78, 33, 18, L"4", Align::Centre},
    {L"Setting_device_output.bmp", 760, 78, 33, 18, L"5", Align::Centre},
    {L"Setting_device_output.bmp", 796, 78, 33, 18, L"6", Align::Centre},
    {L"Setting_device_output.bmp", 832, 78, 33, 18, L"7", Align::Centre},
    {L"Setting_device_output.bmp", 868, 78, 33, 18, L"8", Align::Centre},
    {L"Setting_device_output.bmp", 904, 78, 33, 18, L"9", Align::Centre},
    {L"Setting_device_output.bmp", 940, 78, 33, 18, L"10", Align::Centre},
    {L"Setting_device_output.bmp", 976, 78, 33, 18, L"11", Align::Centre},
    {L"Setting_device_output.bmp", 1012, 78, 33, 18, L"12", Align::Centre},
    {L"Setting_device_output.bmp", 1048, 78, 33, 18, L"13", Align::Centre},
    {L"Setting_device_output.bmp", 1084, 78, 33, 18, L"14", Align::Centre},
    {L"Setting_device_output.bmp", 1120, 78, 33, 18, L"15", Align::Centre},
    {L"Setting_device_output.bmp", 1156, 78, 33, 18, L"16", Align::Centre},
    // The zone page: how its grid is used.
    {L"background_setting_zonename_sub.bmp", 46, 600, 900, 20, {L"Drag a zone to another cell to move it; double-click it to rename it.", L"구역을 다른 칸으로 끌어 옮기고, 두 번 눌러 이름을 바꿉니다."}},
    // The group page draws its four buttons only when pressed; the list, name box and grid are labelled.
    {L"background_setting_groupname_sub.bmp", 42, 452, 108, 20, {L"Group name", L"그룹 이름"}},
    {L"background_setting_groupname_sub.bmp", 450, 48, 300, 22, {L"Zones of the selected group", L"선택한 그룹의 구역"}},
    {L"background_setting_groupname_sub.bmp", 53, 508, 0, 0, nullptr, Align::Left, L"btn_input_0.bmp"},
    {L"background_setting_groupname_sub.bmp", 53, 546, 0, 0, nullptr, Align::Left, L"btn_group_delete_0.bmp"},
    {L"background_setting_groupname_sub.bmp", 870, 49, 0, 0, nullptr, Align::Left, L"btn_select_0_off.bmp"},
    {L"background_setting_groupname_sub.bmp", 981, 49, 0, 0, nullptr, Align::Left, L"btn_select_1_off.bmp"},
    // The source macro page: the sources to drag, the four key rows (empty, as a deleted row is
    // drawn) and their delete buttons, drawn by the page only when pressed.
    {L"background_setting_source_sub.bmp", 20, 70, 125, 24, {L"Sources", L"음원"}, Align::Right},
    {L"background_setting_source_sub.bmp", 63, 136, 300, 20, {L"Macro key 1", L"매크로 키 1"}},
    {L"background_setting_source_sub.bmp", 63, 238, 300, 20, {L"Macro key 2", L"매크로 키 2"}},
    {L"background_setting_source_sub.bmp", 63, 342, 300, 20, {L"Macro key 3", L"매크로 키 3"}},
    {L"background_setting_source_sub.bmp", 63, 446, 300, 20, {L"Macro key 4", L"매크로 키 4"}},
    {L"background_setting_source_sub.bmp", 66, 161, 0, 0, nullptr, Align::Left, L"Src_blank.bmp"},
    {L"background_setting_source_sub.bmp", 66, 263, 0, 0, nullptr, Align::Left, L"Src_blank.bmp"},
    {L"background_setting_source_sub.bmp", 66, 367, 0, 0, nullptr, Align::Left, L"Src_blank.bmp"},
    {L"background_setting_source_sub.bmp", 66, 471, 0, 0, nullptr, Align::Left, L"Src_blank.bmp"},
    {L"background_setting_source_sub.bmp", 835, 174, 0, 0, nullptr, Align::Left, L"btn_delete_0.bmp"},
    {L"background_setting_source_sub.bmp", 835, 279, 0, 0, nullptr, Align::Left, L"btn_delete_0.bmp"},
    {L"background_setting_source_sub.bmp", 835, 384, 0, 0, nullptr, Align::Left, L"btn_delete_0.bmp"},
    {L"background_setting_source_sub.bmp", 835, 489, 0, 0, nullptr, Align::Left, L"btn_delete_0.bmp"},
    // The EP/timer/civil page: the selections' names beside their marks, the groups and zones.
    {L"background_setting_EPTimer.bmp", 222, 39, 80, 24, L"EP MIC"},
    {L"background_setting_EPTimer.bmp", 339, 39, 70, 24, {L"TIMER", L"타이머"}},
    {L"background_setting_EPTimer.bmp", 456, 39, 80, 24, {L"CIVIL", L"민방위"}},
    {L"background_setting_EPTimer.bmp", 52, 116, 96, 24, {L"Groups", L"그룹"}, Align::Centre},
    {L"background_setting_EPTimer.bmp", 203, 100, 90, 24, {L"Zones", L"구역"}},
    // The fire input page: units, the four types of each input row, its number, groups, zones.
    {L"background_setting_Fire_sub.bmp", 30, 50, 112, 24, {L"Lumo unit", L"Lumo 장치"}, Align::Right},
    {L"background_setting_Fire_sub.bmp", 800, 34, 145, 24, {L"Normal macros", L"일반 매크로"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 84, 146, 48, 18, {L"Input", L"입력"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 136, 146, 24, 18, {L"Fi", L"화"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 158, 146, 24, 18, {L"NM", L"일"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 182, 146, 24, 18, L"EP", Align::Centre},
    {L"background_setting_Fire_sub.bmp", 204, 146, 24, 18, {L"Pr", L"프"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 236, 146, 40, 18, {L"No.", L"번호"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 60, 545, 420, 20, {L"Fi fire zones, NM normal macro, EP EP MIC, Pr preset", L"화: 화재 구역, 일: 일반 매크로, EP: EP MIC, 프: 프리셋"}},
    {L"background_setting_Fire_sub.bmp", 334, 174, 96, 22, {L"Groups", L"그룹"}, Align::Centre},
    {L"background_setting_Fire_sub.bmp", 470, 86, 120, 24, {L"Zones", L"구역"}},
    // The remote-microphone macro page: the switches' rows, the microphone, groups and zones.
    {L"background_setting_rmmacro_sub.bmp", 10, 76, 60, 20, L"RM", Align::Right},
    {L"background_setting_rmmacro_sub.bmp", 10, 103, 60, 20, L"BGM", Align::Right},
    {L"background_setting_rmmacro_sub.bmp", 44, 145, 120, 18, {L"Microphone", L"마이크"}, Align::Right},
    {L"background_setting_rmmacro_sub.bmp", 307, 66, 96, 22, {L"Groups", L"그룹"}, Align::Centre},
    {L"background_setting_rmmacro_sub.bmp", 457, 55, 90, 21, {L"Zones", L"구역"}},
    // The normal macro editor: its buttons' normal looks and its columns.
    {L"background_normal.bmp", 1019, 49, 0, 0, nullptr, Align::Left, L"btn_select_0_off.bmp"},
    {L"background_normal.bmp", 1119, 49, 0, 0, nullptr, Align::Left, L"btn_select_1_off.bmp"},
    {L"background_normal.bmp", 717, 540, 0, 0, nullptr, Align::Left, L"btn_setup_save_0.bmp"},
    {L"background_normal.bmp", 1131, 637, 0, 0, nullptr, Align::Left, L"popup_btn_closed_0.bmp"},
    {L"background_normal.bmp", 35, 60, 122, 24, {L"Macros", L"매크로"}, Align::Centre},
    {L"background_normal.bmp", 220, 55, 72, 24, {L"Sources", L"음원"}, Align::Centre},
    {L"background_normal.bmp", 341, 50, 86, 24, {L"Groups", L"그룹"}, Align::Centre},
    {L"background_normal.bmp", 590, 47, 120, 24, {L"Zones", L"구역"}},
    {L"first_name_bg.bmp", 569, 522, 0, 0, nullptr, Align::Left, L"First_ok_0.bmp"},
    {L"first_name_bg.bmp", 477, 522, 0, 0, nullptr, Align::Left, L"First_save_0.bmp"},
    {L"first_name_bg.bmp", 347, 522, 0, 0, nullptr, Align::Left, L"First_load_file_0.bmp"},
    // The first-name dialog's columns: the file's outputs and names, the zones the installation
    // has on those outputs now.
    {L"first_name_bg.bmp", 96, 100, 72, 20, Lang(265, L"Ch. in file"), Align::Centre},
    {L"first_name_bg.bmp", 184, 100, 72, 20, Lang(266, L"Ch. now"), Align::Centre},
    {L"first_name_bg.bmp", 258, 100, 120, 20, Lang(263, L"Name in file"), Align::Centre},
    {L"first_name_bg.bmp", 370, 100, 120, 20, Lang(264, L"Zone now"), Align::Centre},
    // Its ten unit tabs; the dialog draws only the chosen one (lit) itself.
    {L"first_name_bg.bmp", 57, 35, 0, 0, nullptr, Align::Left, L"num_rm_01_off.bmp"},
    {L"first_name_bg.bmp", 112, 35, 0, 0, nullptr, Align::Left, L"num_rm_02_off.bmp"},
    {L"first_name_bg.bmp", 167, 35, 0, 0, nullptr, Align::Left, L"num_rm_03_off.bmp"},
    {L"first_name_bg.bmp", 222, 35, 0, 0, nullptr, Align::Left, L"num_rm_04_off.bmp"},
    {L"first_name_bg.bmp", 277, 35, 0, 0, nullptr, Align::Left, L"num_rm_05_off.bmp"},
    {L"first_name_bg.bmp", 332, 35, 0, 0, nullptr, Align::Left, L"num_rm_06_off.bmp"},
    {L"first_name_bg.bmp", 387, 35, 0, 0, nullptr, Align::Left, L"num_rm_07_off.bmp"},
    {L"first_name_bg.bmp", 442, 35, 0, 0, nullptr, Align::Left, L"num_rm_08_off.bmp"},
    {L"first_name_bg.bmp", 497, 35, 0, 0, nullptr, Align::Left, L"num_rm_09_off.bmp"},
    {L"first_name_bg.bmp", 552, 35, 0, 0, nullptr, Align::Left, L"num_rm_10_off.bmp"},
    // The operation screen's zone panel draws its select and on-air buttons only when pressed.
    // What the two switches above the control page and beside the source keys do: the link
    // button (its 20 x 21 picture at (117, 26)) and the mode switch (23 x 24 at (393, 77)).
    {L"background_manager_new.bmp", 117 + 23, 26, 48, 21, {L"Link", L"연동"}, Align::Left, nullptr, L"ImageData"},
    {L"background_manager_new.bmp", 393 + 25, 77 + 3, 58, 18, {L"Macro", L"매크로"}, Align::Left},
    {L"background_manager_new.bmp", 1019, 150, 0, 0, nullptr, Align::Left, L"btn_select_0_off.bmp"},
    {L"background_manager_new.bmp", 1119, 150, 0, 0, nullptr, Align::Left, L"btn_select_1_off.bmp"},
    {L"background_manager_new.bmp", 796, 633, 0, 0, nullptr, Align::Left, L"btn_onair_0_off.bmp"},
    {L"background_manager_new.bmp", 932, 633, 0, 0, nullptr, Align::Left, L"btn_onair_1_off.bmp"},
    // The control page draws only its current tab; the others show their normal look.
    {L"background_manager_new.bmp", 32, 56, 0, 0, nullptr, Align::Left, L"btn_vol1_0.bmp"},
    {L"background_manager_new.bmp", 110, 56, 0, 0, nullptr, Align::Left, L"btn_vol2_0.bmp"},
    {L"background_manager_new.bmp", 188, 56, 0, 0, nullptr, Align::Left, L"btn_vol3_0.bmp"},
    {L"background_manager_new.bmp", 266, 56, 0, 0, nullptr, Align::Left, L"btn_vol4_0.bmp"},
    // The EQ's seven band faders, labelled above each.
    {L"eq_bk.bmp", 16, 4, 50, 14, {L"Band 1", L"밴드 1"}, Align::Centre},
    {L"eq_bk.bmp", 98, 4, 50, 14, {L"Band 2", L"밴드 2"}, Align::Centre},
    {L"eq_bk.bmp", 178, 4, 50, 14, {L"Band 3", L"밴드 3"}, Align::Centre},
    {L"eq_bk.bmp", 258, 4, 50, 14, {L"Band 4", L"밴드 4"}, Align::Centre},
    {L"eq_bk.bmp", 16, 137, 50, 14, {L"Band 5", L"밴드 5"}, Align::Centre},
    {L"eq_bk.bmp", 98, 137, 50, 14, {L"Band 6", L"밴드 6"}, Align::Centre},
    {L"eq_bk.bmp", 178, 137, 50, 14, {L"Band 7", L"밴드 7"}, Align::Centre},
    // The PC player panel draws its keys only when pressed: their released cells of
    // pc_control.bmp (its upper row) at the keys' places.
    {L"PC_bk.bmp", 18, 24, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 0, 0},
    {L"PC_bk.bmp", 219, 36, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 15, 0},
    {L"PC_bk.bmp", 237, 36, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 30, 0},
    {L"PC_bk.bmp", 255, 36, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 90, 0},
    {L"PC_bk.bmp", 273, 36, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 45, 0},
    {L"PC_bk.bmp", 291, 36, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 60, 0},
    {L"PC_bk.bmp", 18, 42, 15, 13, nullptr, Align::Left, L"pc_control.bmp", nullptr, 75, 0},
    // The on-air list: its column heads, and its stop and OK buttons, which it draws only when
    // pressed.
    {L"pc_source_bg.bmp", 12, 36, 265, 24, {L"User ID", L"사용자 ID"}},
    {L"pc_source_bg.bmp", 286, 36, 138, 24, {L"Address", L"주소"}, Align::Centre},
    {L"pc_source_bg.bmp", 236, 352, 0, 0, nullptr, Align::Left, L"disconnect_0.bmp"},
    {L"pc_source_bg.bmp", 343, 352, 0, 0, nullptr, Align::Left, L"btn_manager_08_0.bmp"},
    // The source file list dialogs: the file list's column heads (a click on them checks every
    // file), and the pool dialog's play list.
    {L"mp3_bg.bmp", 10, 36, 260, 24, {L"File name", L"파일 이름"}},
    {L"mp3_bg.bmp", 284, 36, 138, 24, {L"Length", L"길이"}, Align::Centre},
    {L"mp3_bg_pcschedule.bmp", 10, 36, 260, 24, {L"File name", L"파일 이름"}},
    {L"mp3_bg_pcschedule.bmp", 284, 36, 138, 24, {L"Length", L"길이"}, Align::Centre},
    {L"mp3_bg_pcschedule.bmp", 456, 36, 580, 24, {L"Play list (drag to order)", L"재생 목록 (끌어서 순서 변경)"}},
    // Their add and delete buttons at rest are the background's.
    {L"mp3_bg.bmp", 21, 352, 0, 0, nullptr, Align::Left, L"popup_btn_add_0.bmp"},
    {L"mp3_bg.bmp", 120, 352, 0, 0, nullptr, Align::Left, L"popup_btn_delete_0.bmp"},
    {L"mp3_bg_pcschedule.bmp", 21, 352, 0, 0, nullptr, Align::Left, L"popup_btn_add_0.bmp"},
    {L"mp3_bg_pcschedule.bmp", 120, 352, 0, 0, nullptr, Align::Left, L"popup_btn_delete_0.bmp"},
    {L"background_helper.bmp", 40, 60, 1200, 30, {L"The manual opens in the document viewer.", L"매뉴얼은 문서 뷰어에서 열립니다."}, Align::Left},
    {L"pop_login.bmp", 10, 57, 88, 22, L"ID", Align::Right, nullptr, L"ImageData"},
    {L"pop_login.bmp", 10, 86, 88, 22, {L"Password", L"비밀번호"}, Align::Right, nullptr, L"ImageData"},
    // The remote client's log-in: server address and port, ID, password.
    {L"pop_login.bmp", 10, 42, 88, 20, {L"Server", L"서버"}, Align::Right, nullptr, L"Monitor_img"},
    {L"pop_login.bmp", 206, 42, 36, 20, {L"Port", L"포트"}, Align::Right, nullptr, L"Monitor_img"},
    {L"pop_login.bmp", 10, 69, 88, 20, L"ID", Align::Right, nullptr, L"Monitor_img"},
    {L"pop_login.bmp", 10, 94, 88, 20, {L"Password", L"비밀번호"}, Align::Right, nullptr, L"Monitor_img"},
    {L"background_environmont_menu_bk.bmp", 14, 4, 168, 24, {L"Environment", L"환경"}, Align::Title},

    {L"background_environmont_port_sub.bmp", 20, 108, 300, 26, {L"Network", L"네트워크"}, Align::Title},
    {L"background_environmont_port_sub.bmp", 62, 141, 64, 24, {L"Server", L"서버"}},
    {L"background_environmont_port_sub.bmp", 155, 141, 80, 24, {L"Client", L"클라이언트"}},
    {L"background_environmont_port_sub.bmp", 8, 182, 104, 21, {L"Address", L"주소"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 8, 212, 104, 21, {L"Link port", L"연결 포트"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 20, 290, 300, 26, {L"Serial port", L"시리얼 포트"}, Align::Title},
    {L"background_environmont_port_sub.bmp", 8, 325, 126, 22, {L"Port", L"포트"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 8, 358, 126, 22, {L"Baud rate", L"통신 속도"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 8, 388, 126, 22, {L"Data bits", L"데이터 비트"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 8, 418, 126, 22, {L"Parity", L"패리티"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 8, 448, 126, 22, {L"Stop bits", L"정지 비트"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 8, 478, 126, 22, {L"Flow control", L"흐름 제어"}, Align::Right},
    {L"background_environmont_port_sub.bmp", 167, 563, 0, 0, nullptr, Align::Left, L"btn_setup_save_0.bmp"},

    {L"background_environmont_idpw_sub.bmp", 15, 76, 184, 20, L"ID", Align::Centre},
    {L"background_environmont_idpw_sub.bmp", 202, 76, 99, 20, {L"Source", L"음원"}, Align::Centre},
    {L"background_environmont_idpw_sub.bmp", 303, 76, 56, 20, {L"Output", L"출력"}, Align::Centre},
    {L"background_environmont_idpw_sub.bmp", 420, 96, 118, 20, L"ID", Align::Right},
    {L"background_environmont_idpw_sub.bmp", 420, 132, 118, 20, {L"Password", L"비밀번호"}, Align::Right},
    {L"background_environmont_idpw_sub.bmp", 420, 168, 118, 20, {L"Confirm", L"비밀번호 확인"}, Align::Right},
    {L"background_environmont_idpw_sub.bmp", 420, 200, 118, 20, {L"Role", L"권한"}, Align::Right},
    {L"background_environmont_idpw_sub.bmp", 420, 237, 118, 20, {L"Source", L"음원"}, Align::Right},
    {L"background_environmont_idpw_sub.bmp", 420, 274, 118, 20, {L"Output", L"출력"}, Align::Right},
    {L"background_environmont_idpw_sub.bmp", 464, 347, 0, 0, nullptr, Align::Left, L"btn_id_add_0.bmp"},
    {L"background_environmont_idpw_sub.bmp", 589, 347, 0, 0, nullptr, Align::Left, L"btn_id_delete_0.bmp"},
    {L"background_environmont_idpw_sub.bmp", 717, 347, 0, 0, nullptr, Align::Left, L"btn_pw_change_0.bmp"},

    {L"background_environmont_logging_sub.bmp", 699, 388, 330, 22, {L"Delete log files older than", L"로그 파일 보관 기간"}, Align::Title},
    {L"background_environmont_logging_sub.bmp", 724, 414, 42, 24, {L"never", L"영구"}},
    {L"background_environmont_logging_sub.bmp", 792, 414, 50, 24, {L"90 d", L"90일"}},
    {L"background_environmont_logging_sub.bmp", 868, 414, 50, 24, {L"180 d", L"180일"}},
    {L"background_environmont_logging_sub.bmp", 945, 414, 54, 24, {L"270 d", L"270일"}},
    {L"background_environmont_logging_sub.bmp", 1025, 414, 60, 24, {L"365 d", L"365일"}},
    {L"background_environmont_logging_sub.bmp", 957, 464, 0, 0, nullptr, Align::Left, L"First_save_0.bmp"},

    {L"background_environmont_etc_sub.bmp", 20, 101, 192, 22, {L"System name", L"시스템 이름"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 20, 142, 192, 22, {L"PD on time (s)", L"PD 동작 시간 (초)"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 20, 182, 192, 24, {L"Output mixing", L"출력 믹싱"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 246, 182, 150, 24, {L"Off", L"끔"}},
    {L"background_environmont_etc_sub.bmp", 429, 182, 150, 24, {L"On", L"켬"}},
    {L"background_environmont_etc_sub.bmp", 20, 224, 192, 24, {L"Direct operation", L"바로 실행"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 245, 224, 85, 24, {L"Group", L"그룹"}},
    {L"background_environmont_etc_sub.bmp", 358, 224, 92, 24, {L"All select", L"전체 선택"}},
    {L"background_environmont_etc_sub.bmp", 478, 224, 100, 24, {L"Preset", L"프리셋"}},
    {L"background_environmont_etc_sub.bmp", 20, 262, 192, 24, {L"Error beep", L"오류 경고음"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 246, 262, 150, 24, {L"On", L"켬"}},
    {L"background_environmont_etc_sub.bmp", 429, 262, 150, 24, {L"Off", L"끔"}},
    {L"background_environmont_etc_sub.bmp", 20, 306, 192, 26, {L"Start chime", L"시작 차임"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 20, 336, 192, 26, {L"End chime", L"종료 차임"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 20, 372, 192, 24, {L"Ask before leaving", L"나갈 때 저장 확인"}, Align::Right},
    {L"background_environmont_etc_sub.bmp", 246, 372, 150, 24, {L"On", L"켬"}},
    {L"background_environmont_etc_sub.bmp", 429, 372, 150, 24, {L"Off", L"끔"}},
    {L"background_environmont_etc_sub.bmp", 501, 306, 0, 0, nullptr, Align::Left, L"btn_find_file_etc_0.bmp"},
    {L"background_environmont_etc_sub.bmp", 501, 336, 0, 0, nullptr, Align::Left, L"btn_find_file_etc_0.bmp"},
    {L"background_environmont_etc_sub.bmp", 274, 523, 0, 0, nullptr, Align::Left, L"btn_setup_save_0.bmp"},

    // The preset editor draws its name and Save buttons only when pressed.
    {L"background_preset.bmp", 200, 20, 103, 26, {L"Sources", L"음원"}, Align::Title},
    {L"background_preset.bmp", 341, 24, 87, 20, {L"Groups", L"그룹"}, Align::Centre},
    {L"background_preset.bmp", 600, 24, 150, 20, {L"Zones", L"구역"}, Align::Left},
    {L"background_preset.bmp", 30, 580, 133, 20, {L"Name", L"이름"}, Align::Left},
    {L"background_preset.bmp", 54, 634, 0, 0, nullptr, Align::Left, L"btn_input_0.bmp"},
    {L"background_preset.bmp", 717, 518, 0, 0, nullptr, Align::Left, L"btn_preset_save_0.bmp"},
    // The emergency router draws its areas and switch; its buttons only when pressed.
    {L"background_EMRouter.bmp", 123, 44, 1000, 26, {L"Sensor areas: a row for each Lumo unit, a column for each output", L"감지 구역: 행은 Lumo 장치, 열은 출력"},
     Align::Title},
    {L"background_EMRouter.bmp", 900, 625, 60, 20, {L"Use", L"사용"}, Align::Right},
    {L"background_EMRouter.bmp", 512, 607, 0, 0, nullptr, Align::Left, L"btn_bypass_0.bmp"},
    {L"background_EMRouter.bmp", 1083, 619, 0, 0, nullptr, Align::Left, L"btn_setup_save_0.bmp"},
    {L"background_EMRouter.bmp", 83, 618, 0, 0, nullptr, Align::Left, L"btn_extraordinary_0.bmp"},
    {L"background_EMRouter_setup_bg.bmp", 0, 0, 54, 31, {L"Area", L"구역"}, Align::Right},
    {L"background_EMRouter_setup_bg.bmp", 8, 38, 46, 22, {L"No.", L"번호"}, Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 58, 38, 85, 22, {L"Time", L"시간"}, Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 147, 38, 57, 22, {L"Track", L"트랙"}, Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 208, 38, 336, 22, {L"Zones", L"구역"}, Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 600, 112, 98, 23, {L"Time (m:s)", L"시간 (분:초)"}, Align::Right},
    {L"background_EMRouter_setup_bg.bmp", 746, 112, 20, 23, L":", Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 600, 148, 98, 24, {L"EM track", L"비상 트랙"}, Align::Right},
    {L"background_EMRouter_setup_bg.bmp", 615, 186, 89, 20, {L"Groups", L"그룹"}, Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 743, 186, 89, 20, {L"Zones", L"구역"}, Align::Centre},
    {L"background_EMRouter_setup_bg.bmp", 602, 48, 0, 0, nullptr, Align::Left, L"popup_btn_add_0.bmp"},
    {L"background_EMRouter_setup_bg.bmp", 692, 48, 0, 0, nullptr, Align::Left, L"popup_btn_delete_0.bmp"},
    {L"background_EMRouter_setup_bg.bmp", 782, 48, 0, 0, nullptr, Align::Left, L"popup_btn_modify_0.bmp"},
    {L"background_EMRouter_setup_bg.bmp", 394, 399, 0, 0, nullptr, Align::Left, L"btn_setup_save_0.bmp"},
    {L"background_EMRouter_setup_bg.bmp", 781, 392, 0, 0, nullptr, Align::Left, L"btn_manager_08_0.bmp"},
    // The scheduler screen: the day list's background carries the weekday tabs in their off
    // look; the editor's carries its labels and the buttons it draws only when pressed.
    {L"scheduler_list_bg.bmp", 38, 59, 0, 0, nullptr, Align::Left, L"btn_day_0_off.bmp"},
    {L"scheduler_list_bg.bmp", 38, 103, 0, 0, nullptr, Align::Left, L"btn_day_1_off.bmp"},
    {L"scheduler_list_bg.bmp", 38, 147, 0, 0, nullptr, Align::Left, L"btn_day_2_off.bmp"},
    {L"scheduler_list_bg.bmp", 38, 191, 0, 0, nullptr, Align::Left, L"btn_day_3_off.bmp"},
    {L"scheduler_list_bg.bmp", 38, 235, 0, 0, nullptr, Align::Left, L"btn_day_4_off.bmp"},
    {L"scheduler_list_bg.bmp", 38, 279, 0, 0, nullptr, Align::Left, L"btn_day_5_off.bmp"},
    {L"scheduler_list_bg.bmp", 38, 323, 0, 0, nullptr, Align::Left, L"btn_day_6_off.bmp"},
    {L"scheduler_setup_bg.bmp", 90, 41, 110, 21, {L"Name", L"이름"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 90, 77, 110, 20, {L"Start", L"시작"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 90, 113, 110, 20, {L"End", L"종료"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 90, 148, 110, 25, {L"Kind", L"종류"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 231, 148, 36, 25, L"Trell"},
    {L"scheduler_setup_bg.bmp", 293, 148, 15, 25, L"PC"},
    {L"scheduler_setup_bg.bmp", 334, 148, 50, 25, {L"Timer", L"타이머"}},
    {L"scheduler_setup_bg.bmp", 90, 185, 110, 21, {L"Source", L"음원"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 90, 232, 110, 25, {L"Now", L"현재"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 259, 77, 18, 20, L":"},
    {L"scheduler_setup_bg.bmp", 328, 77, 18, 20, L":"},
    {L"scheduler_setup_bg.bmp", 259, 113, 18, 20, L":"},
    {L"scheduler_setup_bg.bmp", 328, 113, 18, 20, L":"},
    {L"scheduler_setup_bg.bmp", 265, 232, 18, 25, L":"},
    {L"scheduler_setup_bg.bmp", 327, 232, 18, 25, L":"},
    {L"scheduler_setup_bg.bmp", 442, 100, 75, 22, {L"Outputs", L"출력"}, Align::Title},
    {L"scheduler_setup_bg.bmp", 536, 30, 89, 22, {L"Groups", L"그룹"}, Align::Title},
    {L"scheduler_setup_bg.bmp", 664, 30, 89, 22, {L"Zones", L"구역"}, Align::Title},
    {L"scheduler_setup_bg.bmp", 930, 209, 108, 24, {L"Schedule", L"스케줄"}, Align::Right},
    {L"scheduler_setup_bg.bmp", 1068, 209, 60, 24, {L"Off", L"끔"}},
    {L"scheduler_setup_bg.bmp", 1160, 209, 60, 24, {L"On", L"켬"}},
    {L"scheduler_setup_bg.bmp", 941, 50, 0, 0, nullptr, Align::Left, L"btn_reservation_modify_0.bmp"},
    {L"scheduler_setup_bg.bmp", 1031, 50, 0, 0, nullptr, Align::Left, L"btn_reservation_add_0.bmp"},
    {L"scheduler_setup_bg.bmp", 1121, 50, 0, 0, nullptr, Align::Left, L"btn_reservation_delete_0.bmp"},
    {L"scheduler_setup_bg.bmp", 945, 132, 0, 0, nullptr, Align::Left, L"btn_setup_list_0.bmp"},
    {L"scheduler_setup_bg.bmp", 1041, 132, 0, 0, nullptr, Align::Left, L"btn_load_save_0.bmp"},
    {L"scheduler_setup_bg.bmp", 374, 183, 0, 0, nullptr, Align::Left, L"btn_find_file_0.bmp"},
    {L"scheduler_setup_bg.bmp", 1005, 238, 0, 0, nullptr, Align::Left, L"btn_sch_save_0.bmp"},
    {L"scheduler_setup_bg.bmp", 1134, 165, 0, 0, nullptr, Align::Left, L"btn_setup_pause_0.bmp"},
    {L"scheduler_setup_bg.bmp", 1041, 165, 0, 0, nullptr, Align::Left, L"btn_setup_errordetect_0.bmp"},
    // The schedule viewer: the weekday tabs in their off look and the buttons in their normal one.
    {L"Scheduler_manager_bg.bmp", 14, 42, 0, 0, nullptr, Align::Left, L"btn_day_0_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 86, 0, 0, nullptr, Align::Left, L"btn_day_1_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 130, 0, 0, nullptr, Align::Left, L"btn_day_2_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 174, 0, 0, nullptr, Align::Left, L"btn_day_3_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 218, 0, 0, nullptr, Align::Left, L"btn_day_4_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 262, 0, 0, nullptr, Align::Left, L"btn_day_5_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 306, 0, 0, nullptr, Align::Left, L"btn_day_6_off.bmp"},
    {L"Scheduler_manager_bg.bmp", 14, 372, 0, 0, nullptr, Align::Left, L"btn_manager_00_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 104, 372, 0, 0, nullptr, Align::Left, L"btn_manager_01_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 194, 372, 0, 0, nullptr, Align::Left, L"btn_manager_02_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 320, 372, 0, 0, nullptr, Align::Left, L"btn_manager_03_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 410, 372, 0, 0, nullptr, Align::Left, L"btn_manager_04_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 537, 372, 0, 0, nullptr, Align::Left, L"btn_manager_05_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 627, 372, 0, 0, nullptr, Align::Left, L"btn_manager_06_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 717, 372, 0, 0, nullptr, Align::Left, L"btn_manager_07_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 852, 372, 0, 0, nullptr, Align::Left, L"btn_manager_save_0.bmp"},
    {L"Scheduler_manager_bg.bmp", 951, 372, 0, 0, nullptr, Align::Left, L"btn_manager_08_0.bmp"},
    // The Trell source picker: its column titles and its buttons, drawn only when pressed.
    {L"Trell_bg.bmp", 45, 48, 89, 20, {L"Source", L"음원"}, Align::Centre},
    {L"Trell_bg.bmp", 210, 48, 105, 20, {L"Track / Preset", L"트랙 / 프리셋"}, Align::Centre},
    {L"Trell_bg.bmp", 43, 326, 0, 0, nullptr, Align::Left, L"popup_btn_setup_0.bmp"},
    {L"Trell_bg.bmp", 235, 326, 0, 0, nullptr, Align::Left, L"btn_manager_08_0.bmp"},
    // The holiday dialog's buttons in their normal look and its choice labels.
    {L"holiday_bg.bmp", 159, 341, 0, 0, nullptr, Align::Left, L"popup_btn_add_0.bmp"},
    {L"holiday_bg.bmp", 52, 398, 0, 0, nullptr, Align::Left, L"popup_btn_delete_0.bmp"},
    {L"holiday_bg.bmp", 159, 398, 0, 0, nullptr, Align::Left, L"btn_manager_08_0.bmp"},
    {L"holiday_bg.bmp", 8, 340, 18, 16, {L"M", L"월"}, Align::Right},
    {L"holiday_bg.bmp", 73, 340, 18, 16, {L"D", L"일"}, Align::Right},

    // The unit monitors draw their close, save and enter buttons only when pressed.
    {L"monitoring_bg.bmp", 1119, 652, 0, 0, nullptr, Align::Left, L"popup_btn_closed_0.bmp"},
    // The console's monitors name units; the remote client's only look.
    {L"monitoring_bg.bmp", 611, 652, 0, 0, nullptr, Align::Left, L"btn_mon_save_0.bmp", L"ImageData"},
    {L"monitoring_bg.bmp", 296, 654, 0, 0, nullptr, Align::Left, L"btn_enter_0.bmp", L"ImageData"},
    {L"monitoring_bg.bmp", 40, 656, 100, 22, {L"Name", L"이름"}, Align::Right, nullptr, L"ImageData"},
};

// The SC and AFD unit panels in use carry their channels' name cells: the panels draw the names
// on them and only the selected cell's picture.
constexpr int kScChannelCells = 24, kAfdChannelCells = 9;

// The setup tool's device panels draw their keypad, buttons 13 to 16 and power lamp only when
// pressed: their backgrounds carry the resting faces, cut from the key cells' normal row.
struct PanelFaces {
  // Matched by name to a picture line of the folder "image"; the five names used here are that
  // folder's 350 x 65 device panels. Tuner_bk.bmp and DECK_bk.bmp are also console pictures, 319
  // pixels wide, so the name alone does not say which panel is meant. The folder is therefore not
  // a field here: the builder of kMarks writes L"image" into each mark it makes from this struct.
  const wchar_t* background;
  // Left edge of the keypad's first column, in the background's pixels. The other keys follow from
  // it at steps of 19 pixels across and 17 down, with the top row at y 6, so one number places
  // twelve faces: 236 gives columns at 236, 255, 274 and 293. The tests are for a value of 0 or
  // more, so 0 would be a real position at the left border and only a negative value leaves the
  // keypad out.
  int keypadX;  // -1: no keypad
  // The position in this array is the key's identity: entry b is button 13 + b and takes its face
  // from column 12 + b of Control_num.bmp. In the folder "image" those columns are captioned <<,
  // [], >> and D. Swapping two entries therefore swaps the faces on the panel, and a panel without
  // one of the buttons has to keep its slot with -1 instead of closing the gap, as the deck does
  // for button 16.
  struct {
    // Top left corner of the face on the background; the size is not stored because these faces
    // are all one 15 x 13 cell. Only x decides whether the button exists, both where the marks are
    // counted and where they are made, so y is not looked at when x is negative. The corner has to
    // be the place where the panel draws the pressed face, or the key would seem to jump when it
    // is pressed.
    int x, y;
  } buttons[4];  // buttons 13..16; x -1 none
  // A flag is enough because the lamp has one place, (310, 6), written in the builder of kMarks. A
  // panel that needs the lamp elsewhere would need a position here as well. It adds exactly one
  // mark, which the count below allows for.
  bool power;
};
// The two players share one layout, so moving a key on one normally means moving it on the other:
// each gives 12 keypad keys, 4 buttons and the lamp, 17 marks. The tuner and the user device have
// the keypad alone, further left at 139, 12 marks each. The deck has no keypad and three buttons
// in a row at y 41, 19 pixels apart, 3 marks. A new row here is picked up by both the count and
// the builder, but its background also needs a picture line in the folder "image".
constexpr PanelFaces kPanelFaces[] = {
    {L"player_bg1.bmp", 236, {{153, 23}, {214, 6}, {214, 23}, {153, 6}}, true},
    {L"player_bg.bmp", 236, {{153, 23}, {214, 6}, {214, 23}, {153, 6}}, true},
    {L"Tuner_bk.bmp", 139, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}, false},
    {L"User_bk.bmp", 139, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}, false},
    {L"DECK_bk.bmp", -1, {{152, 41}, {171, 41}, {190, 41}, {-1, -1}}, false},
};
// The number of marks the rows above will produce, needed ahead of the builder because a
// std::array takes its length as part of its type. With the present rows it is 17 + 17 + 12 + 12 +
// 3 = 61. The lambda is called on the spot and evaluated by the compiler, so adding or changing a
// row corrects the number without an edit here. Its conditions have to stay the same as those in
// the last panel loop of kMarks; a new kind of mark there needs a term here.
constexpr std::size_t kPanelFaceMarks = [] {
  std::size_t n = 0;
  // Walks the same rows as the builder does, by reference since only the presence of each part
  // matters and not its position. The order of the rows has no effect on the sum, but it does
  // decide the order in which their marks later appear in the table.
  for (const PanelFaces& f : kPanelFaces) {
    // Twelve keys or none: a keypad is three rows of four and cannot be partly present. The 12
    // belongs together with the loop limit of 12 in the builder; changing one without the other
    // would leave unused entries at the end of the array or run past it.
    n += f.keypadX >= 0 ? 12 : 0;
    // Counts the buttons one by one because a panel may have some of them: the deck's entries 152,
    // 171, 190 and -1 add 3, the tuner's four times -1 add nothing. The test is the same x of 0 or
    // more that the builder uses, so a button at the left border, x 0, would be counted and drawn
    // alike.
    for (const auto& b : f.buttons) n += b.x >= 0 ? 1 : 0;
    // One mark for the lamp, as the builder writes a single entry for it. Only the two player rows
    // reach the 1 here.
    n += f.power ? 1 : 0;
  }
  // The sum becomes part of the length of the array in kMarks, so it must remain a constant
  // expression: everything read in this lambda has to be constexpr too, which is why kPanelFaces
  // is declared so.
  return n;
}();

// The control page's CD, tuner and deck panels (the console's and the remote client's) draw a
// key only while it is pressed or chosen: their backgrounds carry every key's resting face, cut
// from the key pictures' normal row, exactly where the panels take the key's clicks.
struct PanelKey {
  // File name of the console's panel, CDP_bk.bmp or DECK_bk.bmp in the present rows. The builder
  // adds the folder L"ImageData" to the mark, which keeps the deck's keys off the setup tool's
  // DECK_bk.bmp of the same name; that one gets its own marks from kPanelFaces.
  const wchar_t* background;
  // Place and size of the face on the background, in pixels from its top left corner. The size is
  // also that of the piece cut from the key picture, so it has to be the size of one cell there:
  // 15 x 13 for the small keys, where two rows of 13 make the 26-pixel height of the file, and 53
  // x 30 for the deck's play key, half of the 106-pixel width of deck_play.bmp.
  int x, y, w, h;
  // The key picture that the face is cut from, by its file name in the picture table. Taking the
  // face from the same picture the panel draws from keeps the resting and the pressed key alike in
  // size and caption when the picture's line is changed.
  const wchar_t* picture;
  // Left edge of the cell inside the key picture, in pixels and not as a column number: 225 is
  // column 15 of 15-pixel cells, captioned M in the console's Control_num.bmp. There is no
  // matching y because the resting faces start at the top of the picture, and the builder passes 0
  // for it. If a picture's cell width changes, these values have to be recalculated by hand.
  int cellX;
};
// The CD panel has six numbered buttons in two rows of three, 16 pixels apart across and 14 down;
// their cells 15 to 90 are the faces 1 to 6, since cell 0 shows the digit 0. The four function
// keys follow in the order of their places, not of their cells, so 225, 195, 180 and 210 look
// unsorted but are right. The deck's play key ends at y 37 (7 + 30), above its three small keys at
// y 41. The panels' keypads are not listed here but come from kConsoleKeypads.
constexpr PanelKey kConsoleKeys[] = {
    {L"CDP_bk.bmp", 4, 26, 15, 13, L"Control_num.bmp", 15},  // the six player buttons
    {L"CDP_bk.bmp", 20, 26, 15, 13, L"Control_num.bmp", 30},
    {L"CDP_bk.bmp", 36, 26, 15, 13, L"Control_num.bmp", 45},
    {L"CDP_bk.bmp", 4, 40, 15, 13, L"Control_num.bmp", 60},
    {L"CDP_bk.bmp", 20, 40, 15, 13, L"Control_num.bmp", 75},
    {L"CDP_bk.bmp", 36, 40, 15, 13, L"Control_num.bmp", 90},
    {L"CDP_bk.bmp", 153, 6, 15, 13, L"Control_num.bmp", 225},  // medium, stop, previous, next
    {L"CDP_bk.bmp", 214, 6, 15, 13, L"Control_num.bmp", 195},
    {L"CDP_bk.bmp", 153, 23, 15, 13, L"Control_num.bmp", 180},
    {L"CDP_bk.bmp", 214, 23, 15, 13, L"Control_num.bmp", 210},
    {L"DECK_bk.bmp", 152, 7, 53, 30, L"deck_play.bmp", 0},
    {L"DECK_bk.bmp", 152, 41, 15, 13, L"Deck_Control.bmp", 0},
    {L"DECK_bk.bmp", 171, 41, 15, 13, L"Deck_Control.bmp", 15},
    {L"DECK_bk.bmp", 190, 41, 15, 13, L"Deck_Control.bmp", 30},
};
// The twelve-key keypads: key k at (left + 19 (k mod 4), 6 + 17 (k div 4)), 15 x 13; faces 1..9,
// 0, clear, enter.
struct Keypad {
  // Name of the console background that carries the keypad. As with the single keys, the folder
  // L"ImageData" is added by the builder; this matters for Tuner_bk.bmp, which the setup tool has
  // too, with a keypad at the same place but from its own list.
  const wchar_t* background;
  // Left edge of the first column, and the only coordinate that differs between the two panels:
  // the top row at y 6 and the steps of 19 and 17 pixels are written in the builder. The block is
  // 72 pixels wide (three steps of 19 plus a 15-pixel key) and 47 high, so the panel needs that
  // much free room to the right of this value and below y 6.
  int left;
};
// On the CD panel the keys cover x 236 to 308, starting just right of the stop and next keys,
// which end at 229, and inside the panel's width of 319. On the tuner they cover x 139 to 211. The
// length of the kMarks array takes 12 marks for each entry of this list through std::size, so a
// third keypad needs just one more entry.
constexpr Keypad kConsoleKeypads[] = {{L"CDP_bk.bmp", 236}, {L"Tuner_bk.bmp", 139}};
// Turns a key's place on the keypad into the left edge of its face in Control_num.bmp, whose cells
// start with the digit 0 while the keypad starts with 1. So key 0 takes cell 1 at x 15, key 8
// takes cell 9 at 135, key 9, the first after the nine digits, goes back to cell 0 at x 0, key 10
// takes C at 150 and key 11 takes E at 165. It expects k from 0 to 11; a larger k would also get
// 165, so the caller's loop limit is what keeps the faces right.
constexpr int KeypadFaceX(int k) { return k <= 8 ? 15 * (k + 1) : k == 9 ? 0 : k == 10 ? 150 : 165; }

// Joins the hand-written marks and the computed ones into one array, through a lambda that is
// called at once. Being constexpr, the work is done by the compiler and the result is plain
// constant data: a write past the end of the array stops the build, and other static objects may
// read the table while they are being initialised. The parts follow each other in the order of the
// loops below: hand-written marks, console keys, console keypads, setup tool panels, SC cells, AFD
// cells.
constexpr auto kMarks = [] {
  // The length has one term for each loop below, and the two must be changed together. Apart from
  // the hand-written marks it is now 14 console keys + 24 keypad keys + 24 SC cells + 9 AFD cells
  // + 61 panel faces = 132. A sum that is too small fails to compile; one that is too large
  // compiles and leaves value-initialised marks at the end, without background name or position,
  // which readers of the table would then meet. The empty braces also give the array the starting
  // value it needs before its elements are assigned in a constant expression.
  std::array<SkinMark, std::size(kFixedMarks) + std::size(kConsoleKeys) + 12 * std::size(kConsoleKeypads) +
                           kScChannelCells + kAfdChannelCells + kPanelFaceMarks>
      all{};
  // The next free index, shared by every loop below and raised by one with each mark written. No
  // loop computes its own start, so a section may grow or shrink without touching the ones after
  // it. After the last loop it has to equal the length of the array.
  std::size_t n = 0;
  // The hand-written marks are copied first and keep their order and indexes, so index i of
  // kFixedMarks is also index i of the finished table. A mark that needs neither a pattern nor a
  // count belongs in that list, where std::size adjusts the array length by itself.
  for (const SkinMark& m : kFixedMarks) all[n++] = m;
  // Each row becomes a mark with no text, hence the nullptr in the caption's place, and with a
  // picture cell instead: the piece of k.w x k.h pixels at (k.cellX, 0). For the deck's stop key
  // this gives the 15 x 13 cell at x 15 of Deck_Control.bmp, placed at (171, 41). The folder is
  // named because DECK_bk.bmp also exists in the folder "image", at another width and with keys of
  // its own.
  for (const PanelKey& k : kConsoleKeys)
    all[n++] = {k.background, k.x, k.y, k.w, k.h, nullptr, Align::Left, k.picture, L"ImageData", k.cellX, 0};
  // Lays out three rows of four for each pad: the remainder of k by 4 is the column and the
  // quotient the row. On the CD panel key 5 is in column 1 of row 1, so it lands at (236 + 19, 6 +
  // 17) = (255, 23) and takes the cell at 90, the digit 6. Key 9 starts from column 1 of row 2, at
  // (255, 40), with the digit 0, between the 9 at its left and C and E at its right. The order of
  // k must match the one KeypadFaceX expects.
  for (const Keypad& pad : kConsoleKeypads)
    for (int k = 0; k < 12; ++k)
      all[n++] = {pad.background, pad.left + 19 * (k % 4), 6 + 17 * (k / 4), 15, 13, nullptr, Align::Left,
                  L"Control_num.bmp", L"ImageData", KeypadFaceX(k), 0};
  // Makes the resting keys of the setup tool's panels, in the row order of kPanelFaces and within
  // a row keypad, buttons, lamp. The three conditions in this loop are the ones counted in
  // kPanelFaceMarks. On none of the panels do the faces overlap: on the players the buttons end at
  // x 229, the keypad runs from 236 to 308 and the lamp starts at 310, so the order within a row
  // does not change the picture.
  for (const PanelFaces& f : kPanelFaces) {
    // Writes one 15 x 13 key face for the current panel. Unlike the console's keys it takes the
    // cell as a column number and multiplies by 15 itself, so column 12 means x 180. It captures
    // by reference: it reads the panel of this turn of the loop, writes to the array and moves the
    // shared index n on, which is why it is defined inside the loop. The folder L"image" is built
    // in, so it must not be used for console backgrounds.
    auto key = [&](int x, int y, int column) {
      all[n++] = {f.background, x, y, 15, 13, nullptr, Align::Left, L"Control_num.bmp", L"image", 15 * column, 0};
    };
    // Same grid and same face order as the console's keypads, but with column numbers: i from 0 to
    // 8 takes the digits 1 to 9 from columns 1 to 9, i 9 takes column 0, and 10 and 11 are already
    // the columns of C and E. On the tuner, i 4 starts the second row at (139, 23) and takes
    // column 5, the cell at x 75. The resulting cells equal those of KeypadFaceX, so a change to
    // the layout of Control_num.bmp has to be made in both places.
    if (f.keypadX >= 0)
      for (int i = 0; i < 12; ++i) key(f.keypadX + 19 * (i % 4), 6 + 17 * (i / 4), i < 9 ? i + 1 : i == 9 ? 0 : i);
    // The four buttons continue where the keypad's twelve columns end, hence 12 + b. On the deck,
    // b 0 puts column 12 (<<, the cell at x 180) at (152, 41), b 1 puts [] at 171 and b 2 puts >>
    // at 190; b 3 has x -1 and is skipped, while the others keep their columns. Skipping must not
    // use up an index of the array, as the count leaves such a button out.
    for (int b = 0; b < 4; ++b)
      if (f.buttons[b].x >= 0) key(f.buttons[b].x, f.buttons[b].y, 12 + b);
    // The lamp is not a key cell, so it does not go through the lambda: it is 35 pixels wide and
    // comes from btn_Power.bmp, a 70-pixel strip of two such cells. The source position (0, 0)
    // takes the first of them, which leaves the second for the panel to draw. Placed at x 310 it
    // ends at 345, inside the 350-pixel panel and 2 pixels clear of the keypad.
    if (f.power) all[n++] = {f.background, 310, 6, 35, 13, nullptr, Align::Left, L"btn_Power.bmp", L"image", 0, 0};
  }
  // Two rows of twelve name cells for the SC panel: the column is j modulo 12 and the row changes
  // at j 12. The step of 96 is the 95-pixel width of box_sc_0.bmp plus one pixel of gap, so j 13
  // lies at (106, 79) and the last column ends at x 1161 of 1170. There are only these two rows: a
  // count above 24 would put further cells on top of the second one. Width and height are 0, as in
  // the other marks that place a whole picture instead of a cut-out cell.
  for (int j = 0; j < kScChannelCells; ++j)
    all[n++] = {L"bg_checker_1.bmp", 10 + 96 * (j % 12), j < 12 ? 32 : 79, 0, 0, nullptr, Align::Left, L"box_sc_0.bmp"};
  // One row of nine name cells for the AFD panel, 113 pixels apart: the 112 of box_afd_0.bmp and a
  // gap of one. The last cell starts at 130 + 113 x 8 = 1034 and ends at 1146; a tenth would end
  // at 1259, beyond the panel's 1170 pixels, so a larger count needs a new layout as well. Only
  // picture 1 of the bg_afd family gets the cells, as picture 1 of bg_checker does above, so
  // picture 0 of each stays without names.
  for (int c = 0; c < kAfdChannelCells; ++c)
    all[n++] = {L"bg_afd_1.bmp", 130 + 113 * c, 39, 0, 0, nullptr, Align::Left, L"box_afd_0.bmp"};
  // By now each element has been written once, so the index equals the array's length. The array
  // is returned by value into the constexpr variable, which gives the marks static storage;
  // nothing may change them afterwards.
  return all;
}();

}  // namespace

// The span points into the constant array and copies nothing, so pointers to its lines, such as
// the one a SkinFile keeps, stay valid for the whole run of the program. The order of the lines is
// part of the result: several names occur in more than one folder, and a search by name alone
// takes the first. For pop_login.bmp that is the console's picture of 327 x 169, not the remote
// client's of 327 x 184, so new lines for another folder belong after the console's line.
std::span<const SkinPicture> SkinPictures() { return kPictures; }
// Gives the joined table and not kFixedMarks, which would lack the key faces and the channel
// cells. The marks are in building order and not grouped by background: those of PC_bk.bmp are all
// hand-written, while those of Tuner_bk.bmp come from two different loops. A reader looking for
// the marks of one picture therefore has to go through the whole span, and to compare the folder
// as well where a mark names one. Like the pictures, the marks live as long as the program.
std::span<const SkinMark> SkinMarks() { return kMarks; }

}  // namespace skingen
