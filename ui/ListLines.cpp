// The rows behind the lines of the main list, and the text of an event line read from its row.
#include "ui/ListLines.h"

#include "core/Wording.h"
#include "storage/EventsFiles.h"

namespace knot {

bool ReadLineEvent(const ListItem& line, EventRecord& record) {
    const bool read = line.fromHoliday == 1 ? ReadHoliday(line.code + 1, record, nullptr)
                                            : ReadEvent(line.code + 1, record, nullptr);
    if (!read) ClearEvent(record);
    return read;
}

std::string EventLineText(const ListItem& line) {
    EventRecord record;
    ReadLineEvent(line, record);
    return ListLineText(record, line);
}

}  // namespace knot
