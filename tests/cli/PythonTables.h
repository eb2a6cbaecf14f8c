// Events tables written and read by Debian's python3-dbf for the black-box tests of knot.
#pragma once

#include <string>

namespace clitest {

constexpr const char* Python = "/usr/bin/python3";
constexpr const char* EventColumns =
    "NAME C(80); ADDRESS1 C(80); ADDRESS2 C(80); ADDRESS3 C(80); PHONE C(40); EVENT C(80); "
    "TYPE N(8,0); DAY N(8,0); MONTH N(8,0); MINUTES N(8,0); HOURS N(8,0); STARTYR N(8,0); NOTES M";

// A text as a python string literal.
inline std::string PythonText(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') quoted += '\\';
        if (c == '\r') { quoted += "\\r"; continue; }
        if (c == '\n') { quoted += "\\n"; continue; }
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace clitest
