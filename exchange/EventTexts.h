// The texts an event carries to and from a calendar: title, details, notes, cuts to column widths.
#pragma once

#include "core/EventRecord.h"
#include "platform/Text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace knot {

// The calendar title of an event: the list line's description without its year count and
// without the list's cut: "NAME's EVENT" for birthdays and weddings (the possessive also when
// NAME is empty), "NAME EVENT", or EVENT alone when NAME is empty.
std::string SummaryText(std::string_view name, std::string_view event);

// The address lines and the telephone number, one a line ("Phone: ..."), without an ending
// line feed; empty when the record has none.
std::string DetailsText(const EventRecord& record);

// Notes as a calendar holds them (line feeds) and as the table holds them (carriage return and
// line feed, as the editor writes them).
std::string NotesToCalendar(std::string_view notes);
std::string NotesFromCalendar(std::string_view text);

using platform::CutToWidth;
using platform::IsUtf8;
// Control characters (line breaks, tabs, ...) made blanks, for the one-line columns.
std::string OneLine(std::string_view text);

// A 64-bit FNV-1a hash of a text, for identifiers that stay the same from run to run.
std::uint64_t StableHash(std::string_view text);

}  // namespace knot
