// Orvex: the audio server.
#include "audioserver/Orvex.h"
#include "platform/present/present.h"

COrvexApp theApp;

int main(int argc, char** argv) { return kpresent::RunApp(argc, argv); }
