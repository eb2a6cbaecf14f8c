// Entry point of setup, the installer of knot.
#include "setup/SetupMain.h"

int main(int argc, char** argv) { return setup::SetupMain(argc, argv); }
