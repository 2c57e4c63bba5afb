#pragma once
// The console's one link to the audio server on the same PC, and through it to the controller.
// It owns the two UDP sockets of the local link, the send queue of controller frames, the
// receive parser, the mirrors of the controller's state, the protocol objects of the monitored
// units, and four worker threads:
// - the receiver parses every datagram and runs the whole answer dispatcher; work that reads
//   the configuration (tables, scenario download, sorting of inputs, lists) it hands to the
//   interface thread, with what it received;
// - the sender releases one queued controller frame per wake (stop-and-wait): woken when a frame
//   is queued into an empty queue and by controller answers, else every 2 s while frames wait;
// - the watchdog clears the link-OK flag after 2 s and declares the link down after 5 s without
//   an answer;
// - the device monitor polls the monitored units.
// Requests to the audio server leave at once, not through the queue. The threads report to the
// screens by window messages to the handles the screens register here.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "common/accounts/Accounts.h"
#include "console/config/ModelRecords.h"
#include "console/config/messages.h"
#include "console/link/CMD_Parser.h"
#include "console/link/ControllerTypes.h"
#include "common/wire/LinkFrame.h"
#include "console/link/Network_Debugger.h"
#include "common/wire/Que.h"
#include "common/wire/ZRProtocolCtrl.h"
#include "platform/base/CString.h"
#include "platform/net/socket.h"
#include "platform/sys/sync.h"
#include "platform/sys/thread.h"

// The last state of one Lumo unit's 16 inputs, as the controller reported it (3 bytes).
#pragma pack(push, 1)
struct _lumo_input {
  BYTE byUnit;
  WORD wInput;
};
#pragma pack(pop)
static_assert(sizeof(_lumo_input) == 3);

// A change of one Lumo unit's inputs as the receiver took it, for the operation screen's thread
// (WM_NET_LUMO_INPUTS): the input word before and now, and whether it came with the unit's
// first state answer.
struct _lumo_inputs_change {
  BYTE byUnit;
  WORD wBefore;
  WORD wNow;
  bool bFirst;
};

class CNetwork_Wnd {
  // Under the address sanitizer a link that has ended is marked unreachable, so that whatever
  // still uses it (a window that outlives it) is reported. Declared first, it ends after every
  // other member.
  struct Tombstone {
    const void* object = nullptr;
    std::size_t size = 0;
    ~Tombstone();
  } m_Tombstone;

 public:
  static constexpr int kLumoUnits = 10;
  static constexpr int kLampGroups = 4;
  static constexpr int kLampFlags = 48;
  static constexpr int kInputChannels = 16;
  static constexpr int kOutputs = 8;
  static constexpr int kEqBands = 7;
  static constexpr int kTableKeys = 67;
  static constexpr int kScenarioKeys = 322;
  static constexpr int kScenarios = 161;
  static constexpr int kPdUnits = 20, kPbUnits = 20, kScUnits = 12, kAfdUnits = 20;
  static constexpr int kScChannels = 24;
  static constexpr int kAfdChannels = 9;

  static constexpr DWORD kReceiveWaitMs = 1000;   // the receiver's readable wait
  static constexpr DWORD kSenderWaitMs = 2000;    // one queued frame at least every 2 s
  static constexpr DWORD kWatchdogWaitMs = 1000;  // the watchdog's look at the alive event
  static constexpr DWORD kMonitorWaitMs = 2000;
  static constexpr DWORD kStopWaitMs = 1000;      // how long StopThreads waits for each thread

  CNetwork_Wnd();
  virtual ~CNetwork_Wnd();
  CNetwork_Wnd(const CNetwork_Wnd&) = delete;
  CNetwork_Wnd& operator=(const CNetwork_Wnd&) = delete;

  // ---- Link object, send queue and threads ----
  // Creates the send socket (bound to the local-link address) and the destination address from
  // m_strServerAddress and m_nPort; m_nRecvPort becomes m_nPort + 1; a new parser. When the
  // socket cannot be made, every later send fails.
  void CreateSocket();
  // Starts the receiver, sender, watchdog and device monitor threads: 1, or 0 on failure.
  int Connect();
  // Stops the threads (device monitor, sender, receiver, watchdog), each told to stop and
  // waited for up to 1000 ms. Call it on the thread that owns the windows the link reports to:
  // that thread keeps answering the link's synchronous messages while it waits.
  void StopThreads();
  // Sends one datagram to the audio server at once: 1, or 0 (and a debug-log line) when it did
  // not leave whole.
  int SendImmediate(const BYTE* bytes, int length);
  // Queues one controller frame (a FRAME_SERIAL_WRITE datagram) whose sequence byte the caller
  // chose, for the sender: 1 when queued, 0 when refused (empty or over-long frame, no send
  // socket, or the queue is full). Senders use QueueNextFrame, which reserves the byte.
  int QueueControllerFrame(int length, const BYTE* bytes, BYTE seq);
  // Builds one controller frame with the next sequence byte (m_nFrameSeq) and queues it, both in
  // one step under m_csFrameSeq, so that frames built on different threads never carry the same
  // byte; m_nFrameSeq moves on only when the frame was queued. `arm` (optional) runs with that
  // byte under the same lock before the frame is queued: a handshake that waits for the frame's
  // acknowledgement, which may come back at once. seqUsed (optional) gets the byte, queued or
  // not. 1 when queued, else 0 (an empty frame from `build` queues nothing).
  using FrameBuild = std::function<std::vector<BYTE>(BYTE seq)>;
  using SeqHook = std::function<void(BYTE seq)>;
  int QueueNextFrame(const FrameBuild& build, const SeqHook& arm = {}, int* seqUsed = nullptr);
  static BYTE Checksum(const BYTE* bytes, int count) {
    return count > 0 ? klink::Checksum(bytes, static_cast<std::size_t>(count)) : 0;
  }

  // Zone-set texts of the scheduler screens (160 zone flags, 32 group flags).
  void FormatOutputList(const BYTE* zoneFlags, CString& text);
  void FormatZoneList(const BYTE* zoneFlags, const BYTE* groupFlags, CString& text);
  void ExpandGroupsToZones(const BYTE* groupFlags, BYTE* zoneFlags);
  // Key "Count" of play list `list` of Sch_mp3_Cfg; 0 when missing.
  int GetPlayListCount(int list);

  // ---- Requests to the audio server (sent at once) ----
  void SendOpenSerialPort(int port);
  void SendConsoleClosing();
  void SendClientListRequest();
  void SendClientDisconnect();
  void SendUserListReload();
  void SendPlayerCommand(int index, int buttonId);
  void SendSchedulePlayFile(int list, int index);

  // ---- Receiving ----
  // What the receiver does with one datagram (any thread may call it in tests; the receiver
  // thread does in the running link).
  void OnDatagram(const BYTE* data, int length);
  // The dispatcher: code 0x30 and a remote-client message with its client slot; code 0x90 and an
  // audio report of the audio server; any other code and a whole controller frame of `length`
  // bytes whose command byte is `code`.
  void OnControllerPacket(BYTE code, const BYTE* data, int length, int client = 0);
  // A controller frame that passed the frame check (command 0x90: a unit's answer).
  void OnControllerFrame(const BYTE* frame, int length);

  // ---- Controller commands ----
  // Each builds one controller frame with the sequence byte m_nFrameSeq and queues it: 1 when
  // queued (m_nFrameSeq then moves on), 0 when refused or not built. Outputs 0..7, inputs 0..15,
  // bands 0..6 and level indexes 0..50 (volume steps); an output, input, channel or band outside
  // its range sends nothing and leaves the mirrors alone.
  int SendZoneCommandA(const _zone_select& zones, BOOL on, WORD sourceBit);  // weekly schedule
  int SendZoneCommandB(const _zone_select& zones, BOOL on, WORD sources);    // the PCEM switch
  int SendZoneCommand(BYTE mode, const _zone_select& zones, WORD sources);   // broadcasts
  int SendOutputLevels(const int* indexes);  // 8 indexes, by output
  int SendOutputLevel(int output, int index);
  int SendInputLevels(const int* indexes);   // 16 indexes, by input
  int SendInputLevel(int input, int index);
  int SendOutputEq(int output, int value, int band);
  // The mixing rows of the outputs flagged in `outputs` (8 flags) follow their source masks
  // (`sources`, 8 masks; mute: every channel off); all eight rows are sent.
  // `arm`: as for QueueNextFrame (the zone command handshake waits for the mixing frame).
  int SendMixingMatrix(const WORD* sources, const BYTE* outputs, BOOL mute, const SeqHook& arm = {});
  int SendMixingRow(int output, WORD sources, BOOL mute, BOOL form, const SeqHook& arm = {});
  int SendMixingLevel(int channel, int output, int index);
  int SendEmRouterAllState(BOOL flag);
  int SendPowerOnOff(BOOL on);
  // Clears m_bPresetReady; the acknowledgement of the frame sets it again.
  int SendPresetRun(int preset);
  int SendTableKeyRequest();     // answered by 'W'
  int SendVolumeRequest();       // answered by 'i'
  int SendLumoStatusRequest(int unit);  // answered by 'X'
  int SendScenarioKeyRequest();  // answered by 'j'
  int SendStateRequest();
  // Keys of the source devices, by port code (0xFF: no device, nothing sent), model 0..3 and
  // button id of the device control page.
  int SendTunerKey(int number, BYTE port);
  int SendDrpKey(int value, BYTE port, int model, int buttonId);
  int SendUsbKey(int value, BYTE port, int model, int buttonId);
  int SendCdpKey(BYTE port, int model, int buttonId, int value);
  int SendCdpKey0F(BYTE port);
  int SendCdpKey1F(BYTE port);
  // Selects CD player `number` (1..6, the device control page's counter).
  int SendCdpSelect(BYTE port, int number);
  int SendDeckKey(int buttonId, BYTE port);
  // The mixing levels kept in Mixing_Cfg.
  void LoadMixingTable();
  void SaveMixingTable();
  // The zone set of 160 zone flags: each flagged zone adds its output to its Lumo unit's mask.
  static _zone_select BuildZoneSelect(const BYTE* zoneFlags);

  // ---- Configuration tables ----
  // At link-up: the levels, the table keys (every table flagged), each Lumo unit in use, the
  // controller's state and the scenario keys are asked for.
  void RequestControllerState();
  // Each sends its table unless the key it computes matches the controller's: 1 when queued,
  // else 0.
  int SendSysMapTable();
  int SendGroupTable(int row);
  int SendRmMacroTable(int rm);
  int SendFireSensorMacroTable(int unit);
  int SendFireFunctionTable();
  int SendEpMicTable();
  int SendPwTimerTable();
  int SendCivilTable();
  int SendSysConfigTable();
  int SendPresetTable(int preset, BOOL notInUse);
  int SendNormalMacroTable();
  // One half (0: steps 1..16, 1: steps 17..32) of a scenario: the sequence byte the frame was
  // given, or -1 when the controller's key equals the computed one.
  int SendEmRouterTable(int scenario, int half);
  // The keys of every scenario half into m_wScenarioKeyCalc.
  void ComputeScenarioKeys();

  // ---- Steps that the remote-client, command, table and unit handling fill in ----
  void OnConnectList();
  void OnRemoteRequest(const BYTE* message, int length, int client);
  // A remote client's configuration download request, answered on the view's thread, which owns
  // the configuration the answer is built from: the receiver hands the request over and waits
  // (without a view, or on its thread, it is answered at once). The frames of one answer that go
  // some time apart, and the state pushes that follow the last request, are sent by the view's
  // timer kClientFramesTimer (SendDueClientFrames); without a view they go at once, in order.
  void AnswerDownload(BYTE opcode, int client);
  static constexpr UINT_PTR kClientFramesTimer = 3101;
  // lParam of WM_NET_PRESET_STATE for a remote client's preset request: the operation screen
  // runs the preset on the controller too (the controller's own report carries 0).
  static constexpr LPARAM kPresetRunRequest = 1;
  void SendDueClientFrames();
  void SendPresetStateToClients(BOOL on, int preset);
  void SendLockToClients();
  void SendZoneStateToClients();
  void SendOutputStateToClients();
  void SendGridSelectToClients(BOOL select, int group);
  // The user ID of the session in client slot `client` of the audio server's client list;
  // false when no such session is listed.
  bool GetSessionUserId(int client, CString& id) const;
  // The account of the session in client slot `client`, matched as the log-in matches it (the
  // ID in any letter case); false when the slot has no session or its ID names no account.
  bool SessionAccount(int client, _listmember& account) const;
  // The zone selections of remote requests ('p', 'r', 'v'), handed to the user-interface thread
  // in order: the receiver queues one as it posts the request's message, the operation screen's
  // handler takes it (the zones' selection flags belong to that thread), kept there to the zones
  // of the output a user of role 2 is limited to. False when none waits.
  using ZoneSelection = std::array<BYTE, MAX_ZONE>;
  bool TakeRemoteSelection(ZoneSelection& flags);
  bool IsPresetOff();
  void LoadLevelsFromIni();
  void TableKeysAnswered();
  void SynchroniseTables();
  // The receiver's side of the scenario keys ('j'): keeps them as the latest and hands them to
  // the view's thread.
  void ScenarioKeysAnswered(const BYTE* keys);
  // On the view's thread (WM_NET_SCENARIO_ANSWER): takes the latest scenario keys; the download
  // starts over, or the main view hears of the keys. Nothing when no keys wait.
  void OnScenarioKeys();
  void OnAcknowledgePreset(BYTE seq);
  void OnAcknowledgeTables(BYTE seq);
  // On the view's thread (WM_NET_SCENARIO_ACK): the download's next step when seq is its frame's.
  void OnScenarioAcknowledged(BYTE seq);
  // On the operation screen's thread (WM_NET_LUMO_INPUTS): the inputs that went off and those
  // that are on, sorted by their type in the fire-input table, to the screens.
  void SortLumoInputs(const _lumo_inputs_change& change);
  void BindDeviceControllers();

  // ---- Monitored units (PD, PB, SC, AFD) ----
  // Kinds, in the order of the messages and tables: 0 PD, 1 PB, 2 SC, 3 AFD. Flags and counters
  // of all units are indexed kind x 20 + unit index.
  static constexpr int kUnitKinds = 4;
  static constexpr int kUnitSlots = kUnitKinds * kPdUnits;
  static constexpr WORD kStatusRegister = 0x400;
  static constexpr WORD kVersionRegister = 8;
  static constexpr WORD kVersionBytes = 32;
  static constexpr WORD kPdPowerRegister = 0x41D;
  static constexpr WORD kAllUnits = 0xFFFF;
  static constexpr BYTE kDeviceWrite = 0x80, kDeviceRead = 0x81, kDeviceWrite2 = 0x82, kDeviceAnswer = 0x83;
  static constexpr DWORD kMonitorPauseMs = 500;  // between the wait and each turn's request
  struct UnitKind {
    const wchar_t* text;  // "PD", "PB", "SC", "AFD"
    WORD address;         // device address on the unit bus
    int units;            // protocol objects of the kind
    WORD statusBytes;     // length of the status block at register 0x400
    UINT statusMessage;   // posted to the kind's monitor dialog
  };
  static const UnitKind kKinds[kUnitKinds];
  // The kind of a device address; -1 for an address no monitored kind has.
  static int KindOfAddress(WORD address);
  // The protocol object of a unit (kind, 0-based index); nullptr outside the tables.
  CZRProtocolCtrl* UnitCtrl(int kind, int unit) const;
  // Units of a kind being monitored (Monitoring_Cfg): 0 when the kind is not in use; never more
  // than the kind has protocol objects. Read under the model's monitoring lock, on any thread.
  static int UnitsInUse(int kind);

  // Builds one device register frame inside a controller frame of command 0x90 and queues it:
  // 1 when built (queued or not), 0 when the link lamp is off or the frame cannot be built (a
  // write with no data, or more data than a datagram carries). A read carries the one byte 0x01
  // and asks for `length` bytes; a write carries `length` bytes of `data`.
  int SendDeviceRequest(WORD reg, const BYTE* data, WORD address, WORD unit, BYTE function, WORD address2,
                        WORD length);
  // A unit's answer: the controller frame of command 0x90 with the device frame at byte 8.
  void OnDeviceAnswer(const BYTE* frame, int length);
  // On link loss while units are monitored: every unit not yet reported is reported.
  void MarkAllUnitsCommError();
  // Ends the device monitor thread and starts a new one (the monitoring configuration changed).
  // The old thread is stopped on its own flag, so two monitors never poll at once.
  void RestartDeviceMonitor();

  // What the device monitor keeps from turn to turn; a new monitor thread starts afresh.
  struct MonitorState {
    int kind = 0;                               // kind of the current turn; -1 none
    int lastPolled[kUnitKinds] = {-1, -1, -1, -1};  // last unit index polled of each kind
    int listing[kUnitKinds] = {};               // version listing: unit number last asked, per kind
    bool skip = false;                          // the next timed-out wait is no miss
    bool clearedAfterReturn = true;             // flags cleared since the link came back
    bool paused = false;                        // a turn passed while the remote EQ held the poll
    int reportKind = -1, reportUnit = -1;       // a unit just reported as not answering, not yet told
  };
  // One turn of the device monitor after its wait (timedOut: no answer woke it): monitoring off,
  // miss counting, the link state and the choice of the turn's kind. False when the turn ends
  // there; true when the turn goes on, after the pause, with MonitorRequest.
  bool MonitorCheck(MonitorState& s, bool timedOut);
  // Tells the view (alarm) and the operation screen of the unit MonitorCheck has just reported;
  // the monitor calls it after it let go of its turn's lock.
  void MonitorReport(MonitorState& s);
  // The lock a monitor holds over each turn's work, so that a replaced thread still finishing its
  // turn and its successor never work at once. Nothing is sent to a window while it is held.
  std::mutex m_csMonitorTurn;
  // The turn's request: a version read, the PD power write, or the status poll of the kind's
  // next unit.
  void MonitorRequest(MonitorState& s);
  // ---- Remote clients ----
  // Pushes to every connected client (form: opcode, m_nRemoteSeq, data length, data), each only
  // through the remote gate: "Server" set and at least one client on the on-air list.
  void SendPdStatusToClients(int unit, DWORD value1, DWORD value2);
  void SendPbStatusToClients(int unit, DWORD value1, WORD value2, BYTE value3);
  void SendScStatusToClients(int unit, DWORD value1, DWORD value2, DWORD value3);
  void SendAfdStatusToClients(int unit, DWORD value1, DWORD value2, WORD value3, BYTE value4);
  void SendUnitSwitchToClients(BYTE kind, BYTE unit, BYTE flag1, BYTE flag2);
  void SendLevelChangeToClients(BYTE kind, BYTE index, BYTE level);
  void SendEqChangeToClients(BYTE output, BYTE band, BYTE value);
  void SendSourceStateToClients();
  void SendPowerStateToClients(BYTE state);
  // 8 output levels and 16 input levels (volume indexes); needs only "Server".
  void SendLevelsToClients(const BYTE* outputs, const BYTE* inputs);
  void SendSourceAnswerToClients(const BYTE* bytes, int count, BYTE value);
  void SendTunerTextToClients(BYTE value, BYTE flag, const CString& text1, const CString& text2);
  // The tuner state the console shows, kept for the clients that end their download later
  // (they are sent it after the download's end); SendTunerTextToClients keeps it too.
  void KeepTunerText(BYTE value, BYTE flag, const CString& text1, const CString& text2);
  void SendPcPlayerStateToClients(WORD length, WORD position, BYTE flag, const CString& text);
  void SendDeckKeyToClients(BYTE key);
  void SendSourceBitsToClients(WORD value);
  void SendSystemLockToClients(BOOL locked);
  // The clients end their session (after the settings were saved); needs only a client.
  void SendConfigChangedToClients();
  // The user record of account `user` (0-based, of Login_Cfg) to client slot `client`, with
  // the user ID the client logged in with.
  void SendUserRecordToClient(int user, int client, const CString& sessionId);
  // The number of clients on the on-air list.
  int GetOnAirCount() const;

  // ---- Reading the mirrors from another thread ----
  CString GetControllerText() const;
  CString GetLumoName(int unit) const;
  _lumo_input GetLumoInput(int unit) const;
  // A Lumo unit's label and its fault counter (g_SystemConfig.m_nLumoFaultLeft) change together,
  // in one step under m_csLock, so that the label always says what the counter says. The
  // receiver's answer with the unit's name resets the counter and labels the unit with it: the
  // counter as it was before.
  int LumoAnswered(int unit, const CString& label);
  // The view's poll found the unit counted out (its counter at `fault`): the counter goes past it
  // (reported) and the unit is labelled "Disconnected..". False when an answer came first.
  bool LumoCountedOut(int unit, int fault);
  // Whether the receiver has its socket bound and is taking datagrams.
  bool IsReceiving() const;
  // The deadline (clock ms) of the timed wait each clock-driven thread is in or about to enter;
  // -1 while it works. Tests wait until every thread is parked before they move the clock.
  struct ThreadWait {
    std::atomic<std::int64_t> until{-1};
  };
  ThreadWait m_SenderWait, m_WatchdogWait, m_MonitorWait;
  // Datagrams the receiver has finished handling (what they woke or posted is done). Tests
  // compare it with what they sent before they move the clock.
  std::atomic<unsigned> m_nDatagramsHandled{0};

  // ---- Members ----
  std::unique_ptr<CCMD_Parser> m_pParser;
  HWND m_hWndManager = nullptr;  // operation screen: most controller events
  HWND m_hWndControl = nullptr;  // device control page: sources, levels, PC player
  HWND m_hWndGroup = nullptr;    // zone and group panel: zone states
  HWND m_hWndView = nullptr;     // main view: connection list, communication alarm
  HWND m_hWndSetting = nullptr;  // settings screen (registered; the link sends it nothing)
  HWND m_hWndEmRouter = nullptr; // emergency router screen: emergency zone states
  knet::Endpoint m_addrSend;     // destination of every datagram
  knet::Endpoint m_addrRecv;     // local address of the receive socket
  std::atomic<BYTE> m_nFrameSeq{0};
  std::atomic<BYTE> m_nRemoteSeq{0};
  std::atomic<BYTE> m_nDeviceSeq{0};
  CString m_strControllerText;          // guarded by m_csLock (GetControllerText)
  CString m_strServerAddress;
  CString m_strLumoName[kLumoUnits];    // guarded by m_csLock (GetLumoName)
  std::atomic<bool> m_bRunning{false};
  std::unique_ptr<knet::UdpSocket> m_hSendSocket;
  int m_nPort = 4100;
  std::shared_ptr<knet::UdpSocket> m_hRecvSocket;  // owned by the receiver; guarded by m_csSocket
  int m_nRecvPort = 4101;
  ksys::Thread m_hReceiverThread, m_hWatchdogThread, m_hSenderThread, m_hMonitorThread;
  HANDLE m_hSendEvent = nullptr;
  HANDLE m_hAliveEvent = nullptr;
  HANDLE m_hMonitorEvent = nullptr;
  std::unique_ptr<CQue> m_pQueue;
  std::atomic<bool> m_bListLoading{false};
  std::atomic<int> m_nListCount{0};

  // Mirrors of the controller.
  std::atomic<BYTE> m_bEventLamp[kLampGroups][kLampFlags] = {};
  _lumo_input m_LumoInput[kLumoUnits] = {};  // guarded by m_csLock (GetLumoInput)
  std::atomic<bool> m_bLumoAnswered[kLumoUnits] = {};  // first 'X' answer of each unit seen
  std::atomic<int> m_nInputLevel[kInputChannels];
  std::atomic<int> m_nOutputLevel[kOutputs];
  std::atomic<int> m_nMixLevel[kOutputs][kInputChannels];
  std::atomic<int> m_nEqLevel[kOutputs][kEqBands];
  std::atomic<WORD> m_wCtrlTableKey[kTableKeys] = {};
  std::atomic<WORD> m_wScenarioKey[kScenarioKeys];  // as the view's thread last took them
  std::atomic<WORD> m_wScenarioKeyCalc[kScenarioKeys];
  std::atomic<BYTE> m_bScenarioChanged[kScenarios] = {};
  std::atomic<int> m_nRmMacroSeq[4] = {-1, -1, -1, -1};  // last macro frame of each remote microphone
  // The last zone-state word the group panel took for each Lumo unit (two bits per output).
  std::atomic<DWORD> m_dwLumoZoneState[kLumoUnits] = {};

  // Unit names written by the monitor dialogs and sent to remote clients (UTF-16LE, zero-filled).
  BYTE m_PdNames[kPdUnits][40] = {};
  BYTE m_PbNames[kPbUnits][40] = {};
  BYTE m_ScChannelNames[kScUnits][kScChannels][24] = {};
  BYTE m_AfdChannelNames[kAfdUnits][kAfdChannels][40] = {};
  // The tuner state for clients that download later (KeepTunerText).
  struct TunerText {
    bool known = false;
    BYTE value = 0, flag = 0;
    CString text1, text2;
  } m_TunerText;

  // Protocol objects of the monitored units.
  std::unique_ptr<CZRProtocolCtrl> m_pPdCtrl[kPdUnits];
  std::unique_ptr<CZRProtocolCtrl> m_pPbCtrl[kPbUnits];
  std::unique_ptr<CZRProtocolCtrl> m_pScCtrl[kScUnits];
  std::unique_ptr<CZRProtocolCtrl> m_pAfdCtrl[kAfdUnits];
  // Per unit (kind x 20 + unit index): reported as not answering; version line already posted
  // in this opening of the version list (cleared by the main view when it opens the list).
  std::atomic<BYTE> m_bUnitCommError[kUnitSlots] = {};
  std::atomic<BYTE> m_bVersionShown[kUnitSlots] = {};
  // Kind and unit index of the last status poll and of the last answer handled; -1 none.
  std::atomic<int> m_nPollKind{-1}, m_nPollUnit{-1};
  std::atomic<int> m_nAnswerKind{-1}, m_nAnswerUnit{-1};

  mutable CCriticalSection m_csLock;  // the texts and records above that are not atomic
  // Posts msg to the operation screen with a zone selection queued for its handler.
  // `output`: the output channel the requesting user is limited to, -1 none.
  void PostWithSelection(UINT msg, WPARAM wParam, LPARAM lParam, const ZoneSelection& flags, int output);
  struct RemoteSelection {
    ZoneSelection zones;
    int output;
  };
  std::mutex m_csSelections;
  std::deque<RemoteSelection> m_Selections;

 private:
  void ReceiverThread();
  void SenderThread();
  void WatchdogThread();
  // The device monitor's loop; it ends when the link stops or a newer monitor replaces it.
  void DeviceMonitorThread(int generation);
  bool MonitorCurrent(int generation) const { return m_bRunning && m_nMonitorGeneration == generation; }
  void StartDeviceMonitor();
  DWORD WaitTurn(HANDLE event, DWORD ms, ThreadWait& wait);
  void StopOne(ksys::Thread& thread, HANDLE wake, const wchar_t* name);
  void Alive();

  // A controller answer: the whole frame of k bytes, its command byte `code`.
  void OnAnswer(BYTE code, const BYTE* frame, int k);
  // Answers of the controller, by code; p = payload (frame byte 8 on), n = payload length.
  void OnSourceAnswer(const BYTE* p, int n);
  void OnEventLamps(const BYTE* p, int n);
  void OnLumoChange(const BYTE* p, int n);
  void OnLumoState(const BYTE* p, int n);
  void OnLevels(const BYTE* p, int n);
  void OnAudioReport(const BYTE* p, int n);
  void LumoInputsOff(int unit, WORD now, WORD before);
  void LumoInputsOn(int unit, WORD now, bool firstAnswer);
  // Runs `work` at once when the view's window belongs to the calling thread, else posts msg to
  // the view, whose handler runs it; when neither can be, the work is dropped and logged (what it
  // needed stays pending for the next answer). `what` names it in the log.
  void HandToView(UINT msg, WPARAM wParam, const std::function<void()>& work, const wchar_t* what);

  // Builds and queues one controller frame; seqUsed (optional) gets the sequence byte it was
  // given, queued or not. The length field of the local-link header as each sender writes it.
  enum class LengthField { BigEndian, LowByteFirst, FrameOnly };
  int QueueCommand(BYTE command, std::span<const BYTE> payload, LengthField field = LengthField::BigEndian,
                   bool trailingZero = false, int* seqUsed = nullptr, const SeqHook& arm = {});
  // The push of QueueControllerFrame without its notice: 1 queued, 0 refused, -1 no send socket.
  int PushFrame(int length, const BYTE* bytes, BYTE seq);
  // QueueCommand for a frame the preset panel waits on (a preset run, a preset table): the
  // handshake is armed before the frame can leave, since its acknowledgement may come back at
  // once, and put back as it was when the frame was not queued.
  int QueuePresetCommand(BYTE command, std::span<const BYTE> payload, LengthField field = LengthField::BigEndian);
  int SendSourceKey(BYTE port, BYTE deviceClass, BYTE key);
  int SendSelectionTable(BYTE command, int word, const BYTE* zoneFlags, const wchar_t* same, const wchar_t* sent);
  int SendZoneFrame(BYTE mode, const _zone_select& zones, WORD channels);
  // One step of the scenario download: the second half of the scenario whose first half went
  // last, else the first flagged scenario from 0 on; halves whose key the controller already
  // holds are passed over. Ends the download when no half is left to send.
  void WalkScenarios();

  // Remote clients: sends a push through the gate (true when it went out; a field1011 below 0
  // leaves the count field out); answers a download request.
  enum class Gate { Normal, ServerOnly, ClientsOnly };
  bool PushToClients(BYTE opcode, const std::vector<BYTE>& data, int field67, int field1011, Gate gate = Gate::Normal);
  // A unit's status push. The monitor repeats a unit's "no data" state every turn while the link
  // is down or polling is off: that record goes out when the unit turns to it, not on each repeat
  // (a finished client download lets it go once more).
  void PushUnitStatus(int kind, int unit, bool noData, BYTE opcode, const std::vector<BYTE>& data, int field67,
                      int field1011);
  std::array<std::atomic<bool>, kUnitSlots> m_bNoDataPushed{};
  bool RemoteGateOpen(Gate gate) const;
  int SendToClient(std::vector<BYTE>& datagram);
  // Sends a datagram that counts on m_nRemoteSeq: byte seqAt (when not negative) takes the
  // counter, which moves on only when the datagram left whole; both under m_csRemoteSeq, so that
  // two threads never send the same byte nor lose a step.
  int SendCounted(std::vector<BYTE>& datagram, int seqAt);
  std::mutex m_csRemoteSeq;
  // What a download answer sends, `after` ms after the step before it: a frame to the requesting
  // client, or one of the state pushes that end a download.
  struct ClientFrame {
    enum class Kind { Answer, OutputState, ZoneState } kind = Kind::Answer;
    std::int64_t after = 0;
    std::vector<BYTE> bytes;
  };
  // The frames of one download answer, built from the configuration.
  std::vector<ClientFrame> BuildDownloadAnswer(BYTE opcode, int client);
  void SendClientFrame(const ClientFrame& frame);
  // Frames waiting for their time (the view's thread only), by when they are due, in order.
  struct DueFrame {
    std::int64_t due;
    ClientFrame frame;
  };
  std::deque<DueFrame> m_DueFrames;

  // The latest scenario keys the receiver took, until the view's thread takes them.
  std::mutex m_csScenarioKeys;
  std::unique_ptr<std::array<WORD, kScenarioKeys>> m_pPendingScenarioKeys;

  mutable std::mutex m_csSocket;
  // Held while a frame takes its sequence byte and is queued (QueueNextFrame).
  std::mutex m_csFrameSeq;
  // The device monitor: the generation of the one thread allowed to poll, the stop event that
  // cuts its pause short, and monitor threads that were replaced but had not ended in time
  // (joined later).
  std::atomic<int> m_nMonitorGeneration{0};
  HANDLE m_hMonitorStop = nullptr;
  std::vector<ksys::Thread> m_RetiredMonitors;
};
