// Reading and writing the keys of the settings table through the settings file.
#include "core/Settings.h"

#include "platform/Profile.h"

namespace settings {

std::string Setting::Text() const { return platform::ReadProfileText(section, key, def, length); }

std::string Setting::StoredText() const { return platform::ReadProfileText(section, key, "", length); }

int Setting::Number() const {
    const int number = platform::LeadingNumber(Text());
    return readAs == ReadAs::Count && number < 0 ? 0 : number;
}

char Setting::First() const {
    const std::string text = Text();
    return text.empty() ? '\0' : text.front();
}

bool Setting::Write(std::string_view value) const { return platform::WriteProfileText(section, key, value); }

bool Setting::Write(int value) const { return Write(std::to_string(value)); }

}  // namespace settings
