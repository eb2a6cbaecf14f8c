// The content lines of a calendar or an address book read from a stream, one at a time.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace knot {

// Import files larger than this are refused whole, calendars and address books alike; the
// readers hold one event or card at a time besides the rows they will add, so that an import
// of any file within it, the table's append included, stays under 256 MiB of memory
// (bench/import_memory measures it).
inline constexpr std::size_t MaxImportBytes = std::size_t{256} << 20;
inline constexpr const char* MaxImportText = "256 MB";
// A file that would add more rows than this is refused whole, as no list that large is a
// person's; the rows kept while reading stay within it.
inline constexpr std::size_t MaxImportRows = 50000;
// Nor may the notes of those rows pass this many bytes together (a calendar's long description
// goes into each row its event makes).
inline constexpr std::size_t MaxImportNotesBytes = std::size_t{32} << 20;
// At most this many lines are kept to say what was stored otherwise or skipped; the counts
// go on, and a last line says how many more there were.
inline constexpr std::size_t MaxReportedLines = 1000;

// Unfolded lines of a stream. A line ends at LF, CR LF, a lone CR, or CR CR LF (as a file that
// went through two line-end conversions has it): any run of CRs with or without an LF after it
// is one line end. A line that begins with a blank or a tab continues the line before it, the
// blank dropped, wherever the fold falls (inside a name, a parameter or a UTF-8 character). A
// byte order mark at the start is passed over. Physical lines longer than maxLine bytes and
// logical lines longer than maxLogical make Next stop with tooLong set.
class ContentLines {
public:
    ContentLines(std::istream& in, std::size_t maxLine, std::size_t maxLogical)
        : in_(*in.rdbuf()), maxLine_(maxLine), maxLogical_(maxLogical) {}

    // The next logical line and the number of its first physical line; false at the end of the
    // stream or when a line is too long (tooLong()).
    bool Next(std::string& line, std::size_t& number) {
        if (!primed_) {
            primed_ = true;
            havePending_ = ReadPhysical(pending_);
            if (havePending_ && pending_.starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
        }
        if (!havePending_ || tooLong_) return false;
        line.swap(pending_);
        for (;;) {
            havePending_ = ReadPhysical(pending_);
            if (tooLong_) return false;
            if (!havePending_) break;
            if (pending_.empty() || (pending_[0] != ' ' && pending_[0] != '\t')) break;
            line.append(pending_, 1);
            if (line.size() > maxLogical_) {
                tooLong_ = true;
                tooLongLine_ = lineStart_;
                tooLongLimit_ = maxLogical_;
                return false;
            }
        }
        // pending_ is the next line's start; its number is physical_
        number = lineStart_;
        lineStart_ = physical_;
        return true;
    }
    bool tooLong() const { return tooLong_; }
    // The physical line that was too long (or where the too long logical line began).
    std::size_t tooLongLine() const { return tooLongLine_; }
    // The limit it passed: maxLine, or maxLogical for a line of many folded ones.
    std::size_t tooLongLimit() const { return tooLongLimit_; }
    // Bytes read so far.
    std::size_t bytes() const { return bytes_; }

private:
    // One physical line without its line end; false at the end of the stream.
    bool ReadPhysical(std::string& line) {
        line.clear();
        using traits = std::char_traits<char>;
        int c = in_.sbumpc();
        if (c == traits::eof()) return false;
        ++physical_;
        for (; c != traits::eof(); c = in_.sbumpc()) {
            ++bytes_;
            if (c == '\n') break;
            if (c == '\r') {
                while (in_.sgetc() == '\r') {
                    in_.sbumpc();
                    ++bytes_;
                }
                if (in_.sgetc() == '\n') {
                    in_.sbumpc();
                    ++bytes_;
                }
                break;
            }
            if (line.size() >= maxLine_) {
                tooLong_ = true;
                tooLongLine_ = physical_;
                tooLongLimit_ = maxLine_;
                return true;
            }
            line.push_back(static_cast<char>(c));
        }
        return true;
    }

    std::streambuf& in_;
    std::size_t maxLine_, maxLogical_;
    bool primed_ = false, havePending_ = false, tooLong_ = false;
    std::string pending_;
    std::size_t physical_ = 0, lineStart_ = 1, tooLongLine_ = 0, tooLongLimit_ = 0, bytes_ = 0;
};

}  // namespace knot
