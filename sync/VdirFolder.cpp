// A folder of calendar files, one event a file (a vdir): items read by their UID, texts patched.
#include "sync/VdirFolder.h"

#include "exchange/EventTexts.h"
#include "exchange/IcalLibrary.h"
#include "platform/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace knot::sync {
namespace {

// libical's getters return null for a missing value, and a std::string must not be made from null.
std::string Text(const char* text) { return text ? text : ""; }

// Items larger than this are not read (no event is).
constexpr off_t MaxItemBytes = 4 * 1024 * 1024;

bool EndsWithIcs(std::string_view name) {
    // The name must be longer than the ending, so a bare ".ics" is no item, while "a.ICS" is one.
    return name.size() > 4 && platform::SameNoCase(name.substr(name.size() - 4), ".ics");
}

// The whole of a file of the folder open as dir; false with the problem said.
bool ReadWhole(int dir, const std::string& name, std::string& text, std::string& problem) {
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting for
    // a writer when the name is a FIFO.
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // Zeroed at the start, so if fstat fails st_mode is 0 and the problem reads "it is not a
    // file".
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxItemBytes) {
        problem = S_ISREG(info.st_mode) ? "it is larger than 4 MB" : "it is not a file";
        ::close(fd);
        return false;
    }
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until the size fstat gave
    // is reached. A file that has shrunk since then ends it early, and text is cut to the bytes
    // that came.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return true;
}

// Accepts a bare VEVENT as well as a calendar around one. The result belongs to calendar and must
// not be freed or used after it. The search also sets the calendar's component iterator, from
// which FindUid goes on.
icalcomponent* FirstEvent(icalcomponent* calendar) {
    if (!calendar) return nullptr;
    if (icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT) return calendar;
    return icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
}

// The UID of the item's one VEVENT, or a problem.
void FindUid(VdirItem& item) {
    if (!platform::IsUtf8(item.text)) {
        item.problem = "it is not UTF-8 text";
        return;
    }
    const IcalComponentPtr calendar(icalparser_parse_string(item.text.c_str()));
    icalcomponent* event = FirstEvent(calendar.get());
    if (!event) {
        item.problem = "it holds no event";
        return;
    }
    // Continues from the place FirstEvent left the iterator at, so no other component search on
    // this calendar may come between the two.
    if (icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        // A repeating event with changed occurrences: one UID, several VEVENTs.
        for (icalcomponent* other = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); other;
             other = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
            // The loop starts again at the first VEVENT, so several events without a UID also end
            // here, not at the check for a missing UID below.
            const char* uid = icalcomponent_get_uid(other);
            if (!uid || std::string_view(uid) != Text(icalcomponent_get_uid(event))) {
                item.problem = "it holds events of several UIDs";
                return;
            }
        }
    }
    const char* uid = icalcomponent_get_uid(event);
    if (!uid || *uid == '\0') {
        item.problem = "its event has no UID";
        return;
    }
    // Copies the text, because uid points into the calendar, which is freed on return.
    item.uid = uid;
}

}  // namespace

bool ReadVdir(const std::string& dir, const std::map<std::string, SeenFile>& seen, std::vector<VdirItem>& items,
              std::string& error) {
    PrepareIcalLibrary();
    items.clear();
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure; errno, cleared beforehand, tells the
    // two apart. It is saved after the loop because closedir may change it.
    errno = 0;
    // Some file systems give DT_UNKNOWN as the type of their entries. Those names are kept, and
    // fstat in ReadWhole decides.
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(".") || !EndsWithIcs(name)) continue;
        // Folders and links are no items (ReadWhole also refuses what is not a file).
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        names.emplace_back(name);
    }
    const int readError = errno;
    if (readError != 0) {
        ::closedir(folder);
        error = std::strerror(readError);
        return false;
    }
    // readdir promises no order; sorting gives the same order of items for the same names.
    std::sort(names.begin(), names.end());
    items.reserve(names.size());
    for (std::string& name : names) {
        VdirItem item;
        item.name = std::move(name);
        // A file that cannot be read stays in the list with its name and problem, a hash of 0 and
        // no UID, and does not fail the folder. Opening through dirfd reads from the directory
        // that was listed, even if the path has come to name another.
        if (!ReadWhole(::dirfd(folder), item.name, item.text, item.problem)) {
            items.push_back(std::move(item));
            continue;
        }
        item.hash = StableHash(item.text);
        // seen is keyed by name, so a renamed file is parsed again. An unchanged file that was
        // seen without a UID comes out with both uid and problem empty.
        if (const auto it = seen.find(item.name); it != seen.end() && it->second.hash == item.hash) item.uid = it->second.uid;
        else FindUid(item);
        items.push_back(std::move(item));
    }
    ::closedir(folder);
    return true;
}

// For example, "a/b:1" gives "a_b_1.ics". The test goes byte by byte, so a letter of two bytes in
// UTF-8 becomes two underscores.
std::string FileNameOfUid(const std::string& uid) {
    std::string name;
    for (char c : uid) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' ||
                          c == '.' || c == '_' || c == '-';
        name += kept ? c : '_';
    }
    // ReadVdir skips names with a leading dot, so a file named that way would not be found again.
    // The underscore goes in front: ".x" gives "_.x.ics", and an empty UID "_.ics".
    if (name.empty() || name[0] == '.') name.insert(name.begin(), '_');
    // A long name is cut to 184 characters, a dash and at most 8 digits, 193 in all before the
    // ending. The digits come from the whole UID, so long UIDs with the same beginning normally
    // still get different names.
    if (name.size() > 200) name = name.substr(0, 184) + "-" + std::to_string(StableHash(uid) % 100000000);
    return name + ".ics";
}

namespace {

// Decides both what PatchItem takes out of the item and what it copies in from knot's text, so the
// two stay matched. Kinds not listed give false and stay in the item. DTEND is handled in
// PatchItem itself; a DURATION can stay, being relative to the start.
bool InPart(icalproperty* property, unsigned parts) {
    const icalproperty_kind kind = icalproperty_isa(property);
    if (kind == ICAL_X_PROPERTY) {
        const std::string name = Text(icalproperty_get_x_name(property));
        if ((parts & PatchTitle) && (name == "X-KNOT-NAME" || name == "X-KNOT-EVENT")) return true;
        if ((parts & PatchTexts) && (name.starts_with("X-KNOT-ADDRESS") || name == "X-KNOT-PHONE")) return true;
        if ((parts & PatchDates) && name == "X-KNOT-STARTYR") return true;
        return false;
    }
    switch (kind) {
    case ICAL_SUMMARY_PROPERTY: return parts & PatchTitle;
    case ICAL_DESCRIPTION_PROPERTY:
    case ICAL_LOCATION_PROPERTY: return parts & PatchTexts;
    case ICAL_DTSTART_PROPERTY:
    case ICAL_RRULE_PROPERTY:
    case ICAL_CATEGORIES_PROPERTY:
    case ICAL_TRANSP_PROPERTY: return parts & PatchDates;
    default: return false;
    }
}

// The TZID a property names, or empty.
std::string TzidOf(icalproperty* property) {
    // A null property gives an empty name, which PatchItem relies on when the event has no
    // DTSTART.
    icalparameter* tzid = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    return tzid ? Text(icalparameter_get_tzid(tzid)) : "";
}

bool HasZone(icalcomponent* calendar, const std::string& tzid) {
    for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        if (id && Text(icalproperty_get_tzid(id)) == tzid) return true;
    }
    return false;
}

// The start's time as a UTC-comparable value where it has a zone the calendar gives.
icaltimetype Resolved(icalcomponent* calendar, icalproperty* property, icaltimetype time) {
    const std::string tzid = TzidOf(property);
    if (!tzid.empty()) {
        // A VTIMEZONE in the item comes before libical's builtin zone of that name. When neither
        // is found, the time is returned as it was.
        icaltimezone* zone = icalcomponent_get_timezone(calendar, tzid.c_str());
        if (!zone) zone = icaltimezone_get_builtin_timezone(tzid.c_str());
        if (zone) time.zone = zone;
    } else if (!time.is_date && icaltime_is_utc(time)) {
        time.zone = icaltimezone_get_utc_timezone();
    }
    return time;
}

}  // namespace

std::string PatchItem(const std::string& item, const std::string& knotItem, unsigned parts) {
    PrepareIcalLibrary();
    const IcalComponentPtr calendar(icalparser_parse_string(item.c_str()));
    const IcalComponentPtr knot(icalparser_parse_string(knotItem.c_str()));
    // The item must be a whole VCALENDAR: a bare VEVENT is replaced by knot's text, not patched.
    // Of several VEVENTs the first is patched and the others stay.
    icalcomponent* event = calendar && icalcomponent_isa(calendar.get()) == ICAL_VCALENDAR_COMPONENT
                               ? FirstEvent(calendar.get())
                               : nullptr;
    icalcomponent* knotEvent = FirstEvent(knot.get());
    if (!event || !knotEvent) return knotItem;

    // The end keeps its distance from the start when the start moves.
    std::optional<icaldurationtype> length;
    icalproperty* oldStart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty* oldEnd = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    // Must come before the removal below, which frees oldStart. An event from 10:00 to 11:30 moved
    // to 14:00 ends at 15:30. If one of start and end is a date and the other a time, no length is
    // kept and the event is left without a DTEND.
    if ((parts & PatchDates) && oldStart && oldEnd) {
        const icaltimetype start = Resolved(calendar.get(), oldStart, icalproperty_get_dtstart(oldStart));
        const icaltimetype end = Resolved(calendar.get(), oldEnd, icalproperty_get_dtend(oldEnd));
        if (start.is_date == end.is_date) length = icaltime_subtract(end, start);
        icalcomponent_remove_property(event, oldEnd);
        icalproperty_free(oldEnd);
    }

    // Collected first and removed afterwards, because removing a property during the walk would
    // disturb the iterator the walk uses.
    std::vector<icalproperty*> gone;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(p);
        if (InPart(p, parts) || kind == ICAL_DTSTAMP_PROPERTY) gone.push_back(p);
    }
    for (icalproperty* p : gone) {
        // Removing only detaches the property from the event, so it must be freed separately.
        icalcomponent_remove_property(event, p);
        icalproperty_free(p);
    }
    // Adds clones, since the event takes ownership of what it is given while knot still frees its
    // own properties.
    for (icalproperty* p = icalcomponent_get_first_property(knotEvent, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(knotEvent, ICAL_ANY_PROPERTY)) {
        if (InPart(p, parts) || icalproperty_isa(p) == ICAL_DTSTAMP_PROPERTY)
            icalcomponent_add_property(event, icalproperty_new_clone(p));
    }
    if (icalproperty* sequence = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
        icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);

    // Looked up again because the old DTSTART may have been freed above.
    icalproperty* newStart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (length && newStart) {
        const icaltimetype start = icalproperty_get_dtstart(newStart);
        icalproperty* end = icalproperty_new_dtend(icaltime_add(start, *length));
        // The end was computed in the start's local time, so it must name the same zone.
        if (const std::string tzid = TzidOf(newStart); !tzid.empty())
            icalproperty_add_parameter(end, icalparameter_new_tzid(tzid.c_str()));
        icalcomponent_add_property(event, end);
    }
    // When the dates are not patched, the name comes from the item's own start. Every VTIMEZONE of
    // knot's text is copied, not just the one named.
    if (const std::string tzid = TzidOf(newStart); !tzid.empty() && !HasZone(calendar.get(), tzid)) {
        for (icalcomponent* zone = icalcomponent_get_first_component(knot.get(), ICAL_VTIMEZONE_COMPONENT); zone;
             zone = icalcomponent_get_next_component(knot.get(), ICAL_VTIMEZONE_COMPONENT)) {
            icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(zone));
        }
    }
    // The _r form returns a buffer that the caller owns; IcalTextPtr holds it while the string is
    // made.
    const IcalTextPtr text(icalcomponent_as_ical_string_r(calendar.get()));
    return text ? std::string(text.get()) : knotItem;
}

}  // namespace knot::sync
