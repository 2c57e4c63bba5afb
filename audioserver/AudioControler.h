#pragma once
// The calls the server makes into its audio players, CD drive, microphone capture and TCP
// servers. Those facilities are not part of this program yet: each call below is an empty step
// that answers as a missing facility does (a set-up that fails, a server that does not start, a
// session that cannot connect).
#include <string>

#include "platform/ui/ui.h"

class COrvexView;

// The audio controller: players 1 and 2, the CD drive and the master volume.
class CAudioControler : public CWnd {
 public:
  // Creates the controller's windows and reads the master volume: FALSE, no mixer to read.
  BOOL Initialize(COrvexView* view);
  // Clears the CD state and reads the master volume: FALSE, no mixer to read.
  BOOL PrepareCd();
  // Releases the players and windows.
  void ReleaseParts();
  // Length of an audio file in whole seconds: 0, as for a file that cannot be opened.
  static int GetFileLength(const CString& path);
};

// The microphone stream (AudioLink): its server does not start; stopping does nothing.
class CAudioCapture {
 public:
  static BOOL Start(int mode, int port);
  static void Stop();
};

// The RemoteLink server (server mode): 1, its socket cannot be made; stopping: 1, not running.
int Start_NetTCPIPSever(int port);
int Stop_NetTCPIPSever();
// Ends the sessions of a user ID: there are none.
void RemoveClientById(const std::string& id);
// The RemoteLink client (client mode): the session cannot connect (status 17 of class 3 to the
// local program); stopping does nothing.
void GUIINFO_ClientStart(HWND view, const std::string& id, const std::string& password, const std::string& address,
                         int port);
void StopClientSession();
