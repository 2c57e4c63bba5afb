// Kovex: the link module setup tool.
#include "linksetup/Kovex.h"
#include "platform/present/present.h"

CKovexApp theApp;

int main(int argc, char** argv) { return kpresent::RunApp(argc, argv); }
