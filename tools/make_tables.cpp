// make_tables: writes the supplied tables (holidays, quotations, demonstration and empty events
// lists) from their readable sources, through the program's own storage code.
//
//   make_tables events <source.txt> <output base>   events table (.DBF, .DBT) from a list of events
//   make_tables quotes <source.txt> <output base>   quotations table (.DBF) from a list of quotations
//   make_tables empty-events <output base>          events table without rows
//
// The output base is a path without extension. The table is written in a fresh directory beside
// it and then moved in place, so an interrupted run leaves the old table or none, never half of one.
//
// Events sources hold one event per line, fields separated by "|":
//   kind | when | name | event | start year | notes
// with kind and when:
//   annual       MM-DD
//   monthly      DD
//   bimonthly    -                      (the 1st and the 15th of every month)
//   weekly       <weekday>              (Sunday .. Saturday)
//   fortnightly  YYYY-MM-DD             (a date of the 14-day cycle)
//   nth          MM <1..4|last> <weekday>
//   appointment  MM-DD HH:MM | +N HH:MM (+N: N days after the day the table is made; the year is
//                                       the one the appointment falls in)
// Empty lines and lines starting with "#" are skipped. Quotations sources hold one quotation per
// line, at most 99 characters.
#include "core/Dates.h"
#include "core/EventRecord.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "storage/EventsFiles.h"
#include "storage/Quotations.h"
#include "storage/EventsTable.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace knot;

namespace {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(platform::Trimmed(part));
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

int Number(const std::string& text, int low, int high, const char* what) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < low || value > high) {
        throw SourceError(std::string("bad ") + what + " \"" + text + "\"");
    }
    return value;
}

int Weekday(const std::string& text) {
    for (int i = 0; i < 7; ++i)
        if (platform::SameNoCase(WeekdayName(i), text)) return i;
    throw SourceError("bad weekday \"" + text + "\"");
}

void MonthAndDay(const std::string& text, int& month, int& day) {
    const auto parts = Split(text, '-');
    if (parts.size() != 2) throw SourceError("bad date \"" + text + "\", want MM-DD");
    month = Number(parts[0], 1, 12, "month");
    day = Number(parts[1], 1, MonthLength(month, 2024), "day");
}

void Time(const std::string& text, int& hour, int& minute) {
    const auto parts = Split(text, ':');
    if (parts.size() != 2) throw SourceError("bad time \"" + text + "\", want HH:MM");
    hour = Number(parts[0], 0, 23, "hour");
    minute = Number(parts[1], 0, 59, "minute");
}

struct SourceEvent {
    EventRecord record;
    std::string notes;
};

SourceEvent ParseEvent(const std::string& line) {
    const auto fields = Split(line, '|');
    if (fields.size() < 4 || fields.size() > 6) {
        throw SourceError("want kind | when | name | event [| start year [| notes]]");
    }
    SourceEvent event;
    EventRecord& r = event.record;
    ClearEvent(r);
    const std::string& kind = fields[0];
    const std::string& when = fields[1];
    if (fields[2].size() > NameWidth) throw SourceError("name longer than its column");
    if (fields[3].size() > EventWidth) throw SourceError("event longer than its column");
    SetField(r.NAME, NameWidth, fields[2]);
    SetField(r.EVENT, EventWidth, fields[3]);
    if (fields.size() > 4 && !fields[4].empty()) r.STARTYR = Number(fields[4], 1, 9999, "start year");
    if (fields.size() > 5) event.notes = fields[5];

    int month = 0, day = 0;
    if (kind == "annual") {
        MonthAndDay(when, month, day);
        r.TYPE = Annual;
        r.MONTH = month;
        r.DAY = day;
    } else if (kind == "monthly") {
        r.TYPE = Monthly;
        r.DAY = Number(when, 1, 31, "day");
    } else if (kind == "bimonthly") {
        r.TYPE = BiMonthly;
    } else if (kind == "weekly") {
        r.TYPE = Weekly;
        r.DAY = Weekday(when);
        r.STARTYR = 0;
    } else if (kind == "fortnightly") {
        const auto parts = Split(when, '-');
        if (parts.size() != 3) throw SourceError("bad date \"" + when + "\", want YYYY-MM-DD");
        r.TYPE = EveryOtherWeek;
        r.STARTYR = Number(parts[0], 1, 9999, "year");
        MonthAndDay(parts[1] + "-" + parts[2], month, day);
        r.MONTH = month;
        r.DAY = day;
    } else if (kind == "nth") {
        const auto words = Words(when);
        if (words.size() != 3) throw SourceError("bad nth date \"" + when + "\", want MM ordinal weekday");
        r.TYPE = NthDayOfMonth;
        r.MONTH = Number(words[0], 1, 12, "month");
        SetNthOrdinal(r, words[1] == "last" ? LastWeekOrdinal : Number(words[1], 1, 4, "ordinal"));
        r.DAY = Weekday(words[2]);
        r.STARTYR = 0;
    } else if (kind == "appointment") {
        const auto words = Words(when);
        if (words.size() != 2) throw SourceError("bad appointment \"" + when + "\", want MM-DD HH:MM or +N HH:MM");
        int year = 0;
        if (words[0].starts_with('+')) {
            namespace chr = std::chrono;
            const platform::LocalTime now = platform::Now();
            const chr::sys_days today{chr::year{now.year} / chr::month{static_cast<unsigned>(now.month)} /
                                      chr::day{static_cast<unsigned>(now.day)}};
            const chr::year_month_day date{today + chr::days{Number(words[0].substr(1), 0, 300, "day count")}};
            year = static_cast<int>(date.year());
            month = static_cast<int>(static_cast<unsigned>(date.month()));
            day = static_cast<int>(static_cast<unsigned>(date.day()));
        } else {
            MonthAndDay(words[0], month, day);
            year = OccurrenceYear(month, day);
        }
        int hour = 0, minute = 0;
        Time(words[1], hour, minute);
        r.TYPE = Appointment;
        r.MONTH = month;
        r.DAY = day;
        SetAppointmentTime(r, hour, minute);
        r.STARTYR = year;
    } else {
        throw SourceError("unknown kind \"" + kind + "\"");
    }
    return event;
}

// Lines of a source that carry content, with their line numbers.
std::vector<std::pair<int, std::string>> ContentLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::pair<int, std::string>> lines;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string text = platform::Trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        lines.emplace_back(number, text);
    }
    return lines;
}

// A fresh directory beside the output, where the table is made before it is moved in place.
class WorkDirectory {
public:
    explicit WorkDirectory(const fs::path& output) {
        std::string pattern = (output.parent_path() / ".make_tables-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory beside " + output.string());
        path_ = pattern;
    }
    ~WorkDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Moves base.DBF (and base.DBT when there is one) from the work directory to the output base.
void MoveInPlace(const fs::path& work, const std::string& name, const fs::path& output) {
    for (const char* extension : {".DBF", ".DBT"}) {
        const fs::path made = work / (name + extension);
        const fs::path target = output.string() + extension;
        if (fs::exists(made)) {
            fs::rename(made, target);
        } else {
            std::error_code ignored;
            fs::remove(target, ignored);
        }
    }
}

void WriteEventsTable(const std::vector<SourceEvent>& events, const fs::path& output) {
    WorkDirectory work(output);
    // The events layer records the list it creates in KNOT.INI: keep that in the work directory.
    setenv("XDG_CONFIG_HOME", work.path().c_str(), 1);
    SetProgramDirectory(work.path().string() + "/");
    const std::string name = output.filename().string();
    if (!CreateEventsTable(name)) throw std::runtime_error("cannot create the table " + name);
    std::vector<NewRow> rows;
    for (const SourceEvent& source : events) rows.push_back(NewRow{source.record, source.notes});
    EventsTable table = EventsTable::Open(EventsListPath(EventsList::Current));
    if (const TableResult written = table.Append(rows); !written)
        throw std::runtime_error("cannot write the rows of " + name + ": " + std::string(FailureName(written.failure)));
    if (!table.Close()) throw std::runtime_error("cannot close " + name);
    if (EventCount() != static_cast<int>(events.size())) throw std::runtime_error("rows missing in " + name);
    MoveInPlace(work.path(), name, output);
}

void WriteQuotesTable(const std::vector<std::string>& quotes, const fs::path& output) {
    WorkDirectory work(output);
    const std::string name = output.filename().string();
    const std::string path = (work.path() / name).string();
    if (!Table::Create(path, {FieldSpec{"QUOTE", 'C', static_cast<int>(QuoteTextLimit), 0}}))
        throw std::runtime_error("cannot create the table " + name);
    EventsTable table = EventsTable::Open(path);
    std::vector<TableRow> rows;
    for (const std::string& quote : quotes) {
        TableValue value;
        value.text = quote;
        rows.push_back(TableRow{value});
    }
    const TableResult written = table.Append(rows);
    const TableResult closed = table.Close();
    if (!written || !closed) throw std::runtime_error("cannot write the rows of " + name);
    MoveInPlace(work.path(), name, output);
}

int Usage() {
    std::cerr << "usage: make_tables events <source> <output base>\n"
                 "       make_tables quotes <source> <output base>\n"
                 "       make_tables empty-events <output base>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    std::string source;
    try {
        if (args[0] == "empty-events" && args.size() == 2) {
            WriteEventsTable({}, args[1]);
        } else if (args[0] == "events" && args.size() == 3) {
            source = args[1];
            std::vector<SourceEvent> events;
            for (const auto& [number, line] : ContentLines(source)) {
                try {
                    events.push_back(ParseEvent(line));
                } catch (const SourceError& e) {
                    throw SourceError(source + ":" + std::to_string(number) + ": " + e.what());
                }
            }
            WriteEventsTable(events, args[2]);
        } else if (args[0] == "quotes" && args.size() == 3) {
            source = args[1];
            std::vector<std::string> quotes;
            for (const auto& [number, line] : ContentLines(source)) {
                if (line.size() >= QuoteTextLimit) {
                    throw SourceError(source + ":" + std::to_string(number) + ": quotation of " +
                                      std::to_string(line.size()) + " characters, at most 99 fit");
                }
                quotes.push_back(line);
            }
            WriteQuotesTable(quotes, args[2]);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "make_tables: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
