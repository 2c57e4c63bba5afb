#pragma once
// The levels the device control page keeps in Device_Cfg between runs: the 16 input levels
// ("Volume" of sections "SOURCE 1".."SOURCE 16", strip order), the 8 output levels (section
// "Output Volume", keys "0".."7") and the EQ positions (sections "EQ 0".."EQ 7", keys "0".."6").
// A value outside its range (levels 0..50, EQ positions 0..24) is taken at the nearest end of
// the range and logged: the file may have been edited by hand or written by another version.
constexpr int kKeptMaxLevel = 50;
// Inputs (strips) 0..9 are the device sources on controller channels 6..15, inputs 10..15 (EP,
// Timer, RM 1..RM 4) are on channels 0..5.
constexpr int InputToChannel(int input) { return input < 10 ? input + 6 : input - 10; }
constexpr int ChannelToInput(int channel) { return channel >= 6 ? channel - 6 : channel + 10; }
constexpr int kKeptMaxEqPosition = 24;
constexpr int kKeptFlatEqPosition = 12;

int ReadKeptInputLevel(int strip);
int ReadKeptOutputLevel(int output);
int ReadKeptEqPosition(int output, int band);
// "Use" of section "SOURCE n" (strip + 1), default 0.
int ReadKeptSourceUse(int strip);

void WriteKeptInputLevel(int strip, int level);
void WriteKeptOutputLevel(int output, int level);
// Empties section "EQ o" and writes its seven positions.
void WriteKeptEqPositions(int output, const int* positions);
