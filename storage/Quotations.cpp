// The quotations table KNOTQ: the quotation of the day and its rotation from run to run.
#include "storage/Quotations.h"

#include "core/Settings.h"
#include "platform/Text.h"
#include "storage/EventsFiles.h"
#include "storage/TableStore.h"

#include <string_view>

namespace knot {
namespace {

std::string QuotesTablePath() { return ProgramFilePath("KNOTQ"); }

}  // namespace

bool QuotesFileExists() { return TableExists("KNOTQ"); }

int QuoteCount() {
    const TableHandle table = TableStore::OpenTable(QuotesTablePath());
    if (table == NoTable) return 0;
    const int count = TableStore::RowCount(table);
    TableStore::CloseTable(table);
    return count < 0 ? 0 : count;
}

std::string ReadQuote(int n) {
    const TableHandle table = TableStore::OpenTable(QuotesTablePath());
    if (table == NoTable) return {};
    std::string text;
    const std::vector<FieldSpec> fields = TableStore::Fields(table);
    TableRow row;
    if (!fields.empty() && fields[0].type == 'C' && TableStore::ReadRow(table, n, row) == 0 && !row.empty()) {
        std::string_view column = row[0].text;
        column = column.substr(0, column.find('\0'));
        text = platform::Trimmed(platform::CutToWidth(platform::AsUtf8(column), QuoteTextLimit), " ", " \r\n");
    }
    TableStore::CloseTable(table);
    return text;
}

int QuoteNumber() { return settings::qtNum.Number(); }

bool AdvanceQuote(int quoteNumber) {
    long long next = static_cast<long long>(quoteNumber) + 1;
    if (next > QuoteCount() || next < 1) next = 1;
    return settings::qtNum.Write(next);
}

}  // namespace knot
