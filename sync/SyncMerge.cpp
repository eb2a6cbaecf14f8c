// Matching rows to the side file's entries, and the field-by-field merge of one event.
#include "sync/SyncMerge.h"

#include "sync/VdirFolder.h"

#include <deque>
#include <map>
#include <unordered_map>

namespace knot::sync {
namespace {

// Pairs the table's rows with the side file's entries, then merges one event's row with its item.
// MatchRows runs up to three passes of falling trust, each working only on the rows and entries
// the earlier ones left, and hands back indexes into entries. MergeRows takes one such pair,
// compares each side with its own base field by field, and uses PartOf to turn the fields the item
// lacks into the parts to patch. Nothing is kept between calls.
unsigned PartOf(Field field) {
    switch (field) {
    case Field::Name:
    case Field::Event: return PatchTitle;
    case Field::Dates: return PatchDates;
    default: return PatchTexts;
    }
}

}  // namespace

std::vector<int> MatchRows(const std::vector<SyncRow>& rows, const std::vector<SyncEntry>& entries,
                           const std::vector<RowEdit>& edits) {
    std::vector<std::string> fingerprints;
    fingerprints.reserve(rows.size());
    for (const SyncRow& row : rows) fingerprints.push_back(Fingerprint(row));
    return MatchRows(rows, fingerprints, entries, edits);
}

std::vector<int> MatchRows(const std::vector<SyncRow>& rows, const std::vector<std::string>& fingerprints,
                           const std::vector<SyncEntry>& entries, const std::vector<RowEdit>& edits) {
    std::vector<int> match(rows.size(), -1);
    std::vector<bool> taken(entries.size(), false);

    // 1. The exact fingerprint.
    std::unordered_map<std::string, std::deque<int>> byFingerprint;
    // Entries with one fingerprint queue in their order: if entries 0 and 2 are equal and so are
    // rows 1, 4 and 6, row 1 gets 0, row 4 gets 2 and row 6 goes on to the later passes.
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (!entries[e].archived) byFingerprint[entries[e].fingerprint].push_back(static_cast<int>(e));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto it = byFingerprint.find(fingerprints[r]);
        if (it == byFingerprint.end() || it->second.empty()) continue;
        match[r] = it->second.front();
        taken[static_cast<std::size_t>(match[r])] = true;
        it->second.pop_front();
    }

    // 2. The same event with other fields changed: the closest entry.
    std::unordered_multimap<std::string, int> byEvent;
    bool anyLeft = false;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].archived || taken[e]) continue;
        byEvent.emplace(SameEventKey(entries[e].row), static_cast<int>(e));
        anyLeft = true;
    }
    // With every live entry taken, the third pass has nothing to give either, so the remaining
    // rows stay -1.
    if (!anyLeft) return match;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (match[r] >= 0) continue;
        const auto [first, last] = byEvent.equal_range(SameEventKey(rows[r]));
        int best = -1, bestApart = 1 << 30;
        for (auto it = first; it != last; ++it) {
            if (taken[static_cast<std::size_t>(it->second)]) continue;
            const int apart = OtherFieldsApart(rows[r], entries[static_cast<std::size_t>(it->second)].row);
            // Strictly less, so at a tie the entry met first stays.
            if (apart < bestApart) {
                best = it->second;
                bestApart = apart;
            }
        }
        if (best >= 0) {
            match[r] = best;
            taken[static_cast<std::size_t>(best)] = true;
        }
    }

    // 3. The changes knot recorded: an entry's fingerprint followed through them.
    if (edits.empty()) return match;
    std::map<std::string, std::string> next;
    // A later edit from the same fingerprint replaces an earlier one.
    for (const RowEdit& edit : edits) next[edit.from] = edit.to;
    std::unordered_map<std::string, std::deque<std::size_t>> leftRows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (match[r] < 0) leftRows[fingerprints[r]].push_back(r);
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].archived || taken[e]) continue;
        // With edits A to B and B to C, an entry at A looks for a left row at B, then at C, and
        // takes the first it finds.
        std::string fingerprint = entries[e].fingerprint;
        // Each recorded edit is followed once at most, so a cycle of edits ends.
        for (std::size_t step = 0; step < edits.size(); ++step) {
            const auto it = next.find(fingerprint);
            if (it == next.end()) break;
            fingerprint = it->second;
            const auto left = leftRows.find(fingerprint);
            if (left != leftRows.end() && !left->second.empty()) {
                match[left->second.front()] = static_cast<int>(e);
                taken[e] = true;
                left->second.pop_front();
                break;
            }
        }
    }
    return match;
}

Merged MergeRows(const SyncRow& base, const SyncRow& local, const std::optional<SyncRow>& remoteBase,
                 const std::optional<SyncRow>& remote) {
    Merged merged{local, false, 0, {}};
    // The folder's side is measured against its own old text read by the same import, so what the
    // import itself alters does not pass for a change made in the folder.
    const SyncRow& remoteWas = remoteBase ? *remoteBase : base;
    for (Field field : AllFields) {
        const std::string here = FieldValue(local, field);
        const bool localChanged = here != FieldValue(base, field);
        const bool remoteChanged = remote && FieldValue(*remote, field) != FieldValue(remoteWas, field);
        // When both sides changed to the same value neither branch runs: the row already has it.
        if (remoteChanged && !localChanged) {
            CopyField(merged.row, *remote, field);
            merged.rowChanged = merged.rowChanged || FieldValue(merged.row, field) != here;
        } else if (remoteChanged && here != FieldValue(*remote, field)) {
            merged.conflicts.push_back("'" + TitleOf(local) + "': " + FieldLabel(field) +
                                       " changed here and in the folder; kept " + FieldShown(local, field) + ", not " +
                                       FieldShown(*remote, field));
        }
        // What the item holds now: the folder's value where it changed, else the last round's.
        const SyncRow& item = remote ? *remote : base;
        // If the table changed NAME and the folder only the dates, merged.row holds both but only
        // PatchTitle is set. A conflict sets its part too, as the table's value was kept.
        if (FieldValue(merged.row, field) != FieldValue(item, field)) merged.fileParts |= PartOf(field);
    }
    return merged;
}

}  // namespace knot::sync
