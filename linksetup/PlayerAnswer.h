#pragma once
// A source device's answer, gathered five bytes a module frame at a time: FE, n (the bytes
// after it but one), the device class, then the class's status bytes. JudgeAnswer tells what to
// do with what has arrived so far; DecodePlayerAnswer turns a complete answer into the
// _player_status record of the device's panel.
#include <vector>

#include "common/wire/ZRProtocolCtrl.h"

namespace kov {

enum class AnswerStep {
  Wait,    // keep it, more frames will follow
  Drop,    // empty it
  Decode,  // complete: decode it, then empty it
};

constexpr BYTE kAnswerStart = 0xFE;

AnswerStep JudgeAnswer(const std::vector<BYTE>& answer);
// Fields the answer's class does not carry keep their values; bytes past the answer's end read
// as 0xFF.
void DecodePlayerAnswer(const std::vector<BYTE>& answer, _player_status& status);

}  // namespace kov
