// Tests of message boxes, beeps and sounds as a test sees them, and of the wave file reader.
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/SoundPlayer.h"
#include "support/TestSupport.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// The answerer stands in for the user, so no box waits for a click, and every box is checked by
// its result, its record and its beep.
TEST(WindowingMessages, AnswererSeesEachBoxAndItsBeepIsRecorded) {
    wintest::EnsureQt();
    ClearMessageLog();
    std::vector<std::string> seen;
    SetMessageAnswerer([&](const MessageRecord& m) {
        seen.push_back(m.caption + "/" + IconName(m.icon));
        // Every text without "continue" is answered with OK, even for a Yes/No box. That is how
        // the case of an answer not offered comes about.
        return m.text.find("continue") != std::string::npos ? IdYes : IdOk;
    });
    struct Case { const char* name; std::string text; std::string caption; MessageIcon icon; MessageButtons buttons;
                  std::optional<BeepKind> beep; int expected; };
    // An empty beep means that the sound follows the icon, while the stop box asks for an
    // exclamation beep explicitly. "Delete it?" is answered with OK, which Yes/No doesn't offer,
    // so the call returns No, as Escape would.
    const Case cases[] = {
        {"stop box with OK", "Can't find quotes data base!", "Oh Knot!", MessageIcon::Stop, MessageButtons::Ok,
         BeepKind::Exclamation, IdOk},
        {"question answered Yes", "Do you want to continue?", "Physically Sort Events List...",
         MessageIcon::Question, MessageButtons::YesNo, std::nullopt, IdYes},
        {"answer not offered counts as Escape", "Delete it?", "Oh Knot!", MessageIcon::Exclamation,
         MessageButtons::YesNo, std::nullopt, IdNo},
        {"information", "Done.", "Sort", MessageIcon::Information, MessageButtons::Ok, std::nullopt, IdOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowMessage(nullptr, c.text, c.caption, c.icon, c.buttons, c.beep), c.expected);
    }
    // The answerer holds a reference to the local vector, so it must be removed before the test
    // ends.
    SetMessageAnswerer(nullptr);

    std::string log;
    for (const MessageRecord& m : ShownMessages()) log += DescribeMessage(m) + "\n";
    // Each record holds the answer the caller got: "Delete it?" ends in No although the answerer
    // said OK.
    EXPECT_EQ(log,
              "Oh Knot! | stop | OK | Can't find quotes data base! -> OK\n"
              "Physically Sort Events List... | question | Yes/No | Do you want to continue? -> Yes\n"
              "Oh Knot! | exclamation | Yes/No | Delete it? -> No\n"
              "Sort | information | OK | Done. -> OK\n");
    std::string beeps;
    for (BeepKind b : Beeps()) beeps += BeepName(b) + " ";
    // The first beep is the one asked for, not one for the stop icon; the other three follow their
    // icons.
    EXPECT_EQ(beeps, "exclamation question exclamation information ");
    EXPECT_EQ(seen.size(), 4u);
}

// A RIFF/WAVE file: format chunk with the given fields, then `data` sample bytes (size as given).
std::string Wave(int format, int channels, int rate, int bits, std::uint32_t dataSize, std::size_t actual,
                 bool extraChunk = false) {
    // WAVE numbers are stored with the lowest byte first. Shifting the bytes out gives the same
    // file on any machine; 16, for example, becomes 16, 0, 0, 0.
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](int v) { return std::string{char(v), char(v >> 8)}; };
    // The two derived fields are bytes per second and bytes per frame. For 22050 Hz, 2 channels
    // and 16 bits they are 88200 and 4.
    std::string fmt = le16(format) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                      le16(channels * bits / 8) + le16(bits);
    std::string body = "WAVE";
    body += "fmt " + le32(16) + fmt;
    if (extraChunk) body += "LIST" + le32(3) + "abc" + std::string(1, '\0');  // odd size, padded
    // The size in the header and the number of bytes written are separate, so a file cut short can
    // be built.
    body += "data" + le32(dataSize) + std::string(actual, '\x10');
    // The RIFF size counts everything after itself, which is "WAVE" and the chunks but not the
    // first 8 bytes.
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// The result is written out as text, so refused and accepted files fit in the same table.
TEST(WindowingSound, WaveHeadersAreReadOrRefused) {
    struct Case { const char* name; std::string bytes; const char* expected; };
    // Samples normally start at 12 + 8 + 16 + 8 = 44. The extra chunk takes 8 + 3 bytes and one of
    // padding, which moves them to 56; a reader that forgot the padding would look for the next
    // chunk one byte early. In the short file the header promises 1000 bytes but 10 are there, and
    // with frames of 4 bytes 8 are usable. "RIFX" replaces the first four bytes alone, and cutting
    // at 20 ends the file right after the length of the format chunk.
    const Case cases[] = {
        {"8-bit mono", Wave(1, 1, 11025, 8, 100, 100), "1ch 11025Hz 8bit at 44 size 100"},
        {"16-bit stereo after another chunk", Wave(1, 2, 22050, 16, 64, 64, true), "2ch 22050Hz 16bit at 56 size 64"},
        {"data cut short, whole frames only", Wave(1, 2, 22050, 16, 1000, 10), "2ch 22050Hz 16bit at 44 size 8"},
        {"compressed format", Wave(2, 1, 11025, 8, 10, 10), "refused"},
        {"three channels", Wave(1, 3, 11025, 8, 10, 10), "refused"},
        {"24 bits", Wave(1, 1, 11025, 24, 10, 10), "refused"},
        {"not RIFF", "RIFX" + Wave(1, 1, 11025, 8, 10, 10).substr(4), "refused"},
        {"empty", "", "refused"},
        {"header only", Wave(1, 1, 11025, 8, 10, 10).substr(0, 20), "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<WaveFormat> f = ParseWave(c.bytes);
        std::string text = !f ? "refused"
                              : std::to_string(f->channels) + "ch " + std::to_string(f->sampleRate) + "Hz " +
                                    std::to_string(f->bitsPerSample) + "bit at " + std::to_string(f->dataOffset) +
                                    " size " + std::to_string(f->dataSize);
        EXPECT_EQ(text, c.expected);
    }
}

// Covers files that can't be played without a hook, and then a hook that decides by name.
TEST(WindowingSound, UnplayableFilesFailAndTheHookRecordsRequests) {
    testsupport::TempDir dir;
    // Has the RIFF and WAVE marks in place but no format chunk after them, so the file is found
    // and then refused.
    testsupport::WriteFile(dir.file("broken.wav"), "RIFF....WAVEjunk");
    ClearSoundLog();
    SetSoundHook(nullptr);
    EXPECT_FALSE(PlaySoundFile(dir.file("MISSING.WAV")));
    EXPECT_FALSE(PlaySoundFile(dir.file("BROKEN.WAV")));  // found whatever the case, but no format

    // With a hook set its answer is the result, and these two paths needn't exist.
    SetSoundHook([](const std::string& path) { return path.find("KNOTDO") != std::string::npos; });
    EXPECT_TRUE(PlaySoundFile("/prog/KNOTDO.WAV"));
    EXPECT_FALSE(PlaySoundFile("/prog/NOKNOT.WAV"));
    SetSoundHook(nullptr);
    // Requests are logged before their outcome matters: a missing file, a broken one and both
    // hooked calls appear, in order and with the paths as given.
    EXPECT_EQ(RequestedSounds(), (std::vector<std::string>{dir.file("MISSING.WAV"), dir.file("BROKEN.WAV"),
                                                           "/prog/KNOTDO.WAV", "/prog/NOKNOT.WAV"}));
}

}  // namespace
