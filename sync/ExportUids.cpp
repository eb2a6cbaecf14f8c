// The UIDs the side file gives the rows of the events table, for an export.
#include "sync/ExportUids.h"

#include "sync/SideFile.h"

#include <deque>
#include <memory>
#include <unordered_map>

namespace knot::sync {

// Looks up UIDs in two indexes over the side file's live entries, one by fingerprint and one by
// event key. The returned callable owns both through a shared pointer, so its copies share the
// record of UIDs already given. Archived entries are left out, and an unreadable or empty side
// file yields an empty result.
EventUids SideFileUids(const std::string& tablePath) {
    SideFile side;
    std::string error;
    if (!ReadSideFile(SideFilePath(tablePath), side, error) || side.entries.empty()) return {};
    struct Known {
        std::unordered_map<std::string, std::deque<std::size_t>> byFingerprint, byEvent;
        std::vector<SyncEntry> entries;
        std::vector<bool> given;
    };
    auto known = std::make_shared<Known>();
    known->entries = std::move(side.entries);
    known->given.assign(known->entries.size(), false);
    for (std::size_t e = 0; e < known->entries.size(); ++e) {
        if (known->entries[e].archived) continue;
        known->byFingerprint[known->entries[e].fingerprint].push_back(e);
        known->byEvent[SameEventKey(known->entries[e].row)].push_back(e);
    }
    return [known](int, const EventRecord& record, const NotesBuffer& notes) -> std::string {
        const SyncRow row = MakeSyncRow(record, notes);
        for (auto* index : {&known->byFingerprint, &known->byEvent}) {
            const auto it = index->find(index == &known->byFingerprint ? Fingerprint(row) : SameEventKey(row));
            // Both indexes list the same entry, so one given through the first may still wait in
            // the second. Identical rows take their entries in file order.
            if (it == index->end()) continue;
            while (!it->second.empty() && known->given[it->second.front()]) it->second.pop_front();
            if (it->second.empty()) continue;
            const std::size_t e = it->second.front();
            it->second.pop_front();
            known->given[e] = true;
            return known->entries[e].uid;
        }
        return {};
    };
}

}  // namespace knot::sync
