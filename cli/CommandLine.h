// What knot's command line asks for, as the dispatch reads it and the loaded modules receive it.
#pragma once

#include "core/Dates.h"

#include <optional>
#include <string>

namespace knot {

struct CommandLine {
    std::string command;               // the command's option ("--list", ...); empty for the window
    std::optional<std::string> file;   // the FILE of a command that takes one
    std::optional<std::string> output; // --output FILE.pdf
    std::optional<MonthDay> day;       // --day MM-DD
    bool all = false;                  // --all
    bool holidays = false;             // --holidays
    std::optional<int> showRow;        // --show-event ROW: the row (from 1) of the events list
    int argc = 0;                      // the whole command line, for the window system
    char** argv = nullptr;
};

}  // namespace knot
