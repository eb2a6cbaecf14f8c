// The command line of setup: --install, --uninstall, --help, or the installer with its windows.
#pragma once

namespace setup {

// Runs setup with its command line and returns the exit status.
int SetupMain(int argc, char** argv);

}  // namespace setup
