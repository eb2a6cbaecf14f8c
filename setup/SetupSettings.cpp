// Reading and writing setup's key of KNOT.INI through the platform's settings file.
#include "setup/SetupSettings.h"

#include "platform/Profile.h"

namespace setup {

std::string SetupSetting::Text() const { return platform::ReadProfileText(section, key, def, length); }

bool SetupSetting::Write(std::string_view value) const { return platform::WriteProfileText(section, key, value); }

}  // namespace setup
