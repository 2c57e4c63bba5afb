// Keldra: the operator console. The application object is the first global object; the logs,
// the shared state, the skin store, the file table, the debug sink and the model follow it.
#include "console/shell/MyVemo_Multi.h"
#include "platform/present/present.h"

CMyVemo_MultiApp theApp;

int main(int argc, char** argv) { return kpresent::RunApp(argc, argv); }
