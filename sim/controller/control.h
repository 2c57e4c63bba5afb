#pragma once
// The simulator's control lines, from its standard input or its control socket, one command a
// line (numbering as on the wire, see controller.h):
//   fire <unit 0-9> <input 0-15> on|off       a fire (or EP MIC / macro) input of a Lumo unit
//   epmic on|off                              the EP MIC
//   rm <rm 0-3> <macro 0-47> on|off           a remote-microphone macro
//   unit <pd|pb|sc|afd> <n> fault|ok          a monitored unit stops / starts answering
//   reg <pd|pb|sc|afd> <n> <offset> <hex>..   sets bytes of a unit's status registers
//   read <pd|pb|sc|afd> <n> <offset> <count>  replies "ok" and the bytes of a unit's status
//                                             registers in hex ("ok 01 00 ff")
//   lumo <unit 0-9> on|off                    a Lumo unit connected or not
//   source <port 1-4> cd <model 1-4> <tracks>  a CD player (CD-K1..CD-K4) with a disc on a
//   source <port 1-4> tuner|deck|none          device port; a tuner, a deck, or nothing there
//   source <port 1-4>                          replies the device's state: "ok cd state=1
//                                              track=5 count=12 media=0 repeat=0 keys=3",
//                                              "ok tuner preset=7 keys=2", "ok deck key=5 keys=1"
//                                              ("key=-" before any) or "ok none"
//   cd <port 1-4> <state 0-2> <track> <count> <media 0|6|7>
//                                              a CD player's state set, reported by its answer
//   silence on|off                            stop answering altogether / answer again
//   alive <ms>                                keep-alive period (0: none)
//   status                                    counters and the system power (power=1 on)
//   taken <code hex>                          the payloads of the commands of that code taken
//                                             so far, oldest first: "taken" then one word of
//                                             hex digits each ("-" for an empty payload)
//   quit
// Each line gets one reply line: "ok", "error <why>" or the status counters.
#include <string>
#include <vector>

#include "sim/controller/controller.h"

namespace zornsim {

struct ControlResult {
  std::string reply;
  std::vector<Bytes> frames;  // to send on the line
  int aliveMs = -1;           // a new keep-alive period, or -1
  bool quit = false;
};

ControlResult RunControlLine(Controller& controller, const std::string& line);

}  // namespace zornsim
