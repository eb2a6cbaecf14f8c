// Tests of KNOT.INI: case-blind reads with defaults, numbers, and writes that keep every other line.
#include "platform/Profile.h"
#include "platform/ProcessState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ReadFile;
using testsupport::ScopedConfigHome;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

namespace {

using namespace std::string_literals;

// Lists only the entries directly inside the directory, by bare file name. The sort is needed
// because a directory iterator gives no fixed order, and the callers compare the result as one
// exact text.
std::vector<std::string> DirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Joins with commas and puts none before the first name, so {"a", "b"} gives "a,b" and an empty
// list gives "". Comparing the result with "KNOT.INI" therefore proves at once that the file is
// there and that nothing else is.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ",") + n;
    return text;
}

TEST(ProfilePath, FollowsTheEnvironmentAtEveryCall) {
    testsupport::TempDir home;
    // The "user" directory is never created here: ProfilePath has to build its answer from the
    // text of the variables alone, whether or not the directories exist.
    ScopedEnv homeEnv("HOME", home.path() + "user");
    {
        ScopedEnv config("XDG_CONFIG_HOME", std::string("/tmp/cfg-a"));
        EXPECT_EQ(platform::ProfilePath(), "/tmp/cfg-a/knot/KNOT.INI");
    }
    {
        // A variable that is set but empty counts as not set. Taken literally it would give
        // "/knot/KNOT.INI" at the root of the file system, so the path must fall back to .config
        // under HOME.
        ScopedEnv config("XDG_CONFIG_HOME", std::string(""));
        EXPECT_EQ(platform::ProfilePath(), home.path() + "user/.config/knot/KNOT.INI");
    }
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::ProfilePath(), home.path() + "user/.config/knot/KNOT.INI");
}

// A damaged file: a key before any section, garbage lines, CR LF and LF mixed, a NUL byte,
// a very long value, two sections of the same name and no newline at the end.
const std::string kMessyIni =
    "Orphan=before any section\n"
    "; a comment=with an equals sign\n"
    "[KNOT]\r\n"
    "DaysAhead=21\r\n"
    "garbage line without equals\n"
    "  SoundOn  =   1   \n"
    "Empty=\n"
    "Datesep=a=b\n"
    "Nul=ab\0cd\n"
    "Long="s + std::string(5000, 'x') + "\n"
    "[ToolTips]\n"
    "FlyBy=7\n"
    "[knot]\n"
    "DaysAhead=99\n"
    "Second=only here\n"
    "[Broken\n"
    "Inside=broken header";

TEST(ReadProfileText, FindsKeysWhateverTheirCaseAndGivesDefaultsOtherwise) {
    ScopedConfigHome config;
    // The s suffix on the joined literal passes its full length to the string, so the NUL byte and
    // all the lines after it reach the file. Without the suffix the text would end at "Nul=ab".
    WriteFile(config.iniPath(), kMessyIni);
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        const char* def;
        // A limit on the result, whether it comes from the file or from the default: "abcdef" with
        // 3 gives "abc", and the 5000 character value with 48 gives its first 48 characters.
        std::size_t maxLength;
        std::string expected;
    };
    // All rows read the same file. The two KNOT sections show that a search does not stop at the
    // end of the first one: DaysAhead is found there as 21 and hides the later 99, while Second is
    // found only by going on into [knot].
    const Row rows[] = {
        {"exact names, CR LF line", "KNOT", "DaysAhead", "0", 255, "21"},
        {"section and key in other case", "knot", "DAYSAHEAD", "0", 255, "21"},
        {"blanks around key and value trimmed", "KNOT", "soundon", "0", 255, "1"},
        {"present but empty value", "KNOT", "Empty", "dflt", 255, ""},
        {"value keeps later equals signs", "KNOT", "Datesep", "-", 255, "a=b"},
        {"value ends at a NUL byte", "KNOT", "Nul", "", 255, "ab"},
        {"long value cut to maxLength", "KNOT", "Long", "", 48, std::string(48, 'x')},
        {"long value whole", "KNOT", "Long", "", 10000, std::string(5000, 'x')},
        {"default cut to maxLength too", "KNOT", "Missing", "abcdef", 3, "abc"},
        {"missing key gives default", "KNOT", "Missing", "dflt", 255, "dflt"},
        {"key of another section not seen", "KNOT", "FlyBy", "dflt", 255, "dflt"},
        {"other section", "tooltips", "flyby", "0", 255, "7"},
        {"missing section gives default", "Nowhere", "DaysAhead", "dflt", 255, "dflt"},
        {"key before any section not seen", "KNOT", "Orphan", "dflt", 255, "dflt"},
        {"comment is not a key", "KNOT", "; a comment", "dflt", 255, "dflt"},
        {"garbage line is not a key", "KNOT", "garbage line without equals", "dflt", 255, "dflt"},
        {"first of repeated sections wins", "KNOT", "DaysAhead", "0", 255, "21"},
        {"repeated section still searched", "KNOT", "Second", "dflt", 255, "only here"},
        {"header without bracket, last line without newline", "Broken", "Inside", "", 255, "broken header"},
        {"empty key gives default", "KNOT", "", "dflt", 255, "dflt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::ReadProfileText(row.section, row.key, row.def, row.maxLength), row.expected);
    }
}

// Each step changes the file or the environment between two otherwise equal reads, so an answer
// remembered from an earlier step shows up as a wrong number.
TEST(ReadProfileText, MissingOrUnreadableFileGivesDefaultAndNothingIsCached) {
    ScopedConfigHome config;
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "21");
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=30\n");
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "30");
    // The new text has the same length as the old one and follows directly after a read, so a
    // comparison of file sizes alone would miss the change.
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=40\n");
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "40");

    ScopedConfigHome other;  // another XDG_CONFIG_HOME is seen at once
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "21");
    // The last part of the path is created as a directory too, so something exists under the name
    // but cannot be read as a file. Reading must treat that like a missing file, while writing
    // must report the failure.
    std::filesystem::create_directories(other.iniPath());  // KNOT.INI is a directory
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "21");
    EXPECT_FALSE(platform::WriteProfileText("KNOT", "DaysAhead", "5"));
}

TEST(LeadingNumber, ReadsTheDecimalIntegerAtTheStart) {
    struct Row {
        const char* name;
        std::string text;
        int expected;
    };
    // The text 18446744073709551617 is 2^64 + 1, which would wrap round to 1 in a 64-bit sum, so
    // the clamp has to take effect while the digits are being read and not after the last one. In
    // "0x10" reading stops at the x and leaves the 0 before it, and a blank after a sign ends the
    // number before it has begun.
    const Row rows[] = {
        {"empty", "", 0},
        {"not a number", "abc", 0},
        {"plain", "21", 21},
        {"leading blanks and trailing text", " \t 365 days", 365},
        {"minus", "-7x", -7},
        {"plus", "+5", 5},
        {"sign then blank", "- 5", 0},
        {"decimal point stops", "12.7", 12},
        {"hex is not read", "0x10", 0},
        {"leading zeros", "007", 7},
        {"largest int", "2147483647", INT_MAX},
        {"overflow clamps high", "2147483648", INT_MAX},
        {"huge overflow clamps high", "99999999999999999999999", INT_MAX},
        {"overflow past 2^64 still clamps", "18446744073709551617", INT_MAX},
        {"smallest int", "-2147483648", INT_MIN},
        {"overflow clamps low", "-99999999999", INT_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::LeadingNumber(row.text), row.expected);
    }
}

TEST(ReadProfileNumber, ReadsStoredTextOrDefaultText) {
    ScopedConfigHome config;
    WriteFile(config.iniPath(), "[KNOT]\nPurgeDays=14 days\nPicSz=big\n");
    EXPECT_EQ(platform::ReadProfileNumber("KNOT", "PurgeDays", "7"), 14);
    // The default replaces a missing key, not a text that is no number. PicSz is present as "big",
    // so the result is 0 and the default "1" is not used.
    EXPECT_EQ(platform::ReadProfileNumber("KNOT", "PicSz", "1"), 0);
    EXPECT_EQ(platform::ReadProfileNumber("KNOT", "DaysAhead", "21"), 21);
    // With neither a stored text nor a default there is only the empty text left to convert, which
    // gives 0.
    EXPECT_EQ(platform::ReadProfileNumber("KNOT", "DaysAhead", ""), 0);
}

TEST(WriteProfileText, KeepsEveryOtherLineByteForByte) {
    struct Row {
        const char* name;
        // An absent file and an empty file are separate starting points, each with its own row:
        // nullopt leaves the file unmade, while "" makes one with no bytes. Both must end up as a
        // section header followed by the key.
        std::optional<std::string> before;  // nullopt: no file yet
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const std::string messy =
        "; settings\n"
        "Orphan=1\n"
        "[KNOT]\n"
        "DaysAhead = 21\n"
        "junk without equals\n"
        "\n"
        "SoundOn=1\n"
        "\n"
        "\n"
        "[ToolTips]\n"
        "FlyBy=1\n";
    // Each row gives the whole file afterwards, so a change to any other byte fails it. The
    // explicit lengths keep the NUL byte in the strings: "[X]\n" is 4 bytes, "n=a\0b\n" is 6 and
    // "[KNOT]\n" is 7, which makes 17, and the added "k=v\n" makes 21. A replaced value leaves the
    // line end as it was, even when there is none, but a line added after an unfinished last line
    // first needs that line closed.
    const Row rows[] = {
        {"no file: directory, file and section made", std::nullopt, "KNOT", "DaysAhead", "30",
         "[KNOT]\nDaysAhead=30\n"},
        {"existing key replaced in place, spacing kept", messy, "KNOT", "DaysAhead", "30",
         "; settings\nOrphan=1\n[KNOT]\nDaysAhead = 30\njunk without equals\n\nSoundOn=1\n\n\n[ToolTips]\nFlyBy=1\n"},
        {"key matched whatever its case, its spelling kept", messy, "knot", "SOUNDON", "0",
         "; settings\nOrphan=1\n[KNOT]\nDaysAhead = 21\njunk without equals\n\nSoundOn=0\n\n\n[ToolTips]\nFlyBy=1\n"},
        {"new key at end of section, before trailing blank lines", messy, "KNOT", "PicSz", "2",
         "; settings\nOrphan=1\n[KNOT]\nDaysAhead = 21\njunk without equals\n\nSoundOn=1\nPicSz=2\n\n\n[ToolTips]\nFlyBy=1\n"},
        {"new key in last section", messy, "ToolTips", "Wait", "500",
         "; settings\nOrphan=1\n[KNOT]\nDaysAhead = 21\njunk without equals\n\nSoundOn=1\n\n\n[ToolTips]\nFlyBy=1\nWait=500\n"},
        {"new section at end", messy, "REMOVE", "RemoveFrom", "/home/u/KNOT4W",
         messy + "[REMOVE]\nRemoveFrom=/home/u/KNOT4W\n"},
        {"orphan key before sections untouched", messy, "KNOT", "Orphan", "2",
         "; settings\nOrphan=1\n[KNOT]\nDaysAhead = 21\njunk without equals\n\nSoundOn=1\nOrphan=2\n\n\n[ToolTips]\nFlyBy=1\n"},
        {"first of repeated keys replaced", "[KNOT]\nqtNum=1\nqtNum=2\n", "KNOT", "qtNum", "3",
         "[KNOT]\nqtNum=3\nqtNum=2\n"},
        {"no final newline, new key after last line", "[KNOT]\nDaysAhead=21", "KNOT", "SoundOn", "1",
         "[KNOT]\nDaysAhead=21\nSoundOn=1\n"},
        {"no final newline, value replaced", "[KNOT]\nDaysAhead=21", "KNOT", "DaysAhead", "5",
         "[KNOT]\nDaysAhead=5"},
        {"no final newline, new section", "[A]\nx=1", "KNOT", "k", "v", "[A]\nx=1\n[KNOT]\nk=v\n"},
        {"CR LF file gets CR LF lines", "[KNOT]\r\nDaysAhead=21\r\n\r\n[B]\r\n", "KNOT", "SoundOn", "0",
         "[KNOT]\r\nDaysAhead=21\r\nSoundOn=0\r\n\r\n[B]\r\n"},
        {"CR LF value replaced, line end kept", "[KNOT]\r\nDaysAhead=21\r\n", "KNOT", "DaysAhead", "9",
         "[KNOT]\r\nDaysAhead=9\r\n"},
        {"empty file", "", "KNOT", "k", "v", "[KNOT]\nk=v\n"},
        {"NUL bytes elsewhere kept", std::string("[X]\nn=a\0b\n[KNOT]\n", 17), "KNOT", "k", "v",
         std::string("[X]\nn=a\0b\n[KNOT]\nk=v\n", 21)},
        {"empty value written", "[KNOT]\nClrNm=1\n", "KNOT", "ClrNm", "", "[KNOT]\nClrNm=\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new configuration directory for each row keeps one row's file from becoming the next
        // one's starting point. The first row depends on this, since neither the file nor its
        // directory may exist.
        ScopedConfigHome config;
        if (row.before) WriteFile(config.iniPath(), *row.before);
        ASSERT_TRUE(platform::WriteProfileText(row.section, row.key, row.value));
        EXPECT_EQ(ReadFile(config.iniPath()), row.after);
        // The odd default tells an empty stored value from a key that was not found: after writing
        // "" the read must give "" and not "<default>". It also shows that a key added to a
        // section is found by the reader, even where an orphan of the same name stands earlier in
        // the file.
        EXPECT_EQ(platform::ReadProfileText(row.section, row.key, "<default>"), row.value);
        EXPECT_EQ(Joined(DirectoryNames(config.path() + "knot")), "KNOT.INI");  // no temporary left
    }
}

TEST(WriteProfileText, RefusesTextsThatWouldAddLinesAndLeavesTheFileAlone) {
    ScopedConfigHome config;
    const std::string before = "[KNOT]\nDaysAhead=21\n";
    // Written once for all rows. Every row must leave these bytes as they are, so each one starts
    // from the same file without writing it again.
    WriteFile(config.iniPath(), before);
    struct Row {
        const char* name;
        const char* section;
        std::string key;
        std::string value;
    };
    // Each text would be read back as something other than what was asked for. The key "a=b" with
    // value "1" would make the line "a=b=1", which reads as key "a" with value "b=1", and the
    // value "1\n[Evil]" would open a new section. The NUL row needs its explicit length of 3, or
    // the string would end after the "1".
    const Row rows[] = {
        {"newline in value", "KNOT", "DaysAhead", "1\n[Evil]"},
        {"carriage return in value", "KNOT", "DaysAhead", "1\r"},
        {"NUL in value", "KNOT", "DaysAhead", std::string("1\0x", 3)},
        {"equals in key", "KNOT", "a=b", "1"},
        {"empty key", "KNOT", "", "1"},
        {"key looks like a section", "KNOT", "[X]", "1"},
        {"newline in section", "KN\nOT", "DaysAhead", "1"},
        {"bracket in section", "KN]OT", "DaysAhead", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(platform::WriteProfileText(row.section, row.key, row.value));
        // The return value alone is not enough: a write that fails halfway could still have
        // changed the file, so the bytes are compared as well.
        EXPECT_EQ(ReadFile(config.iniPath()), before);
    }
}

TEST(WriteProfileText, ReplacesTheFileAtomicallyKeepingModeAndLink) {
    ScopedConfigHome config;
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=21\n");
    // A mode chosen on purpose, so that a replacement file made with some default mode would be
    // noticed.
    ASSERT_EQ(::chmod(config.iniPath().c_str(), 0640), 0);
    struct stat before{};
    ASSERT_EQ(::stat(config.iniPath().c_str(), &before), 0);

    ASSERT_TRUE(platform::WriteProfileText("KNOT", "DaysAhead", "30"));
    struct stat after{};
    ASSERT_EQ(::stat(config.iniPath().c_str(), &after), 0);
    // The old file still exists while its replacement is being written, so the two must have
    // different inode numbers. An equal number would mean that the old file was opened and
    // overwritten, and a crash in the middle could then leave half a file.
    EXPECT_NE(after.st_ino, before.st_ino) << "the file must be replaced, not rewritten in place";
    // The mask drops the file type bits of st_mode and keeps the permission bits together with
    // set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Joined(DirectoryNames(config.path() + "knot")), "KNOT.INI");

    // A KNOT.INI that is a link to a file elsewhere stays a link; the file it names is updated.
    testsupport::TempDir elsewhere;
    WriteFile(elsewhere.file("real.ini"), "[KNOT]\nSoundOn=1\n");
    // The regular file has to go first, because a symbolic link cannot be created under a name
    // that is already taken.
    std::filesystem::remove(config.iniPath());
    std::filesystem::create_symlink(elsewhere.file("real.ini"), config.iniPath());
    ASSERT_TRUE(platform::WriteProfileText("KNOT", "SoundOn", "0"));
    // This looks at the link itself and does not follow it. Renaming a new file onto the link's
    // own name would turn it into a regular file and leave real.ini with its old value.
    EXPECT_TRUE(std::filesystem::is_symlink(config.iniPath()));
    EXPECT_EQ(ReadFile(elsewhere.file("real.ini")), "[KNOT]\nSoundOn=0\n");
    // The directory of the link's target is checked too, since a temporary file for this write
    // could have been made there.
    EXPECT_EQ(Joined(DirectoryNames(elsewhere.path())), "real.ini");
}

// Writes that permissions refuse; the problems found, as text (empty when all is well).
std::string RefusedByPermissions(const std::string& dir, const std::string& ini, const std::string& before) {
    std::string problems;
    // Collects failures as text instead of using EXPECT, because this function may run in a forked
    // child, where a failed expectation would be recorded only in the child's copy of the test
    // state and be lost.
    auto expect = [&problems](bool ok, const char* what) {
        if (!ok) problems += std::string(what) + "; ";
    };
    // Mode 0500 still allows the directory to be listed and KNOT.INI to be read, but no name in it
    // can be created, renamed or removed, so neither a temporary file nor a replacement is
    // possible.
    expect(::chmod(dir.c_str(), 0500) == 0, "cannot make the directory read-only");
    expect(!platform::WriteProfileText("KNOT", "DaysAhead", "30"), "a write into a read-only directory succeeded");
    ::chmod(dir.c_str(), 0700);
    expect(ReadFile(ini) == before, "the refused write changed the file");
    expect(Joined(DirectoryNames(dir)) == "KNOT.INI", "a temporary file was left behind");
    // A file that cannot be read is never replaced by one without its lines.
    expect(::chmod(ini.c_str(), 0200) == 0, "cannot make the file unreadable");
    // The directory is writable again here, so nothing in it would stop a replacement. The write
    // has to fail because the old lines cannot be read: going on as if the file were empty would
    // lose DaysAhead.
    expect(!platform::WriteProfileText("KNOT", "SoundOn", "1"), "a write over an unreadable file succeeded");
    ::chmod(ini.c_str(), 0600);
    // Compared only after the file's mode is back to 0600, since this process could not read the
    // file before that.
    expect(ReadFile(ini) == before, "the unreadable file was replaced");
    return problems;
}

// Runs RefusedByPermissions as the unprivileged user nobody (permissions do not stop root):
// in a child process that gives up root, handing back what it found through a pipe.
std::string RefusedByPermissionsAsNobody(const std::string& top, const std::string& dir, const std::string& ini,
                                         const std::string& before) {
    constexpr uid_t Nobody = 65534;
    // Ownership is handed over while the process is still root. The iteration does not include the
    // top directory itself, so that gets its own call afterwards.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        if (::chown(entry.path().c_str(), Nobody, Nobody) != 0) return "cannot hand the files to nobody";
    if (::chown(top.c_str(), Nobody, Nobody) != 0) return "cannot hand the directory to nobody";
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    // The child leaves through _exit in every case, so it never runs the destructors of the test's
    // scoped objects or the rest of the test program, both of which belong to the parent.
    if (child == 0) {
        ::close(fds[0]);
        // The group must change before the user: once the user ID is no longer root's, the process
        // may not change its group any more.
        std::string problems = (::setgid(Nobody) == 0 && ::setuid(Nobody) == 0)
                                   ? RefusedByPermissions(dir, ini, before)
                                   : std::string("cannot become nobody");
        // Success is sent as a word and not as silence, so a child that dies before it can answer
        // is not taken for one that found no problems.
        if (problems.empty()) problems = "ok";
        (void)!::write(fds[1], problems.data(), problems.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[512];
    // One read may return only part of the answer, so the loop goes on until read gives 0 at the
    // end of the pipe. That end comes only when no write end is open, which is why the parent
    // closes its own copy before reading.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Anything but "ok" is a failure, and an empty answer gives "as nobody: " with nothing after
    // it, which still differs from the empty text the test expects.
    return answer == "ok" ? std::string() : "as nobody: " + answer;
}

TEST(WriteProfileText, FailureLeavesTheOldFileUnchanged) {
    ScopedConfigHome config;
    const std::string before = "[KNOT]\nDaysAhead=21\n";
    WriteFile(config.iniPath(), before);
    {
        // The directory cannot be made: a file stands where it should be.
        ScopedEnv blocked("XDG_CONFIG_HOME", config.path() + "knot/KNOT.INI/sub");
        // KNOT.INI is a regular file here, so no directory can be created below it. The failure
        // comes while the path is being prepared, before there is a file to read or write.
        EXPECT_FALSE(platform::WriteProfileText("KNOT", "DaysAhead", "30"));
        EXPECT_EQ(ReadFile(config.iniPath()), before);
    }
    const std::string dir = config.path() + "knot";
    // Root passes the permission checks that these cases depend on, so as root they run in the
    // child process. Any other user can run them directly.
    if (::geteuid() == 0) {
        EXPECT_EQ(RefusedByPermissionsAsNobody(config.path(), dir, config.iniPath(), before), "");
    } else {
        EXPECT_EQ(RefusedByPermissions(dir, config.iniPath(), before), "");
    }
}

// Several keys go in one replacement: a file that cannot be written whole keeps all of them as
// they were.
TEST(WriteProfileTexts, AllOrNoneUnderAFileSizeLimit) {
    ScopedConfigHome config;
    const std::string before = "[KNOT]\nDaysAhead=21\nDatesep=/\n";
    WriteFile(config.iniPath(), before);
    const std::string longHeading(200, 'x');
    {
        // The old file has 30 bytes, so the limit is 46. The two short values keep the length at
        // 30 and would fit, but "PrintHead=" with 200 characters and a newline adds 211 more.
        // Writing key by key would therefore succeed twice before failing, and the unchanged file
        // proves that this does not happen.
        testsupport::FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(platform::WriteProfileTexts(
            {{"KNOT", "DaysAhead", "30"}, {"KNOT", "Datesep", "-"}, {"KNOT", "PrintHead", longHeading}}));
    }
    EXPECT_EQ(ReadFile(config.iniPath()), before);
    // Outside the limit's scope the same two short changes go through, which shows that the
    // refusal came from the size and not from these keys.
    EXPECT_TRUE(platform::WriteProfileTexts({{"KNOT", "DaysAhead", "30"}, {"KNOT", "Datesep", "-"}}));
    EXPECT_EQ(ReadFile(config.iniPath()), "[KNOT]\nDaysAhead=30\nDatesep=-\n");
}

TEST(DeleteProfileFile, RemovesTheFileAndIsTrueWhenNoneRemains) {
    ScopedConfigHome config;
    // The result says whether the file is gone, not whether this call removed it, so having
    // nothing to delete counts as success.
    EXPECT_TRUE(platform::DeleteProfileFile());
    ASSERT_TRUE(platform::WriteProfileText("REMOVE", "RemoveFrom", "/x"));
    ASSERT_TRUE(testsupport::Exists(config.iniPath()));
    EXPECT_TRUE(platform::DeleteProfileFile());
    EXPECT_FALSE(testsupport::Exists(config.iniPath()));
    EXPECT_EQ(platform::ReadProfileText("REMOVE", "RemoveFrom", "none"), "none");
    std::filesystem::create_directories(config.iniPath());
    // An empty directory under the file's name must not be removed. A general remove call would
    // delete it, so the false result shows that the two are told apart.
    EXPECT_FALSE(platform::DeleteProfileFile());
}

}  // namespace

namespace {

TEST(WriteProfileText, TwoProcessesWritingAtOnceKeepEveryKey) {
    ScopedConfigHome config;
    constexpr int Each = 150;
    // The child never returns from this lambda: it writes its own keys, such as A0 to A149, and
    // reports through its exit status whether any write failed. Only the parent gets the process
    // ID back.
    auto writer = [](char prefix) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < Each; ++i)
                if (!platform::WriteProfileText("KNOT", std::string(1, prefix) + std::to_string(i), std::to_string(i)))
                    ++failed;
            ::_exit(failed == 0 ? 0 : 1);
        }
        return pid;
    };
    // Both children are started before either is waited for, so that their writes can overlap.
    // Waiting for the first one here would run them one after the other and test nothing.
    const pid_t a = writer('A'), b = writer('B');
    int statusA = 0, statusB = 0;
    ASSERT_EQ(::waitpid(a, &statusA, 0), a);
    ASSERT_EQ(::waitpid(b, &statusB, 0), b);
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << "every write reported success";
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);
    // The writers use different prefixes, so they never change the same key and all 300 must be
    // there at the end. If one read the file, the other then replaced it and the first wrote its
    // older copy back, the key written in between would be missing.
    int missing = 0;
    for (char prefix : {'A', 'B'})
        for (int i = 0; i < Each; ++i)
            if (platform::ReadProfileText("KNOT", std::string(1, prefix) + std::to_string(i), "") != std::to_string(i))
                ++missing;
    EXPECT_EQ(missing, 0) << "keys lost to a writer that started from an old file";
    EXPECT_EQ(Joined(DirectoryNames(config.path() + "knot")), "KNOT.INI") << "no lock or temporary file left";
}

TEST(ProfileFile, SpecialFilesInItsPlaceAreNeitherReadNorReplaced) {
    ScopedConfigHome config;
    testsupport::TempDir elsewhere;
    const std::string ini = config.iniPath();
    struct Row {
        const char* name;
        std::function<void()> make;
        std::string read;        // DaysAhead read (default "d")
        bool written;            // whether writing DaysAhead=5 succeeds
        std::function<std::string()> after;  // what is there afterwards
    };
    // Uses lstat so that a link is reported as "link" and not as whatever it points to. This is
    // how the test notices a write that put a regular file in the place of a link or a FIFO.
    auto kind = [ini] {
        struct stat st{};
        if (::lstat(ini.c_str(), &st) != 0) return std::string("none");
        if (S_ISLNK(st.st_mode)) return std::string("link");
        if (S_ISFIFO(st.st_mode)) return std::string("fifo");
        return std::string("file");
    };
    // The setting stands at the top and a comment line of 2^20 + 10 characters fills the rest,
    // 1048607 bytes in all. A reader that stopped at the limit and used what it had would return
    // 9, so the expected default shows that the file is refused as a whole.
    const std::string big = "[KNOT]\nDaysAhead=9\n;" + std::string((1 << 20) + 10, 'x') + "\n";
    const Row rows[] = {
        {"a FIFO: no waiting for a writer", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, "d", false, kind},
        {"a link to /dev/zero: no endless read",
         [&] { std::filesystem::create_symlink("/dev/zero", ini); }, "d", false, kind},
        {"a directory", [&] { std::filesystem::create_directory(ini); }, "d", false,
         [&] { return std::filesystem::is_directory(ini) ? std::string("directory") : std::string("gone"); }},
        {"a file over 1 MB: unreadable, never overwritten", [&] { WriteFile(ini, big); }, "d", false,
         [&] { return ReadFile(ini) == big ? std::string("unchanged") : std::string("changed"); }},
        {"a file made read-only: read, not replaced",
         [&] {
             WriteFile(ini, "[KNOT]\nDaysAhead=9\n");
             // Replacing a file by renaming needs permission on the directory only, and root is
             // not held back by the mode anyway, so the write has to respect the missing write
             // permission by itself.
             ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
         },
         "9", false, [&] { return ReadFile(ini); }},
        {"a dangling link: the file it names is made, the link stays",
         [&] { std::filesystem::create_symlink(elsewhere.file("real.ini"), ini); }, "d", true,
         [&] { return kind() + " " + ReadFile(elsewhere.file("real.ini")); }},
    };
    // Matched to the rows by position, so a row that is added or moved needs its text here at the
    // same place.
    const std::string expected[] = {"fifo", "link", "directory", "unchanged", "[KNOT]\nDaysAhead=9\n",
                                     "link [KNOT]\nDaysAhead=5\n"};
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears whatever the previous row left under the name, be it a FIFO, a directory or a
        // link. A link is removed itself, without touching its target, which is why real.ini is
        // removed separately.
        std::filesystem::remove_all(ini);
        std::filesystem::remove_all(elsewhere.file("real.ini"));
        std::filesystem::create_directories(config.path() + "knot");
        row.make();
        ::alarm(20);  // a read that blocks ends the test rather than hanging it
        // The read comes before the write, because in the last row the write creates the file that
        // the read must still find missing.
        EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "d"), row.read);
        EXPECT_EQ(platform::WriteProfileText("KNOT", "DaysAhead", "5"), row.written);
        ::alarm(0);
        EXPECT_EQ(row.after(), expected[i++]);
    }
}

TEST(ReadProfileText, AChangeInPlaceOfTheSameSizeIsSeenAfterTheFileSettled) {
    ScopedConfigHome config;
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=30\n");
    ::usleep(200 * 1000);  // long enough for the reading to be kept in memory
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "30");
    // The second read may be answered from memory, and it has to agree with the first. The later
    // steps check that such a kept reading is dropped as soon as the file changes.
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "30");
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=40\n");  // same inode, same size
    // Size and inode are the same as before, so a kept reading can be recognised as old only by
    // something else, such as the file's times.
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "40");
    ::usleep(200 * 1000);
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "40");
    ASSERT_TRUE(platform::WriteProfileText("KNOT", "DaysAhead", "50"));
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "50") << "our own write is seen at once";
}

TEST(ReadProfileOnce, LaterReadsTakeTheFirstReadingUntilThisProcessWrites) {
    // ReadProfileOnce changes state that belongs to the whole process. This scope keeps that state
    // from carrying over into the tests that run afterwards.
    testsupport::ScopedProcessState fresh;
    ScopedConfigHome config;
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=30\n");
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "30");
    // The read made before this call does not count as the first one. The file is looked at again
    // on the next read, and that reading is the one that stays.
    platform::ReadProfileOnce();
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=40\n");  // read afresh: the once starts now
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "40");
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=5\nSoundOn=0\n");  // another program's change
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "40");
    // SoundOn is already in the file as 0 but not in the kept reading, so the default is returned.
    // The keeping covers the whole file, missing keys included, and not just the keys asked for so
    // far.
    EXPECT_EQ(platform::ReadProfileText("KNOT", "SoundOn", "1"), "1");
    ASSERT_TRUE(platform::WriteProfileText("KNOT", "TurnOver", "2026"));
    EXPECT_EQ(platform::ReadProfileText("KNOT", "TurnOver", ""), "2026") << "our own write is seen at once";
    // The write has to start from the file on disk. Had it started from the kept reading, it would
    // have written DaysAhead=40 back and dropped the SoundOn=0 that the other program added.
    EXPECT_EQ(platform::ReadProfileText("KNOT", "SoundOn", "1"), "0") << "the write read the file again";
    platform::ResetProcessState();
    WriteFile(config.iniPath(), "[KNOT]\nDaysAhead=7\n");
    EXPECT_EQ(platform::ReadProfileText("KNOT", "DaysAhead", "21"), "7") << "a fresh process looks at every read";
}

}  // namespace
