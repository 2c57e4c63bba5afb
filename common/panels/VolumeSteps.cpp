/*
 * Converts between step index, device code and attenuation through one table, and scales decimal
 * readings. LevelCodeToIndex searches the codes, while the two index functions read the row
 * directly; all three fall back to the same middle row.
 */
#include "common/panels/VolumeSteps.h"

namespace {

struct VolumeStep {
  int code;
  float db;
};

// The row number is the step index. In each row but the first the code is twice the attenuation in
// dB: code 30 is 15 dB.
constexpr VolumeStep kVolumeSteps[51] = {
    {161, 100.0f}, {160, 80.0f}, {150, 75.0f}, {140, 70.0f}, {130, 65.0f}, {122, 61.0f}, {114, 57.0f},
    {106, 53.0f},  {98, 49.0f},  {92, 46.0f},  {86, 43.0f},  {80, 40.0f},  {74, 37.0f},  {68, 34.0f},
    {64, 32.0f},   {60, 30.0f},  {56, 28.0f},  {52, 26.0f},  {48, 24.0f},  {44, 22.0f},  {40, 20.0f},
    {38, 19.0f},   {36, 18.0f},  {34, 17.0f},  {32, 16.0f},  {30, 15.0f},  {28, 14.0f},  {26, 13.0f},
    {24, 12.0f},   {22, 11.0f},  {20, 10.0f},  {19, 9.5f},   {18, 9.0f},   {17, 8.5f},   {16, 8.0f},
    {15, 7.5f},    {14, 7.0f},   {13, 6.5f},   {12, 6.0f},   {11, 5.5f},   {10, 5.0f},   {9, 4.5f},
    {8, 4.0f},     {7, 3.5f},    {6, 3.0f},    {5, 2.5f},    {4, 2.0f},    {3, 1.5f},    {2, 1.0f},
    {1, 0.5f},     {0, 0.0f},
};
constexpr unsigned kStepCount = 51;
constexpr int kMiddleStep = 25;

}  // namespace

int LevelCodeToIndex(int code) {
  for (unsigned i = 0; i < kStepCount; ++i) {
    // Only an exact code matches: 20 gives index 30, while 21 lies between two rows and gives 25.
    if (static_cast<unsigned>(code) == static_cast<unsigned>(kVolumeSteps[i].code)) return static_cast<int>(i);
  }
  return kMiddleStep;
}

int IndexToLevelCode(int index) {
  // The cast turns a negative index into a huge one, so one comparison covers both ends.
  if (static_cast<unsigned>(index) >= kStepCount) return kVolumeSteps[kMiddleStep].code;
  return kVolumeSteps[index].code;
}

float IndexToAttenuation(int index) {
  if (static_cast<unsigned>(index) >= kStepCount) return kVolumeSteps[kMiddleStep].db;
  return kVolumeSteps[index].db;
}

double DecodeScaledValue(BYTE places, WORD mantissa) {
  if (places == 0) return mantissa;
  double scale = 1.0;
  // With places 2 and mantissa 1234 the result is about 12.34, with a little binary rounding.
  for (unsigned n = 0; n < places; ++n) scale *= 0.1;
  return scale * mantissa;
}
