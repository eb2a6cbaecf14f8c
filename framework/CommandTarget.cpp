// Command lookup in the tables of one object, the latest table first.
#include "framework/CommandTarget.h"

namespace fw {

void CommandTarget::AddCommands(CommandMap table) { tables_.insert(tables_.begin(), std::move(table)); }

bool CommandTarget::HasHandler(int id, Notify code) const {
    for (const CommandMap& table : tables_)
        for (const CommandEntry& e : table)
            if (e.code == code && id >= e.first && id <= e.last && e.handler) return true;
    return false;
}

bool CommandTarget::OnCommand(int id, Notify code) {
    for (const CommandMap& table : tables_)
        for (const CommandEntry& e : table)
            if (e.code == code && id >= e.first && id <= e.last && e.handler) {
                CommandHandler handler = e.handler;  // the handler may change the tables
                handler(id);
                return true;
            }
    return false;
}

bool CommandTarget::RouteCommand(int id, Notify code) { return OnCommand(id, code); }

}  // namespace fw
