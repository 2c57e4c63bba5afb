#include "remoteclient/Network_Wnd.h"

// The console's frames: the configuration download chain and the state frames that update the
// mirror and the windows come with the download and mirror of the console's configuration.
// Until then a console frame is taken and dropped (it still counts as link activity).
void CNetwork_Wnd::ParseRemoteFrame(const BYTE* /*data*/, int /*length*/) {}
