#pragma once
// The receive parser: every datagram the link's receiver takes in is copied into its buffer and
// handled here by its kind, on the receiver thread; controller frames, audio reports and
// remote-client messages go on to the link object's dispatcher.
#include "common/wire/LinkFrame.h"
#include "platform/base/types.h"

class CNetwork_Wnd;

class CCMD_Parser {
 public:
  static constexpr int kBufferSize = static_cast<int>(klink::kMaxDatagram);

  explicit CCMD_Parser(CNetwork_Wnd* network);
  virtual ~CCMD_Parser();
  CCMD_Parser(const CCMD_Parser&) = delete;
  CCMD_Parser& operator=(const CCMD_Parser&) = delete;

  // Handles the first `length` bytes of m_Buffer (a length outside 1..2048 is dropped).
  void Parse(int length);

  BYTE m_Buffer[kBufferSize] = {};
  CNetwork_Wnd* m_pNetwork;

 private:
  void OnClientList(int n);
  void OnSerialData(int n);
  void OnAudioCommand(int n);
  BYTE m_Work[kBufferSize] = {};
};
