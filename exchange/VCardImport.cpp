// Birthdays and wedding anniversaries read from an address book's vCard file (.vcf).
#include "exchange/VCardImport.h"

#include "core/Dates.h"
#include "exchange/ContentLines.h"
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
    std::string group; // upper case ("ITEM1" of "item1.X-ABDATE"), empty when none
    std::string name;  // upper case, group removed
    std::vector<std::pair<std::string, std::string>> params;  // names upper case; a bare one has no name
    std::string value;  // as written (still encoded and escaped)

    // The value of a parameter, or of a bare one that is one of the given words (2.1 writes
    // "BDAY;QUOTED-PRINTABLE:" for "ENCODING=QUOTED-PRINTABLE").
    std::string Param(std::string_view key) const {
        // Parameter names are stored in upper case and compared exactly, so key must be given in
        // upper case too. Of a repeated parameter the first one counts, and a missing one gives an
        // empty string.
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

// Property names, parameter names and charsets go through here once, so that later comparisons can
// be plain ==.
std::string Upper(std::string_view text) {
    std::string upper(text);
    platform::UpperAsciiInPlace(upper);
    return upper;
}



// A property line taken apart; nullopt when it has no name or no ':'.
std::optional<Property> ParseProperty(std::string_view line) {
    // Traced: "item1.X-ABDATE;type=pref:2010-06-05" gives group "ITEM1", name "X-ABDATE", one
    // parameter ("TYPE", "pref") and value "2010-06-05".
    Property property;
    std::size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') ++at;
    if (at == line.size() || at == 0) return std::nullopt;
    std::string name = Upper(platform::TrimView(line.substr(0, at)));
    // The name is split at its last dot, so whatever precedes that dot becomes the group, and a
    // name that ends in a dot is refused just below.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        property.group = name.substr(0, dot);
        name.erase(0, dot + 1);
    }
    if (name.empty()) return std::nullopt;
    property.name = name;
    // Here, and on each turn, at stands on a ';' or on the ':' that begins the value; the two
    // checks for the end of the line keep line[at] in range.
    while (line[at] == ';') {
        const std::size_t start = ++at;
        bool quoted = false;
        // Inside double quotes ';' and ':' belong to the parameter. A quote that is never closed
        // runs to the end of the line, and the line is then refused.
        while (at < line.size() && (quoted || (line[at] != ';' && line[at] != ':'))) {
            if (line[at] == '"') quoted = !quoted;
            ++at;
        }
        if (at == line.size()) return std::nullopt;
        const std::string_view param = line.substr(start, at - start);
        const std::size_t equals = param.find('=');
        std::string value(equals == std::string_view::npos ? param : param.substr(equals + 1));
        // Quotes are removed only as a pair around the whole value; the length test keeps a lone
        // quote from being taken for both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        property.params.emplace_back(equals == std::string_view::npos ? "" : Upper(platform::TrimView(param.substr(0, equals))),
                                     value);
    }
    property.value = std::string(line.substr(at + 1));
    return property;
}

bool QuotedPrintable(const Property& p) {
    return SameNoCase(p.Param("ENCODING"), "QUOTED-PRINTABLE") || p.HasBare("QUOTED-PRINTABLE");
}

// -1 marks a character that is no hex digit, by which DecodeQuotedPrintable tells an encoded byte
// from a plain '='.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "=C3=A9" becomes the two bytes 0xC3 and 0xA9 ('C' is 12, so 12 * 16 + 3 = 195). The result is
// bytes, not yet text: DecodedValue applies the charset afterwards. An '=' followed by neither two
// hex digits nor a line end stays as written.
std::string DecodeQuotedPrintable(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
    // The text is not handed to AsUtf8 whole, because two 8-bit characters in a row can happen to
    // form valid UTF-8: 0xC3 0xA9 would then be read as one character instead of two.
    std::string out;
    for (char c : text) out += platform::AsUtf8(std::string_view(&c, 1));
    return out;
}

// The property's value as UTF-8 text, decoded by its ENCODING and CHARSET.
std::string DecodedValue(const Property& p) {
    // The transfer encoding has to be undone first, since CHARSET describes the bytes that come
    // out of it.
    const std::string bytes = QuotedPrintable(p) ? DecodeQuotedPrintable(p.value) : p.value;
    const std::string charset = Upper(p.Param("CHARSET"));
    const bool eightBit = charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "LATIN1" ||
                          charset == "WINDOWS-1252" || charset == "CP1252";
    return eightBit ? FromEightBit(bytes) : platform::AsUtf8(bytes);
}

// The components of a structured value split at unescaped ';', each unescaped.
std::vector<std::string> Components(std::string_view value) {
    // There is one part from the start, so parts.back() exists from the first character on and an
    // empty value gives one empty component. "Doe;John;;Dr.;" gives five: "Doe", "John", "", "Dr."
    // and "".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The character after a backslash is consumed here, so "\;" adds a ';' and does not start
        // a new part. An escaped line break becomes a space, and a backslash at the very end is
        // kept as itself.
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

std::string Unescaped(std::string_view value) {
    std::string text;
    // In a plain text value an unescaped ';' separates nothing, so the parts that Components split
    // there are joined with it again.
    for (const std::string& part : Components(value)) text += (text.empty() ? "" : ";") + part;
    return text;
}

// The contact's name: FN, else N's parts (prefix, given, additional, family, suffix).
std::string NameOf(const std::optional<std::string>& fn, const std::optional<std::string>& n) {
    if (fn) {
        // The trimmed view points into the temporary string that Unescaped returns, so it must be
        // copied within this same statement. An FN that is blank after trimming counts as none,
        // and N is tried.
        const std::string name(platform::TrimView(Unescaped(*fn)));
        if (!name.empty()) return name;
    }
    if (!n) return {};
    const std::vector<std::string> parts = Components(*n);
    std::string name;
    // N is stored as family, given, additional, prefix, suffix; these indexes put it in spoken
    // order. "Doe;John;Q.;Dr.;Jr." becomes "Dr. John Q. Doe Jr.". An N with fewer parts is
    // allowed, and blank parts add no extra space.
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
    // The time is cut off before the characters are checked, as its colons would otherwise make
    // the date unreadable. Without a "T" the search gives npos and the whole text stays.
    text = text.substr(0, text.find_first_of("Tt"));
    std::string digits;
    bool noYear = text.starts_with("--");
    if (noYear) text.remove_prefix(2);
    // Dashes are dropped wherever they stand, and the number of digits then decides the form:
    // "1985-04-12" and "19850412" both give eight. "---12" leaves only two digits and is refused,
    // as is a text with any other character, such as '/'.
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != '-') return std::nullopt;
    }
    CardDate date;
    // The digits are known to be exactly four or eight here, so std::stoi neither throws nor
    // overflows. "--0412" gives month 4, day 12 and leaves year 0.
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
    // A date without a year is checked against 2000, a leap year, so that 29 February passes:
    // "--0229" is accepted, while "19850229" is refused because 1985 has no such day.
    const chr::year_month_day check{chr::year{date.year == 0 ? 2000 : date.year},
                                    chr::month{static_cast<unsigned>(date.month)}, chr::day{static_cast<unsigned>(date.day)}};
    if (!check.ok()) return std::nullopt;
    return date;
}

// A date of a card that is no birthday: ANNIVERSARY and its other names, and X-ABDATE, whose
// X-ABLabel of the same group says what it is.
struct OtherDate {
    std::string group;  // of an X-ABDATE
    std::string name;   // the property
    std::string value;
    bool isText = false;
    std::size_t line = 0;
};

// The properties one vCard has that knot uses.
struct Card {
    // An empty optional means that the property has not been seen yet, which is how Keep lets the
    // first of each win.
    std::optional<std::string> fn, n, birthday;
    bool birthdayIsText = false;
    std::size_t birthdayLine = 0;
    std::vector<OtherDate> dates;
    // Labels are gathered beside the dates and matched only when the card ends, so an X-ABLabel
    // may stand before or after its X-ABDATE.
    std::vector<std::pair<std::string, std::string>> labels;  // X-ABLabel by group
};

// Whether an X-ABLabel names a wedding anniversary: "_$!<Anniversary>!$_" of phones' and web
// address books, or a label a person typed with the word in it.
bool AnniversaryLabel(std::string_view label) {
    std::string upper = Upper(label);
    return upper.find("ANNIVERSARY") != std::string::npos;
}

// The name must be in upper case already, as ParseProperty leaves it.
bool AnniversaryProperty(std::string_view name) {
    return name == "ANNIVERSARY" || name == "X-ANNIVERSARY" || name == "X-EVOLUTION-ANNIVERSARY" ||
           name == "X-MS-ANNIVERSARY";
}

// Turns logical lines into events. Take is called for each line in order, and tooMany is asked
// after it; End is called once after the last line. Properties collect in card_ until the END of
// the outermost vCard, when Finish turns them into rows and report lines. Results go straight into
// the caller's reading, which must outlive this object; the caller discards them if an error comes
// later.
class BookReader {
public:
    explicit BookReader(AddressBookReading& reading) : reading_(reading) {}

    // One logical line; an error text, or empty.
    std::string Take(std::string_view line, std::size_t number) {
        // Blank lines are passed over anywhere, between cards as well as inside them.
        if (platform::TrimView(line).empty()) return {};
        const std::optional<Property> property = ParseProperty(line);
        if (!property) {
            if (depth_ == 0) return NotACard(number);
            return "line " + std::to_string(number) + " is not a vCard property";
        }
        if (property->name == "BEGIN" && SameNoCase(platform::TrimView(property->value), "VCARD")) {
            // A vCard may hold another one. Only the outermost BEGIN starts a new card and counts
            // as a contact; an inner one merely raises the depth.
            if (depth_++ == 0) {
                card_ = Card{};
                cardLine_ = number;
                ++reading_.contacts;
            }
            return {};
        }
        // This stands after the BEGIN test, since BEGIN is the one property allowed outside a
        // card, and before the END test, so that a stray END is refused here and depth_ cannot
        // fall below 0.
        if (depth_ == 0) return NotACard(number);
        if (property->name == "END" && SameNoCase(platform::TrimView(property->value), "VCARD")) {
            if (--depth_ == 0) Finish();
            return {};
        }
        // Properties of a nested card are ignored, or its name or birthday could be taken for the
        // outer contact's.
        if (depth_ == 1) Keep(*property, number);
        return {};
    }

    // At the end of the file.
    std::string End() {
        // Asked first, so that an empty file is called no vCard file instead of giving a
        // successful reading with no contacts.
        if (reading_.contacts == 0) return "it is not a vCard file (it holds no BEGIN:VCARD)";
        if (depth_ != 0) return "it is cut short (the vCard of line " + std::to_string(cardLine_) + " has no END:VCARD)";
        if (unsaid_ > 0) reading_.lines.push_back("... and " + std::to_string(unsaid_) + " more dates like these");
        return {};
    }

private:
    // Before the first card a stray line means another kind of file; after one it means damage,
    // and then the line number is worth telling.
    std::string NotACard(std::size_t number) const {
        return reading_.contacts == 0 ? "it is not a vCard file (it does not begin with BEGIN:VCARD)"
                                      : "it is damaged (line " + std::to_string(number) +
                                            " stands outside BEGIN:VCARD and END:VCARD)";
    }

    void Keep(const Property& p, std::size_t number) {
        // VALUE=text announces free text in place of a date. The flag travels with the value, so
        // that Add reports it without trying to parse it.
        const bool isText = SameNoCase(p.Param("VALUE"), "text");
        if (p.name == "FN" && !card_.fn) card_.fn = DecodedValue(p);
        else if (p.name == "N" && !card_.n) card_.n = DecodedValue(p);
        else if (p.name == "BDAY" && !card_.birthday) {
            card_.birthday = DecodedValue(p);
            card_.birthdayIsText = isText;
            card_.birthdayLine = number;
        } else if (AnniversaryProperty(p.name) || p.name == "X-ABDATE") {
            if (card_.dates.size() < 100) card_.dates.push_back({p.group, p.name, DecodedValue(p), isText, number});
        } else if (p.name == "X-ABLABEL" && !p.group.empty() && card_.labels.size() < 100) {
            card_.labels.emplace_back(p.group, Unescaped(DecodedValue(p)));
        }
    }

    std::string LabelOf(const std::string& group) const {
        for (const auto& [labelGroup, label] : card_.labels)
            if (labelGroup == group) return label;
        return {};
    }

    // Each skipped date is counted, but only the first MaxReportedLines get their own text; End
    // adds one line for the number left in unsaid_.
    void Say(std::string line) {
        ++reading_.skipped;
        if (reading_.lines.size() < MaxReportedLines) reading_.lines.push_back(std::move(line));
        else ++unsaid_;
    }

    // Runs once for each outermost card. The birthday comes first and the other dates follow in
    // the order of the card, which sets the order of the events.
    void Finish() {
        const std::string name = NameOf(card_.fn, card_.n);
        const std::string shown = name.empty() ? "a contact without a name" : "'" + name + "'";
        Add(shown, name, card_.birthday, card_.birthdayIsText, "Birthday", "birthday", reading_.birthdays,
            card_.birthdayLine);
        // The first anniversary a card has, by any of its names; the same date written under
        // several of them (as some programs do) is one; any other date is said and skipped.
        std::optional<std::string> anniversary;
        for (const OtherDate& date : card_.dates) {
            const std::string label = date.name == "X-ABDATE" ? LabelOf(date.group) : std::string();
            const bool isAnniversary = date.name != "X-ABDATE" || AnniversaryLabel(label);
            // Blank values are passed over before an anniversary is chosen, so an empty
            // ANNIVERSARY does not take the place of a filled one further down.
            if (platform::TrimView(date.value).empty()) continue;
            const std::string value(platform::TrimView(date.value));
            // With ANNIVERSARY and X-ANNIVERSARY both "2010-06-05", the first goes to Add and the
            // second is passed over silently. An X-ABDATE labelled as an anniversary with
            // "2012-06-05" then fails this test and is reported as a second anniversary.
            if (isAnniversary && (!anniversary || *anniversary == value)) {
                if (anniversary) continue;
                anniversary = value;
                Add(shown, name, anniversary, date.isText, "Wedding Anniversary", "anniversary", reading_.anniversaries,
                    date.line);
                continue;
            }
            const std::string what = isAnniversary ? "second anniversary"
                                     : label.empty() ? std::string("date without a label")
                                                     : "date labelled '" + OneLine(Unescaped(StrippedLabel(label))) + "'";
            // Decoding can put line breaks into a value or label ("=0A" is one), hence OneLine for
            // both in a message meant to be a single line.
            Say(shown + ": its " + what + " '" + OneLine(value) + "' (line " + std::to_string(date.line) +
                ") is not a birthday or wedding anniversary; not imported");
        }
    }

    // "_$!<Other>!$_" as "Other".
    static std::string StrippedLabel(const std::string& label) {
        // The two marks are four characters each, so the length given to substr cannot drop below
        // zero. "_$!<Other>!$_" has 13 characters, and the 5 from position 4 are "Other".
        if (label.starts_with("_$!<") && label.ends_with(">!$_") && label.size() >= 8)
            return label.substr(4, label.size() - 8);
        return label;
    }

    // Adds one Annual row, or reports why it cannot. event is the text stored in the row, what the
    // word used in the message, and count the total in reading_ that goes up only when a row was
    // really added.
    void Add(const std::string& shown, const std::string& name, const std::optional<std::string>& value, bool isText,
             const char* event, const char* what, int& count, std::size_t line = 0) {
        // A missing or blank date is no mistake: the contact is passed over without a line and
        // without counting as skipped.
        if (!value || platform::TrimView(*value).empty()) return;
        const std::optional<CardDate> date = isText ? std::nullopt : ParseDate(*value);
        if (!date) {
            Say(shown + ": its " + what + " '" + OneLine(*value) + "'" + (line ? " (line " + std::to_string(line) + ")" : "") +
                " is not a date; not imported");
            return;
        }
        // Only a flag is set here, as Add has no way to return an error; ReadStream asks for it
        // after each Take and refuses the whole file.
        if (reading_.events.size() >= MaxImportRows) {
            tooMany_ = true;
            return;
        }
        ImportedEvent imported;
        // The record is cleared before any field is set, so the fields not named below hold their
        // cleared values.
        ClearEvent(imported.record);
        SetField(imported.record.NAME, NameWidth, CutToWidth(OneLine(name), NameWidth));
        SetField(imported.record.EVENT, EventWidth, event);
        TrimEventTexts(imported.record);
        imported.record.TYPE = Annual;
        imported.record.MONTH = date->month;
        imported.record.DAY = date->day;
        // 0 when the card gave no year.
        imported.record.STARTYR = date->year;
        reading_.events.push_back(std::move(imported));
        ++count;
    }

public:
    bool tooMany() const { return tooMany_; }

private:
    AddressBookReading& reading_;
    // How many BEGIN:VCARD are open; 0 is outside any card, and only at 1 are properties kept.
    int depth_ = 0;
    // The line of the outermost BEGIN, which End names when its END never comes.
    std::size_t cardLine_ = 0;
    Card card_;
    std::size_t unsaid_ = 0;
    bool tooMany_ = false;
};

// A logical line of 2.1's quoted-printable value that ends in '=' goes on in the next line.
bool SoftBreak(const std::string& line) {
    // Only the part before the first ':' is searched for the encoding. Base64 data and web
    // addresses may end in '=' too, and joining those to the next line would swallow a property.
    return line.ends_with('=') && Upper(line.substr(0, line.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
}

// The longest logical line (a photo of a few MB is the largest thing a card holds).
constexpr std::size_t MaxCardLine = 16 * 1024 * 1024;

// Keeps one line of lookahead: line is the one in work, next the one after it, needed because a
// soft break shows only at the end of a line. more tells whether next holds a line, so the last
// line is still handled on the turn that finds nothing after it.
AddressBookReading ReadStream(std::istream& in) {
    AddressBookReading reading;
    BookReader book(reading);
    ContentLines lines(in, MaxCardLine, MaxCardLine);
    std::string line, next;
    std::size_t number = 0, nextNumber = 0;
    bool more = lines.Next(line, number);
    while (more && reading.error.empty()) {
        more = lines.Next(next, nextNumber);
        while (more && SoftBreak(line) && line.size() < MaxCardLine) {
            // The '=' is removed before the next line is attached: "NOTE;QUOTED-PRINTABLE:a=" and
            // "b" become "NOTE;QUOTED-PRINTABLE:ab". The joined line keeps its property name, so
            // the test works again for a further break, and number stays that of its first line.
            line.pop_back();
            line += next;
            more = lines.Next(next, nextNumber);
        }
        // Counted while reading, since text passed to ReadAddressBook has had no size check and a
        // file's size may not have been available.
        if (lines.bytes() > MaxImportBytes) {
            reading.error = std::string("it is larger than ") + MaxImportText;
        } else if (line.find('\0') != std::string::npos) {
            reading.error = "it is not a vCard file (it holds zero bytes)";
        } else {
            reading.error = book.Take(line, number);
            if (reading.error.empty() && book.tooMany())
                reading.error = "it would add more than " + std::to_string(MaxImportRows) + " events";
        }
        line.swap(next);
        number = nextNumber;
    }
    // These two checks come before End: a reading that stopped early usually leaves a card open,
    // and End would then call the file cut short and hide the real cause.
    if (reading.error.empty() && lines.tooLong())
        reading.error = "line " + std::to_string(lines.tooLongLine()) + " is longer than 16 MB";
    if (reading.error.empty() && in.bad()) reading.error = "cannot be read";
    if (reading.error.empty()) reading.error = book.End();
    if (!reading.error.empty()) {
        // A failed reading hands over nothing but its error, so rows from the cards before the
        // damage cannot be imported.
        reading.events.clear();
        reading.lines.clear();
        reading.birthdays = reading.anniversaries = reading.contacts = reading.skipped = 0;
    }
    return reading;
}

}  // namespace

AddressBookReading ReadAddressBook(std::string_view text) {
    // The stream owns a copy of the text, so text and files go through the same ReadStream.
    std::istringstream in{std::string(text)};
    return ReadStream(in);
}

AddressBookReading ReadAddressBookFile(const std::string& path) {
    AddressBookReading reading;
    std::error_code error;
    // The error_code forms report a failure instead of throwing. A path that does not exist gives
    // "no such file"; one that exists but is, say, a directory gives "it is not a file".
    if (!std::filesystem::is_regular_file(path, error)) {
        reading.error = error || !std::filesystem::exists(path, error) ? "no such file" : "it is not a file";
        return reading;
    }
    const auto size = std::filesystem::file_size(path, error);
    // Refuses a large file before reading any of it. If the size cannot be found the reading goes
    // on, and ReadStream applies the same limit.
    if (!error && size > MaxImportBytes) {
        reading.error = std::string("it is larger than ") + MaxImportText;
        return reading;
    }
    // Binary mode leaves CR and LF as they are in the file, so that line ends are judged the same
    // way on every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reading.error = std::string("cannot be read: ") + std::strerror(errno);
        return reading;
    }
    return ReadStream(file);
}

// Two sources meet here: outcome tells what the table did, reading what the file held. The figures
// can differ, as when two birthdays were read but "0 events added" because both were there
// already.
std::string AddressBookSummary(const AddressBookReading& reading, const ImportOutcome& outcome,
                               std::string_view listName) {
    // Only exactly 1 takes the singular: "1 event", but "0 events".
    const auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    return count(outcome.added, "event", "events") + " added to " + std::string(listName) + ", " +
           std::to_string(outcome.alreadyThere) + " already there; " + count(reading.birthdays, "birthday", "birthdays") +
           " and " + count(reading.anniversaries, "anniversary", "anniversaries") + " of " +
           count(reading.contacts, "contact", "contacts") + ", " + std::to_string(reading.skipped) + " skipped";
}

}  // namespace knot
