// The pending-pack marker: how a pack's two renames are finished or undone after a kill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace knot::pack {

// A file's content, as far as telling two versions of a file apart goes: its length and a
// 64-bit hash of all its bytes. Two files of the same length but other bytes differ.
struct Content {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const Content&) const = default;
};
// The content of an open file, read whole from its start; nothing when it cannot be read.
std::optional<Content> ContentOf(int fd);
// The same for a regular file by name; nothing when there is none or it cannot be read.
std::optional<Content> ContentAt(const std::string& path);

// path with its extension replaced by ext (in lower case when the old extension is).
std::string WithExtension(const std::string& path, std::string_view ext);
// The name the previous memo file keeps after packing: its extension becomes BAK.
std::string BackupPathOf(const std::string& memoPath);
// The marker of a pack of the table file dbfPath: its extension becomes PCK.
std::string MarkerPathOf(const std::string& dbfPath);

// Writes the marker in state W (new files being written), naming the memo file and the staged
// new memo file and table (all in the table's directory); its descriptor, or -1 with errno.
int WriteMarker(const std::string& markerPath, const std::string& memoPath, const std::string& newMemoPath,
                const std::string& newTablePath);
// Records what each file holds before and after (the old memo file, as its BAK copy keeps it,
// the old table, the complete staged files), flushed, and then in a write of its own the state R
// (renaming). False when the marker could not be written.
bool MarkComplete(int markerFd, const Content& oldMemo, const Content& oldTable, const Content& newMemo,
                  const Content& newTable);

// What the next open did about a marker it found.
enum class Settled {
    Finished,   // the new pair is in place
    Undone,     // the old pair is in place; the staged files are gone
    Unsettled,  // the files are neither pair (changed by hand since); all is left as it is
};
// Finishes or undoes the pack the marker at markerPath describes, and removes the marker
// unless the result is Unsettled. The caller holds the table's lock (so that pack is not
// running). Files are told apart by content, never by their length alone: the new pair goes in
// when both new files are in place or staged whole; otherwise the old pair stays or comes back
// (the old memo file from its BAK copy, when the new one had already taken its name). Only the
// staged files the marker names are ever removed.
Settled FinishPendingPack(const std::string& dbfPath, const std::string& markerPath);

}  // namespace knot::pack
