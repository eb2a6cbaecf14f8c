// Tests of copying distribution files: SZDD expansion against mscompress, damaged input, plain copies.
#include "setup/FileCopy.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace {

using setup::CopyExpanded;
using setup::CopyResult;
using testsupport::ReadFile;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::WriteFile;

// The output of Debian's mscompress for the bytes.
std::string Mscompress(const TempDir& dir, const std::string& name, const std::string& bytes) {
    // The tool is run inside the directory on the bare name and puts its result beside the input
    // with an underscore added: in.dat gives in.dat_.
    WriteFile(dir.file(name), bytes);
    std::remove(dir.file(name + "_").c_str());  // mscompress writes no file over an old one
    auto r = testsupport::RunCommand("cd " + ShellQuote(dir.path()) + " && mscompress " + ShellQuote(name));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadFile(dir.file(name + "_"));
}

// Expands with msexpand, as a second opinion on setup's own expansion. The data goes through
// standard input and output, and peer.in stays in the directory afterwards.
std::string Msexpand(const TempDir& dir, const std::string& compressed) {
    WriteFile(dir.file("peer.in"), compressed);
    auto r = testsupport::RunCommand("msexpand < " + ShellQuote(dir.file("peer.in")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Test data with both repeated words, which compress, and random bytes, which hardly do. The seed
// is fixed, so each call gives the same bytes and a shorter result is the beginning of a longer
// one; the damaged-file test relies on that.
std::string Mixed(std::size_t size) {
    std::mt19937 random(7);
    std::string out;
    const std::string words[] = {"birthday ", "Anniversary ", "pay the rent ", "\r\n", "dentist at 10 ", "\x01\xFF"};
    while (out.size() < size) {
        if (random() % 3 == 0) out += static_cast<char>(random() % 256);
        else out += words[random() % 6];
    }
    // The last word can overshoot the size, so the surplus is cut off.
    out.resize(size);
    return out;
}

TEST(SetupFileCopy, ExpandsWhatMscompressWrites) {
    TempDir dir;
    struct Row {
        const char* name;
        std::string bytes;
    };
    // The long run of one letter needs matches that overlap their own output. The last row is
    // 18000 bytes, more than four times the format's 4096-byte window, and its second half repeats
    // bytes that have already left the window.
    const Row rows[] = {
        {"small", "Knot! Keepmind! reminds you of birthdays and anniversaries.\r\n"},
        {"one megabyte", Mixed(1 << 20)},
        {"repetitive", std::string(300000, 'A') + std::string(5000, ' ') + "end"},
        {"window wraps many times", Mixed(9000) + Mixed(9000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string compressed = Mscompress(dir, "in.dat", row.bytes);
        ASSERT_TRUE(setup::HasSzddSignature(compressed));
        std::string expanded;
        ASSERT_EQ(setup::ExpandSzdd(compressed, expanded), setup::ExpandResult::Ok);
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of a megabyte
        // of bytes.
        EXPECT_TRUE(expanded == row.bytes) << "expanded " << expanded.size() << " bytes of " << row.bytes.size();
        EXPECT_TRUE(expanded == Msexpand(dir, compressed));
        // Through the file copy too.
        WriteFile(dir.file("in.dat_"), compressed);
        // The copy is not told that its source is compressed. The damaged files below, named
        // without an underscore, show that the contents decide.
        ASSERT_EQ(CopyExpanded(dir.file("in.dat_"), dir.file("out.dat")), CopyResult::Copied);
        EXPECT_TRUE(ReadFile(dir.file("out.dat")) == row.bytes);
    }
}

TEST(SetupFileCopy, AnEmptyFileExpandsToNothing) {
    // mscompress writes one flag byte and a stray item for an empty file; the header's length 0
    // is what counts (msexpand writes one byte too many here).
    TempDir dir;
    const std::string compressed = Mscompress(dir, "empty", "");
    // Starts with old text, so the test also shows that the expansion replaces the string and does
    // not append to it.
    std::string expanded = "x";
    EXPECT_EQ(setup::ExpandSzdd(compressed, expanded), setup::ExpandResult::Ok);
    EXPECT_EQ(expanded, "");
}

// Whatever is wrong with the compressed data, the copy reports Damaged and the old destination
// stays as it was.
TEST(SetupFileCopy, DamagedCompressedFilesFailAndLeaveTheDestination) {
    TempDir dir;
    const std::string good = Mscompress(dir, "in.dat", Mixed(20000));
    // Rewrites the expanded length in the header, bytes 10 to 13 with the lowest first: 1234 is
    // 0x04D2 and becomes D2 04 00 00.
    auto withLength = [&](std::uint32_t length) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[10 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return s;
    };
    struct Row {
        const char* name;
        std::string bytes;
        setup::ExpandResult expected;
    };
    // The header is 14 bytes long, with the mode at byte 8. Twelve bytes cut it inside the length
    // (BadHeader), while exactly 14 are a valid header with no data behind it (Truncated).
    const Row rows[] = {
        {"header cut short", good.substr(0, 12), setup::ExpandResult::BadHeader},
        {"unknown mode", good.substr(0, 8) + "B" + good.substr(9), setup::ExpandResult::BadHeader},
        {"data cut in half", good.substr(0, good.size() / 2), setup::ExpandResult::Truncated},
        {"data cut inside a pair", good.substr(0, good.size() - 1), setup::ExpandResult::Truncated},
        {"header only", good.substr(0, 14), setup::ExpandResult::Truncated},
        {"length beyond the data", withLength(0xFFFFFFF0u), setup::ExpandResult::Truncated},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string expanded;
        EXPECT_EQ(setup::ExpandSzdd(row.bytes, expanded), row.expected);
        // Also holds for the row that claims nearly 4 GiB: the output grows with the data really
        // present, not with the length in the header.
        EXPECT_LE(expanded.size(), 20000u);
        WriteFile(dir.file("damaged"), row.bytes);
        WriteFile(dir.file("dest"), "the old file");
        EXPECT_EQ(CopyExpanded(dir.file("damaged"), dir.file("dest")), CopyResult::Damaged);
        EXPECT_EQ(ReadFile(dir.file("dest")), "the old file");
    }
    // A shorter length stops the expansion exactly there.
    std::string expanded;
    // The opposite of a length that is too large: data left over after the stated length is no
    // error.
    EXPECT_EQ(setup::ExpandSzdd(withLength(1234), expanded), setup::ExpandResult::Ok);
    EXPECT_EQ(expanded, Mixed(20000).substr(0, 1234));
    // Nothing of a failed copy is left beside the destination.
    auto r = testsupport::RunCommand("ls -A " + ShellQuote(dir.path()));
    // The -A option lists hidden names too, so a temporary file starting with a dot would be seen.
    // The two in.dat files come from making the compressed input.
    EXPECT_EQ(r.out, "damaged\ndest\nin.dat\nin.dat_\n");
}

TEST(SetupFileCopy, PlainFilesAreCopiedByteForByteWithTheirPermissions) {
    TempDir dir;
    std::string bytes = Mixed(70000);
    // A zero byte near the start catches a copy that treats the contents as a C string and stops
    // there.
    bytes[3] = '\0';
    WriteFile(dir.file("KNOT.EXE"), bytes);
    ::chmod(dir.file("KNOT.EXE").c_str(), 0755);
    // The destination already exists, so its old contents and permissions both have to give way.
    WriteFile(dir.file("copy"), "older and longer than nothing");
    ASSERT_EQ(CopyExpanded(dir.file("KNOT.EXE"), dir.file("copy")), CopyResult::Copied);
    EXPECT_TRUE(ReadFile(dir.file("copy")) == bytes);
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("copy").c_str(), &st), 0);
    // The mask removes the file type bits from the mode. Without the execute bits the copied
    // program could not be started.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // A missing source is noticed before a destination is made.
    EXPECT_EQ(CopyExpanded(dir.file("missing"), dir.file("copy2")), CopyResult::SourceMissing);
    EXPECT_FALSE(testsupport::Exists(dir.file("copy2")));
    // The copy does not create directories; the caller has to make them first.
    EXPECT_EQ(CopyExpanded(dir.file("KNOT.EXE"), dir.file("no/such/dir/copy")), CopyResult::WriteFailed);
}

}  // namespace
