/*
 * Reads and writes device levels through g_INIManager, one profile key per value. Levels and EQ
 * positions pass through ReadClamped on the way in, so callers get values within range whatever
 * the file holds. The write functions store what they are given without a range check.
 */
#include "console/config/KeptLevels.h"

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"

namespace {

constexpr int kDeviceCfg = 1;
constexpr int kEqBands = 7;

// With max 50, a stored 60 reads as 50 and a stored -3 as 0. Only the returned value is corrected;
// the file keeps its own.
int ReadClamped(const CString& section, const CString& key, int def, int max) {
  const int value = g_INIManager.GetInt(kDeviceCfg, section, key, def);
  if (value >= 0 && value <= max) return value;
  const int taken = value < 0 ? 0 : max;
  g_EventLog.LogDebug(L" System : ", L"Device_Cfg [%s] %s = %d is out of range 0..%d, taken as %d", section, key,
                      value, max, taken);
  return taken;
}

CString Number(int n) {
  CString s;
  s.Format(L"%d", n);
  return s;
}

// Source sections count from 1, so strip 0 is "SOURCE 1", while EQ sections use the output number
// unchanged.
CString SourceSection(int strip) {
  CString s;
  s.Format(L"SOURCE %d", strip + 1);
  return s;
}

CString EqSection(int output) {
  CString s;
  s.Format(L"EQ %d", output);
  return s;
}

}  // namespace

int ReadKeptInputLevel(int strip) { return ReadClamped(SourceSection(strip), L"Volume", 0, kKeptMaxLevel); }
int ReadKeptOutputLevel(int output) { return ReadClamped(L"Output Volume", Number(output), 0, kKeptMaxLevel); }
int ReadKeptEqPosition(int output, int band) {
  return ReadClamped(EqSection(output), Number(band), kKeptFlatEqPosition, kKeptMaxEqPosition);
}
int ReadKeptSourceUse(int strip) { return g_INIManager.GetInt(kDeviceCfg, SourceSection(strip), L"Use", 0); }

void WriteKeptInputLevel(int strip, int level) {
  g_INIManager.WriteString(kDeviceCfg, SourceSection(strip), L"Volume", Number(level));
}
void WriteKeptOutputLevel(int output, int level) {
  g_INIManager.WriteString(kDeviceCfg, L"Output Volume", Number(output), Number(level));
}
// positions must point to at least kEqBands values. Clearing first also removes keys other than
// the seven written below.
void WriteKeptEqPositions(int output, const int* positions) {
  const CString section = EqSection(output);
  g_INIManager.ClearSection(kDeviceCfg, section);
  for (int b = 0; b < kEqBands; ++b) g_INIManager.WriteString(kDeviceCfg, section, Number(b), Number(positions[b]));
}
