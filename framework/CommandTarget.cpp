// Command lookup in the tables of one object, the latest table first.
#include "framework/CommandTarget.h"

namespace fw {

void CommandTarget::AddCommands(CommandMap table) { tables_.insert(tables_.begin(), std::move(table)); }

const CommandEntry* CommandTarget::FindEntry(int id, Notify code) const {
    for (const CommandMap& table : tables_)
        for (const CommandEntry& e : table)
            if (e.code == code && id >= e.first && id <= e.last && e.handler) return &e;
    return nullptr;
}

bool CommandTarget::HasHandler(int id, Notify code) const { return FindEntry(id, code) != nullptr; }

bool CommandTarget::OnCommand(int id, Notify code) {
    const CommandEntry* entry = FindEntry(id, code);
    if (!entry) return false;
    CommandHandler handler = entry->handler;  // the handler may change the tables
    handler(id);
    return true;
}

bool CommandTarget::RouteCommand(int id, Notify code) { return OnCommand(id, code); }

}  // namespace fw
