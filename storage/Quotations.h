// The quotations table KNOTQ: the quotation of the day and its rotation from run to run.
#pragma once

#include <cstddef>
#include <string>

namespace knot {

// Longest quotation text kept (the first column is at most 100 characters wide).
inline constexpr std::size_t QuoteTextLimit = 100;

// Whether ProgramDirectory + "KNOTQ.DBF" exists.
bool QuotesFileExists();
// Number of rows of KNOTQ; 0 when it cannot be opened. Takes no lock.
int QuoteCount();
// The first column of row n, without leading blanks and trailing blanks, carriage returns and
// line feeds, at most QuoteTextLimit characters; empty when the table or the row cannot be read.
std::string ReadQuote(int n);
// The row shown in this run: qtNum of KNOT.INI (default "1"), read now.
int QuoteNumber();
// Writes qtNum = quoteNumber + 1, or 1 when that exceeds QuoteCount(). Run once, at exit.
// Returns false when KNOT.INI could not be written.
bool AdvanceQuote(int quoteNumber);

}  // namespace knot
