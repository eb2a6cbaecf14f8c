// Command maps: plain tables of {first id, last id, handler}, looked up in order.
#pragma once

#include "platform/windowing/ControlPanel.h"

#include <functional>
#include <vector>

namespace fw {

using Notify = platform::Notify;

// Called with the command id (useful for ranges).
using CommandHandler = std::function<void(int id)>;

// One entry of a command map: ids first..last (inclusive) with notification `code`.
struct CommandEntry {
    int first;
    int last;
    CommandHandler handler;
    Notify code = Notify::Command;
};

using CommandMap = std::vector<CommandEntry>;

// Anything that handles commands: the application, frames, views, dialogs.
//
// Each class adds its table in its constructor with AddCommands. A table added later (by a
// derived class's constructor, which runs after its base's) is looked up before the tables added
// earlier, so a derived class's entries take precedence; within one table the first matching
// entry wins.
class CommandTarget {
public:
    CommandTarget() = default;
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    // Looks the command up in this object's own map and runs the first match; true when found.
    bool OnCommand(int id, Notify code = Notify::Command);
    bool HasHandler(int id, Notify code = Notify::Command) const;

    // Where commands for this object go: by default its own map only. Frames route
    // view -> frame -> application; dialogs their own map.
    virtual bool RouteCommand(int id, Notify code = Notify::Command);

protected:
    void AddCommands(CommandMap table);

private:
    // The first entry of the tables that takes id with code, or null.
    const CommandEntry* FindEntry(int id, Notify code) const;
    std::vector<CommandMap> tables_;  // the latest first
};

}  // namespace fw
