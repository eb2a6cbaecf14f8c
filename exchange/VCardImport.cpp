// Birthdays and wedding anniversaries read from an address book's vCard file (.vcf).
#include "exchange/VCardImport.h"

#include "core/Dates.h"
#include "exchange/EventTexts.h"
#include "platform/Text.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace knot {
namespace {

using platform::SameNoCase;

// One property line of a vCard: "group.NAME;PARAM=VALUE;BARE:value".
struct Property {
    std::string name;  // upper case, group removed
    std::vector<std::pair<std::string, std::string>> params;  // names upper case; a bare one has no name
    std::string value;  // as written (still encoded and escaped)

    // The value of a parameter, or of a bare one that is one of the given words (2.1 writes
    // "BDAY;QUOTED-PRINTABLE:" for "ENCODING=QUOTED-PRINTABLE").
    std::string Param(std::string_view key) const {
        // The first parameter of that name wins. An absent parameter and one with an empty value
        // both give an empty text, so callers can't tell them apart.
        for (const auto& [name, value] : params) {
            if (name == key) return value;
        }
        return {};
    }
    bool HasBare(std::string_view word) const {
        for (const auto& [name, value] : params) {
            if (name.empty() && SameNoCase(value, word)) return true;
        }
        return false;
    }
};

std::string Upper(std::string_view text) {
    std::string upper(text);
    platform::UpperAsciiInPlace(upper);
    return upper;
}



// A property line taken apart; nullopt when it has no name or no ':'.
std::optional<Property> ParseProperty(std::string_view line) {
    Property property;
    std::size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') ++at;
    // Refuses a line without a separator as well as one that begins with ';' or ':'. After this
    // check line[at] is known to be a separator, which the loop below relies on.
    if (at == line.size() || at == 0) return std::nullopt;
    std::string name = Upper(platform::TrimView(line.substr(0, at)));
    // Cuts at the last dot, so "item1.BDAY" becomes "BDAY"; "item1." leaves nothing and is refused
    // below.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    if (name.empty()) return std::nullopt;
    property.name = name;
    // On each pass line[at] is the separator that ended the name or the previous parameter. The
    // loop ends at the ':' before the value; a line that runs out first returns inside it, before
    // line[at] would be read past the end.
    while (line[at] == ';') {
        const std::size_t start = ++at;
        bool quoted = false;
        // Inside double quotes ';' and ':' belong to the parameter's value and don't end it.
        while (at < line.size() && (quoted || (line[at] != ';' && line[at] != ':'))) {
            if (line[at] == '"') quoted = !quoted;
            ++at;
        }
        if (at == line.size()) return std::nullopt;
        const std::string_view param = line.substr(start, at - start);
        const std::size_t equals = param.find('=');
        std::string value(equals == std::string_view::npos ? param : param.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // "CHARSET=UTF-8" is kept as ("CHARSET", "UTF-8"), while a bare "QUOTED-PRINTABLE" is kept
        // as ("", "QUOTED-PRINTABLE"), the empty name being what HasBare looks for.
        property.params.emplace_back(equals == std::string_view::npos ? "" : Upper(platform::TrimView(param.substr(0, equals))),
                                     value);
    }
    property.value = std::string(line.substr(at + 1));
    return property;
}

bool QuotedPrintable(const Property& p) {
    return SameNoCase(p.Param("ENCODING"), "QUOTED-PRINTABLE") || p.HasBare("QUOTED-PRINTABLE");
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the '=': "=C3=BC" gives the two bytes C3 and BC,
        // which together are one UTF-8 character. That is why the result is bytes, turned into
        // text only afterwards. An '=' that begins neither an escape nor a soft line break is kept
        // as it stands.
        if (text[i] == '=' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '=' && (i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n')) {
            // a soft line break
            while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// 8-bit text of a named 8-bit charset as UTF-8, byte by byte (a byte alone at 0x80 or above is
// never UTF-8, so AsUtf8 reads it as Windows-1252, of which ISO 8859-1's printable part is part).
std::string FromEightBit(std::string_view text) {
    std::string out;
    for (char c : text) out += platform::AsUtf8(std::string_view(&c, 1));
    return out;
}

// The property's value as UTF-8 text, decoded by its ENCODING and CHARSET.
std::string DecodedValue(const Property& p) {
    // The transfer encoding has to be undone first, because CHARSET describes the decoded bytes.
    // With a named 8-bit charset, the bytes C3 BC are two characters, although together they would
    // also be valid UTF-8; hence the separate path through FromEightBit.
    const std::string bytes = QuotedPrintable(p) ? DecodeQuotedPrintable(p.value) : p.value;
    const std::string charset = Upper(p.Param("CHARSET"));
    const bool eightBit = charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "LATIN1" ||
                          charset == "WINDOWS-1252" || charset == "CP1252";
    return eightBit ? FromEightBit(bytes) : platform::AsUtf8(bytes);
}

// The components of a structured value split at unescaped ';', each unescaped.
std::vector<std::string> Components(std::string_view value) {
    // Starts with one part, so an empty value gives one empty component and the result is never an
    // empty list.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // An escaped ';' is taken here and doesn't split. An escaped line break becomes a blank,
        // which keeps names on one line; a backslash at the very end has nothing to escape and is
        // kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += next == 'n' || next == 'N' ? ' ' : next;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

// Uses Components for the unescaping and puts the ';' back between the parts, since a plain text
// such as FN has no components.
std::string Unescaped(std::string_view value) {
    std::string text;
    for (const std::string& part : Components(value)) text += (text.empty() ? "" : ";") + part;
    return text;
}

// The contact's name: FN, else N's parts (prefix, given, additional, family, suffix).
std::string NameOf(const std::optional<std::string>& fn, const std::optional<std::string>& n) {
    if (fn) {
        // An FN that is blank after trimming doesn't count, and the name is then built from N.
        const std::string name(platform::TrimView(Unescaped(*fn)));
        if (!name.empty()) return name;
    }
    if (!n) return {};
    const std::vector<std::string> parts = Components(*n);
    std::string name;
    // N holds family, given, additional, prefix and suffix in that order, so the indexes put them
    // in spoken order: "Doe;Jane;;Dr.;" gives "Dr. Jane Doe". Trailing components may be absent,
    // and empty ones add no blank.
    for (std::size_t index : {3u, 1u, 2u, 0u, 4u}) {
        if (index >= parts.size()) continue;
        const std::string part(platform::TrimView(parts[index]));
        if (!part.empty()) name += (name.empty() ? "" : " ") + part;
    }
    return name;
}

struct CardDate {
    int year = 0;  // 0: none
    int month = 0;
    int day = 0;
};

// A date of a vCard: "19850412", "1985-04-12", "--0412", "--04-12", each perhaps followed by
// a time ("T..."). The years 1604 and 0000 stand for none.
std::optional<CardDate> ParseDate(std::string_view text) {
    text = platform::TrimView(text);
    text = text.substr(0, text.find_first_of("Tt"));
    std::string digits;
    bool noYear = text.starts_with("--");
    if (noYear) text.remove_prefix(2);
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != '-') return std::nullopt;
    }
    CardDate date;
    // The number of digits decides the form once hyphens are dropped: "--04-12" leaves "0412",
    // month 4 and day 12. Other lengths, such as the six digits of "1985-04", are refused. The
    // fixed lengths also mean that std::stoi gets two or four digits and can neither fail nor
    // overflow.
    if (noYear && digits.size() == 4) {
        date.month = std::stoi(digits.substr(0, 2));
        date.day = std::stoi(digits.substr(2, 2));
    } else if (!noYear && digits.size() == 8) {
        date.year = std::stoi(digits.substr(0, 4));
        date.month = std::stoi(digits.substr(4, 2));
        date.day = std::stoi(digits.substr(6, 2));
        if (date.year == 1604 || date.year == 0) date.year = 0;
    } else {
        return std::nullopt;
    }
    namespace chr = std::chrono;
    // A date without a year is checked against 2000, a leap year, so "--0229" is accepted while
    // "19850229" is refused.
    const chr::year_month_day check{chr::year{date.year == 0 ? 2000 : date.year},
                                    chr::month{static_cast<unsigned>(date.month)}, chr::day{static_cast<unsigned>(date.day)}};
    if (!check.ok()) return std::nullopt;
    return date;
}

// The properties one vCard has that knot uses.
struct Card {
    // An empty optional means the property has not been seen yet. One that is present but blank
    // still fills its place, so a later one of the same name is not taken.
    std::optional<std::string> fn, n, birthday, anniversary;
    std::string anniversaryName;  // the property it came from
    bool birthdayIsText = false, anniversaryIsText = false;
};

// Collects one contact at a time from the logical lines handed to Take, and writes its events when
// the outermost END:VCARD arrives. Results go straight into the caller's AddressBookReading, which
// must outlive this object. End is to be asked after the last line, once no line has given an
// error.
class BookReader {
public:
    explicit BookReader(AddressBookReading& reading) : reading_(reading) {}

    // One logical line; an error text, or empty.
    std::string Take(std::string_view line, std::size_t number) {
        // Blank lines are passed over before parsing, so they may stand before, between and inside
        // vCards.
        if (platform::TrimView(line).empty()) return {};
        const std::optional<Property> property = ParseProperty(line);
        if (!property) {
            if (depth_ == 0) return NotACard();
            return "line " + std::to_string(number) + " is not a vCard property";
        }
        if (property->name == "BEGIN" && SameNoCase(platform::TrimView(property->value), "VCARD")) {
            // A vCard may be nested in another. Only the outermost one starts a fresh card and
            // counts as a contact; the inner one just raises the depth.
            if (depth_++ == 0) {
                card_ = Card{};
                ++reading_.contacts;
            }
            return {};
        }
        // Stands before the END test so that a stray END:VCARD is reported and depth_ can't drop
        // below zero.
        if (depth_ == 0) return NotACard();
        if (property->name == "END" && SameNoCase(platform::TrimView(property->value), "VCARD")) {
            // The events are made only now because the name may follow the dates within the card.
            if (--depth_ == 0) Finish();
            return {};
        }
        // Properties of a nested vCard, at depth 2 or more, belong to someone else and must not
        // fill the outer contact's fields.
        if (depth_ == 1) Keep(*property);
        return {};
    }

    // At the end of the file.
    std::string End() const {
        if (reading_.contacts == 0) return "it is not a vCard file (it holds no BEGIN:VCARD)";
        if (depth_ != 0) return "it is cut short (a vCard has no END:VCARD)";
        return {};
    }

private:
    std::string NotACard() const {
        return reading_.contacts == 0 ? "it is not a vCard file (it does not begin with BEGIN:VCARD)"
                                      : "it is damaged (a line stands outside BEGIN:VCARD and END:VCARD)";
    }

    // Keeps the first property of each sort. The three anniversary names share one place, so a
    // card that carries several of them still gives a single event.
    void Keep(const Property& p) {
        const bool isText = SameNoCase(p.Param("VALUE"), "text");
        if (p.name == "FN" && !card_.fn) card_.fn = DecodedValue(p);
        else if (p.name == "N" && !card_.n) card_.n = DecodedValue(p);
        else if (p.name == "BDAY" && !card_.birthday) {
            card_.birthday = DecodedValue(p);
            card_.birthdayIsText = isText;
        } else if ((p.name == "ANNIVERSARY" || p.name == "X-ANNIVERSARY" || p.name == "X-EVOLUTION-ANNIVERSARY") &&
                   !card_.anniversary) {
            card_.anniversary = DecodedValue(p);
            card_.anniversaryIsText = isText;
        }
    }

    void Finish() {
        const std::string name = NameOf(card_.fn, card_.n);
        Add(name, card_.birthday, card_.birthdayIsText, "Birthday", "birthday", reading_.birthdays);
        Add(name, card_.anniversary, card_.anniversaryIsText, "Wedding Anniversary", "anniversary", reading_.anniversaries);
    }

    void Add(const std::string& name, const std::optional<std::string>& value, bool isText, const char* event,
             const char* what, int& count) {
        // A missing or blank date is no error and leaves no message, unlike a value that can't be
        // read as a date.
        if (!value || platform::TrimView(*value).empty()) return;
        const std::string shown = name.empty() ? "a contact without a name" : "'" + name + "'";
        // A value marked VALUE=text is reported as no date without being parsed, even if it looks
        // like one.
        const std::optional<CardDate> date = isText ? std::nullopt : ParseDate(*value);
        if (!date) {
            reading_.lines.push_back(shown + ": its " + what + " '" + OneLine(*value) + "' is not a date; not imported");
            return;
        }
        ImportedEvent imported;
        ClearEvent(imported.record);
        // Control characters are blanked before the cut to the column's width. A contact without a
        // name is still imported, with NAME empty.
        SetField(imported.record.NAME, NameWidth, CutToWidth(OneLine(name), NameWidth));
        SetField(imported.record.EVENT, EventWidth, event);
        TrimEventTexts(imported.record);
        imported.record.TYPE = Annual;
        imported.record.MONTH = date->month;
        imported.record.DAY = date->day;
        // Stays 0 when the card gives no year, which for an Annual event means it has no known
        // first year.
        imported.record.STARTYR = date->year;
        reading_.events.push_back(std::move(imported));
        // A reference to the birthday or anniversary total of the reading, as Finish chose.
        ++count;
    }

    AddressBookReading& reading_;
    // How many BEGIN:VCARD are open: 0 outside, 1 in a contact, more in nested vCards.
    int depth_ = 0;
    Card card_;
};

// The logical lines of the text: a line that begins with a blank continues the one before (the
// blank dropped), and a quoted-printable value that ends in '=' goes on in the next line.
template <typename Take>
std::string ForEachLogicalLine(std::string_view text, Take take) {
    // Holds back the current logical line until the next physical line shows that it isn't
    // continued. start is the number of its first physical line, used in error messages, and 0
    // means that nothing is held yet.
    std::string logical;
    std::size_t start = 0, number = 0;
    bool softBreak = false;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        ++number;
        // Comes before the test for folding: after a soft break, a leading blank is part of the
        // value and must be kept.
        if (softBreak) {
            logical += line;
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && start != 0) {
            logical.append(line.substr(1));
        } else {
            if (start != 0) {
                if (std::string error = take(logical, start); !error.empty()) return error;
            }
            logical = line;
            start = number;
        }
        // Looks for the encoding only before the first ':', so Base64 data that ends in '=' isn't
        // taken for a soft break. The test is repeated on the joined line, which lets a value run
        // over three or more lines.
        softBreak = logical.ends_with('=') && Upper(logical.substr(0, logical.find(':'))).find("QUOTED-PRINTABLE") !=
                                                  std::string::npos;
        if (softBreak) logical.pop_back();
        if (end == text.size()) break;
        // Steps over "\r\n" as one line end, and over a lone "\r" or "\n" as well, so that line
        // numbers stay right for each style.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // The last logical line has no successor to push it out, so it is handed over here.
    return start != 0 ? take(logical, start) : std::string();
}

}  // namespace

AddressBookReading ReadAddressBook(std::string_view text) {
    AddressBookReading reading;
    // A UTF-8 byte order mark would otherwise become part of the first property name, and BEGIN
    // would not be recognised.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.size() > MaxAddressBookBytes) {
        reading.error = "it is larger than 256 MB";
        return reading;
    }
    if (text.find('\0') != std::string_view::npos) {
        reading.error = "it is not a vCard file (it holds zero bytes)";
        return reading;
    }
    BookReader book(reading);
    reading.error = ForEachLogicalLine(text, [&](std::string_view line, std::size_t number) { return book.Take(line, number); });
    // Asked only when no line failed, so the first error is the one reported.
    if (reading.error.empty()) reading.error = book.End();
    // All or nothing: contacts completed before the error are dropped too, and the caller gets the
    // error with no events, messages or counts.
    if (!reading.error.empty()) {
        reading.events.clear();
        reading.lines.clear();
        reading.birthdays = reading.anniversaries = reading.contacts = 0;
    }
    return reading;
}

AddressBookReading ReadAddressBookFile(const std::string& path) {
    AddressBookReading reading;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        reading.error = error || !std::filesystem::exists(path, error) ? "no such file" : "it is not a file";
        return reading;
    }
    // Checked before reading, so that an oversized file isn't loaded into memory. If the size
    // can't be had, ReadAddressBook still applies the limit to the text.
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > MaxAddressBookBytes) {
        reading.error = "it is larger than 256 MB";
        return reading;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reading.error = std::string("cannot be read: ") + std::strerror(errno);
        return reading;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // An empty file isn't a read error; it goes on to ReadAddressBook, which reports that it holds
    // no BEGIN:VCARD.
    if (file.bad()) {
        reading.error = "cannot be read";
        return reading;
    }
    return ReadAddressBook(bytes.str());
}

std::string AddressBookSummary(const AddressBookReading& reading, const ImportOutcome& outcome,
                               std::string_view listName) {
    // Picks the singular for exactly 1, so 0 reads "0 events".
    const auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    // Added and already there come from the table's outcome, the other figures from the reading;
    // skipped counts the dates that could not be read, not the events already there.
    return count(outcome.added, "event", "events") + " added to " + std::string(listName) + ", " +
           std::to_string(outcome.alreadyThere) + " already there; " + count(reading.birthdays, "birthday", "birthdays") +
           " and " + count(reading.anniversaries, "anniversary", "anniversaries") + " of " +
           count(reading.contacts, "contact", "contacts") + ", " + std::to_string(reading.lines.size()) + " skipped";
}

}  // namespace knot
