#pragma once
// The pictures of the setup tool's main dialog, under "<data folder>\image\": the title picture
// and each image button with its place (client coordinates) and its normal and pressed look.
// The demo skin generator writes the same files.
namespace kovpic {

constexpr const wchar_t* kTitle = L"Control_Title.bmp";  // at (0, 0), 755 x 30

struct ButtonPicture {
  int index;  // the dialog's button index
  int left, top, right, bottom;
  const wchar_t* normal;
  const wchar_t* pressed;
};

constexpr ButtonPicture kButtons[] = {
    {5, 70, 37, 131, 60, L"btn_setup_1.bmp", L"btn_setup_2.bmp"},
    {0, 10, 70, 61, 120, L"num_rm_01_off.bmp", L"num_rm_01_on.bmp"},
    {1, 10, 125, 61, 175, L"num_rm_02_off.bmp", L"num_rm_02_on.bmp"},
    {2, 10, 180, 61, 230, L"num_rm_03_off.bmp", L"num_rm_03_on.bmp"},
    {3, 10, 235, 61, 285, L"num_rm_04_off.bmp", L"num_rm_04_on.bmp"},
    {4, 755, 0, 790, 30, L"top_btn_close_0.bmp", L"top_btn_close_1.bmp"},
    {6, 686, 35, 728, 57, L"bt_Mon_A_0.bmp", L"bt_Mon_A_1.bmp"},
    {7, 738, 35, 780, 57, L"bt_Mon_B_0.bmp", L"bt_Mon_B_1.bmp"},
    {8, 141, 39, 160, 58, L"led_0.bmp", L"led_1.bmp"},  // port closed, port open
};

}  // namespace kovpic

// The setup dialog's pictures: the title bar, the four module tabs (index 0..3) and OK (4).
namespace kovpic {

constexpr const wchar_t* kSetupTitle = L"Setup_Title.bmp";  // at (0, 0), 350 x 30

constexpr ButtonPicture kSetupButtons[] = {
    {0, 20, 40, 90, 70, L"rmmacro_bus_0_off.bmp", L"rmmacro_bus_0_on.bmp"},
    {1, 100, 40, 170, 70, L"rmmacro_bus_1_off.bmp", L"rmmacro_bus_1_on.bmp"},
    {2, 180, 40, 250, 70, L"rmmacro_bus_2_off.bmp", L"rmmacro_bus_2_on.bmp"},
    {3, 260, 40, 330, 70, L"rmmacro_bus_3_off.bmp", L"rmmacro_bus_3_on.bmp"},
    {4, 240, 395, 322, 427, L"btn_manager_08_0.bmp", L"btn_manager_08_1.bmp"},
};

}  // namespace kovpic

// The device panels' pictures, 350 x 65 backgrounds by face, and the cells every panel loads.
namespace kovpic {

constexpr const wchar_t* kTunerBackground = L"Tuner_bk.bmp";
constexpr const wchar_t* kDiscPlayerBackground = L"player_bg.bmp";  // CD-K3, CD-K4: with disc buttons
constexpr const wchar_t* kDeckBackground = L"DECK_bk.bmp";
constexpr const wchar_t* kUserBackground = L"User_bk.bmp";
constexpr const wchar_t* kPlayerBackground = L"player_bg1.bmp";  // CD-K1, CD-K2, none

constexpr const wchar_t* kKeyFaces = L"Control_num.bmp";        // cells 15 x 13: pressed row, normal row
constexpr const wchar_t* kCdPlayButton = L"CDP_Play.bmp";       // cells 38 x 30
constexpr const wchar_t* kDeckPlayButton = L"Deck_Play_btn0.bmp";  // cells 53 x 30
constexpr const wchar_t* kRolling = L"Deck_rolling.bmp";        // cells 57 x 19: frames 0..9, still 10
constexpr const wchar_t* kRandomLamp = L"Random.bmp";           // cells 35 x 13: off, on
constexpr const wchar_t* kRepeatButton = L"Repeat_Image.bmp";   // cells 76 x 13: look L normal, pressed
constexpr const wchar_t* kTrackNumerals = L"CDP_Num.bmp";       // cells 6 x 10
constexpr const wchar_t* kDiscNumber = L"disk_num.bmp";         // cells 36 x 6
constexpr const wchar_t* kStateDisplay = L"Deck_lcd.bmp";       // cells 34 x 9 by play state
constexpr const wchar_t* kPowerLamp = L"btn_Power.bmp";         // cells 35 x 13: off, on
constexpr const wchar_t* kDeckButtons = L"Deck_Channel.bmp";    // cells 40 x 15: A, B, A chosen, B chosen

constexpr const wchar_t* kPanelPictures[] = {kTunerBackground, kDiscPlayerBackground, kDeckBackground, kUserBackground,
                                             kPlayerBackground, kKeyFaces, kCdPlayButton, kDeckPlayButton,
                                             kRolling, kRandomLamp, kRepeatButton, kTrackNumerals,
                                             kDiscNumber, kStateDisplay, kPowerLamp, kDeckButtons};

}  // namespace kovpic
