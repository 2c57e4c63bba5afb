// Norrin-Monitor: the remote monitoring client. The application object is the first global
// object; the mirror, the run-time state and the skin store follow it.
#include "platform/present/present.h"
#include "remoteclient/NorrinMonitor.h"

CNorrinMonitorApp theApp;

int main(int argc, char** argv) { return kpresent::RunApp(argc, argv); }
