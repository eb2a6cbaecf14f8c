// Files shaped as other programs write them, one a case in tests/exchange/imports/, each read
// and compared with the .expected file beside it: the rows, the lines said, the counts.
#include "exchange/CalendarImport.h"
#include "exchange/VCardImport.h"

#include "ExchangeTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using exchangetest::Describe;

// Binary mode keeps carriage returns and other bytes as they are stored, so the comparison is
// exact; Outcome ends its lines with a bare "\n". A file that can't be opened gives an empty
// string, not an error.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The extension picks the reader, and whatever is not ".ics" goes to the address book reader. A
// reading with an error gives that one line alone, without rows or counts. Otherwise the order is
// rows, said lines, then the count line, and the .expected files depend on it.
std::string Outcome(const std::filesystem::path& path) {
    std::string out;
    if (path.extension() == ".ics") {
        const knot::CalendarReading reading = knot::ReadCalendarFile(path.string());
        if (!reading.error.empty()) return "error: " + reading.error + "\n";
        for (const auto& event : reading.events) out += Describe(event.record, event.notes) + "\n";
        for (const std::string& line : reading.lines) out += "said: " + line + "\n";
        out += std::to_string(reading.exact) + " exact, " + std::to_string(reading.changed) + " changed, " +
               std::to_string(reading.skipped) + " skipped\n";
    } else {
        const knot::AddressBookReading reading = knot::ReadAddressBookFile(path.string());
        if (!reading.error.empty()) return "error: " + reading.error + "\n";
        for (const auto& event : reading.events) out += Describe(event.record, event.notes) + "\n";
        for (const std::string& line : reading.lines) out += "said: " + line + "\n";
        out += std::to_string(reading.birthdays) + " birthdays, " + std::to_string(reading.anniversaries) +
               " anniversaries, " + std::to_string(reading.contacts) + " contacts, " + std::to_string(reading.skipped) +
               " skipped\n";
    }
    return out;
}

class ImportFilesTest : public exchangetest::ExchangeTest {};

TEST_F(ImportFilesTest, EachFileReadsAsItsExpectedFileSays) {
    const std::filesystem::path dir = std::filesystem::path(KNOT_SOURCE_DIR) / "tests/exchange/imports";
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // extension() returns only the last suffix, so "a.ics.expected" yields ".expected" and is
        // not taken for an input.
        if (entry.path().extension() == ".ics" || entry.path().extension() == ".vcf") inputs.push_back(entry.path());
    }
    // directory_iterator gives no fixed order; sorting makes failures appear in the same order on
    // each run.
    std::sort(inputs.begin(), inputs.end());
    // Without this, an empty folder would pass with nothing compared.
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::filesystem::path expected = input;
        // Appending keeps the input's own suffix, so "a.ics" and "a.vcf" have separate expected
        // files, "a.ics.expected" and "a.vcf.expected".
        expected += ".expected";
        // The message prints the actual outcome, from which a new .expected file can be written
        // once checked. ASSERT ends the test here, so later inputs are not read.
        ASSERT_TRUE(std::filesystem::exists(expected)) << Outcome(input);
        EXPECT_EQ(Outcome(input), FileText(expected));
    }
}

}  // namespace
