// Entry point; grows into the full command line in App.cpp.
#include "app/App.h"

int main(int argc, char** argv) { return tb::app::Run(argc, argv); }
