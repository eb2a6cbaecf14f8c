// The quotations table KNOTQ: the quotation of the day and its rotation from run to run.
#include "storage/Quotations.h"

#include "core/Settings.h"
#include "platform/CodePages.h"
#include "platform/Text.h"
#include "storage/EventsFiles.h"
#include "storage/Table.h"

#include <string_view>

namespace knot {
namespace {

// Each reader opens the table afresh and closes it on return; the place in the rotation lives only
// in the qtNum setting.
std::string QuotesTablePath() { return ProgramFilePath("KNOTQ"); }

}  // namespace

bool QuotesFileExists() { return TableExists("KNOTQ"); }

int QuoteCount() { return Table::Open(QuotesTablePath()).RowCount(); }

std::string ReadQuote(int n) {
    Table table = Table::Open(QuotesTablePath());
    const std::vector<FieldSpec> fields = table.Fields();
    TableRow row;
    bool deleted = false;
    if (fields.empty() || fields[0].type != 'C' || !table.ReadRow(n, row, &deleted) || deleted || row.empty())
        return {};
    std::string_view column = row[0].text;
    column = column.substr(0, column.find('\0'));
    return platform::TrimmedText(platform::CutToWidth(platform::AsUtf8(column, table.CodePage()), QuoteTextLimit));
}

int QuoteNumber() { return settings::qtNum.Number(); }

bool AdvanceQuote(int quoteNumber) {
    // Widened first, so the largest int plus one cannot overflow.
    long long next = static_cast<long long>(quoteNumber) + 1;
    // With 10 rows, 9 gives 10 and 10 gives 1; an unreadable table counts 0 rows, so it also gives
    // 1.
    if (next > QuoteCount() || next < 1) next = 1;
    return settings::qtNum.Write(next);
}

}  // namespace knot
