// Tests of the main window's resources: menu, accelerators, About and splash templates, strings, images, sounds, help.
#include "platform/windowing/HelpViewer.h"
#include "platform/windowing/SoundPlayer.h"
#include "resources/Images.h"
#include "platform/windowing/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

// Looks up the main window's resources by number and compares them with expectations written out
// in full. Menus, accelerators and dialog templates are first flattened into text, one entry a
// line, so that a moved, renumbered or missing entry shows up as a readable difference. Bitmaps,
// the help file and the sounds are loaded through the program's own readers and checked for their
// properties: size and transparency, links between topics, length and loudness. The same command
// numbers run through the menu, the accelerators and the prompt strings, so a change to one
// usually concerns the others.
std::string MenuText(const std::vector<res::MenuItem>& items, const std::string& indent = "") {
    std::string text;
    for (const res::MenuItem& item : items) {
        // Children are tested for first, so a submenu is printed without its command number and is
        // not taken for a separator.
        if (!item.items.empty()) {
            text += indent + item.text + "\n" + MenuText(item.items, indent + "  ");
        } else if (item.command == 0) {
            // An item with neither children nor a command is a separator.
            text += indent + "---\n";
        } else {
            text += indent + item.text + " " + std::to_string(item.command) +
                    ((item.flags & res::MenuChecked) ? " checked" : "") + "\n";
        }
    }
    return text;
}

TEST(AppResources, MainMenu) {
    // The menu, the accelerators, the toolbar bitmap and the icon all have number 2; each kind has
    // its own lookup, so the numbers do not clash.
    const res::Menu* menu = res::FindMenu(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuText(menu->items),
              "&File\n"
              "  &Open an Events List. 32790\n"
              "  &Import Birthdays... 32800\n"
              "  Sync &Now 32801\n"
              "  ---\n"
              "  &Print Today's List 32788\n"
              "  ---\n"
              "  E&xit 57665\n"
              "Actions\n"
              "  &Show Event 32776\n"
              "  &View a Different Day 32793\n"
              "  ---\n"
              "  &Edit Events List 32774\n"
              "  So&rt Events List 32796\n"
              "&Options\n"
              "  &Show Quotes 32777 checked\n"
              "  Sounds &On 32792 checked\n"
              "  &Preferences 32787\n"
              "&Help\n"
              "  &Contents 57666\n"
              "  &Help On Help 57667\n"
              "  ---\n"
              "  &About Knot... 57664\n");
}

TEST(AppResources, MainAccelerators) {
    const res::AcceleratorTable* table = res::FindAccelerators(2);
    ASSERT_NE(table, nullptr);
    std::string text;
    for (const res::Accelerator& a : table->entries) {
        // The modifiers are added in a fixed order, so a key combination has just one spelling in
        // the expected text.
        std::string key;
        if (a.modifiers & res::AccelCtrl) key += "Ctrl+";
        if (a.modifiers & res::AccelAlt) key += "Alt+";
        if (a.modifiers & res::AccelShift) key += "Shift+";
        text += key + a.key + "=" + std::to_string(a.command) + "\n";
    }
    // The order of the table counts too. Several commands have two keys, such as 57634 on Ctrl+C
    // and Ctrl+Ins, and both entries must be there.
    EXPECT_EQ(text,
              "Return=32776\nF1=57669\nF2=32797\nF6=57680\nShift+F6=57681\n"
              "Ctrl+Home=32778\nAlt+Home=32778\nCtrl+End=32779\nAlt+End=32779\n"
              "Ctrl+PgDn=1012\nCtrl+PgUp=1009\nCtrl+N=57600\nCtrl+O=57601\nCtrl+S=57603\n"
              "Ctrl+C=57634\nCtrl+Ins=57634\nCtrl+V=57637\nShift+Ins=57637\n"
              "Ctrl+X=57635\nShift+Del=57635\nCtrl+Z=57643\nAlt+Backspace=57643\n");
}

// Gives a header line with caption, position, size, font and style words, then one line for each
// control. Styles other than the ones tested here do not appear, so a change to them goes
// unnoticed.
std::string TemplateText(const res::DialogTemplate& t) {
    std::string text = "\"" + t.caption + "\" " + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                       std::to_string(t.cx) + "x" + std::to_string(t.cy) + " " + t.fontName + " " +
                       std::to_string(t.pointSize) + ((t.style & res::DialogCaption) ? " caption" : "") +
                       ((t.style & res::DialogModalFrame) ? " modal-frame" : "") +
                       ((t.style & res::DialogPopup) ? " popup" : "") + "\n";
    for (const res::ControlTemplate& c : t.controls) {
        // A kind not named here becomes "other", which no expected text contains, so a control of
        // a new kind fails the comparison.
        const char* kind = c.kind == res::ControlKind::DefPushButton     ? "default-button"
                           : c.kind == res::ControlKind::OwnerDrawButton ? "owner-drawn"
                           : c.kind == res::ControlKind::BlackRect       ? "black-rect"
                           : c.kind == res::ControlKind::StaticLeft      ? "static"
                                                                         : "other";
        // For example "1 default-button 191,8,53,15 "OK"" is control 1 at 191,8, 53 wide and 15
        // high.
        text += std::to_string(c.id) + " " + kind + " " + std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                std::to_string(c.cx) + "," + std::to_string(c.cy) + " \"" + c.text + "\"" +
                ((c.style & res::StyleDisabled) ? " disabled" : "") + "\n";
    }
    return text;
}

TEST(AppResources, AboutBoxTemplate) {
    const res::DialogTemplate* t = res::FindDialog(100);
    ASSERT_NE(t, nullptr);
    // The labels share the number -1 and cannot be told apart by it. The four value fields, 101,
    // 102, 106 and 107, have numbers of their own and are empty in the template.
    EXPECT_EQ(TemplateText(*t),
              "\"About Knot! Keepmind!\" 75,60 255x116 Arial 10 caption modal-frame popup\n"
              "1 default-button 191,8,53,15 \"OK\"\n"
              "1008 owner-drawn 6,8,38,40 \"\" disabled\n"
              "-1 static 55,8,119,8 \"Knot! Keepmind for Windows\"\n"
              "-1 static 55,18,116,8 \"Version 4.0\"\n"
              "-1 black-rect 9,63,235,1 \"\"\n"
              "-1 static 8,73,63,8 \"Available Memory:\"\n"
              "101 static 81,73,129,8 \"\"\n"
              "-1 static 8,82,63,8 \"System Resources:\"\n"
              "102 static 81,82,129,8 \"\"\n"
              "-1 static 8,91,66,8 \"Math Co-processor:\"\n"
              "106 static 81,91,129,8 \"\"\n"
              "-1 static 8,100,70,8 \"Disk Space:\"\n"
              "107 static 81,100,128,8 \"\"\n");
}

TEST(AppResources, SplashTemplate) {
    const res::DialogTemplate* t = res::FindDialog(115);
    ASSERT_NE(t, nullptr);
    // Differs from the About box in having no caption and no button; the owner-drawn control 1008
    // has the same place and size in both.
    EXPECT_EQ(TemplateText(*t),
              "\"\" 75,60 217x63 Times New Roman 12 modal-frame popup\n"
              "1008 owner-drawn 6,8,38,40 \"\" disabled\n"
              "-1 static 59,10,150,9 \"Knot! Keepmind for Windows\"\n"
              "-1 static 59,19,150,9 \"Version 4.0\"\n");
}

// Texts are compared to the letter, double spaces included. Number 2 is a list of seven parts
// split by line breaks, where the two empty parts hold their places. The strings with %lu or %u
// are formats, so changing a placeholder also means changing the argument passed for it.
TEST(AppResources, StringsOfTheMainWindow) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {2, "Knot! Keepmind!\nKnot\nKnot Document\n\n\nKnot.Document\nKnot Document"},
        {57344, "Knot! Keepmind! for Windows"},
        {57345, "F1=Help, F2=Calendar"},
        {57346, "Can't Find Annual Events Data!  Making new data file..."},
        {57349, "*** *** Please wait while events are processed... *** ***"},
        {57462, "Can't find quotes data base!"},
        {57465, "This appointment is marked to be purged.  Do you want to re-activate it? "},
        {1008, "Unavailable"}, {1009, "%lu KB Free"}, {1010, "Not present"},
        {1011, "Present"}, {1012, "%lu KB Free"}, {1013, "%u%% Free"},
        {1028, "Physically sorting the Events List may take some time.  Do you want to continue?"},
        {55, " Events Sorted!"},
        {3, "Paper"}, {4, "CLOCKS"}, {43, "sapphire"}, {50, "Diamond"},
        {57361, "Wedding Anniversary"}, {57381, "LASTEVENT"}, {59400, "7. Saturday"}, {59402, "&Day?"},
        // Status-bar prompts.
        {32790, "Open a different events list"},
        {32788, "Print the list for today and coming events"},
        {57665, "Quit the application"},
        {32776, "Show the highlighted event"},
        {32793, "View a day other than today."},
        {32774, "Edit the current event list"},
        {32796, "Physically sort the current Events List"},
        {32777, "Toggle  quotations"},
        {32787, "Set your preferences for the program"},
        {57666, "Help table of contents"},
        {57667, "How to use Windows Help"},
        {57669, "Help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(res::LoadString(c.id), c.text);
    }
    // Sounds On has no prompt; the About command has one of ours.
    EXPECT_FALSE(res::HasString(32792));
    EXPECT_TRUE(res::HasString(57664));
    // The standard event names run without a gap up to the end mark.
    for (int id = 57352; id <= 57381; ++id) EXPECT_FALSE(res::LoadString(id).empty()) << id;
}

TEST(AppResources, ToolbarBitmapAndIcon) {
    struct Case {
        const char* name;
        res::XpmData xpm;
        int w, h;
    } cases[] = {
        {"toolbar, seven 16 x 15 images", res::FindBitmap(2), 112, 15},
        {"program icon", res::FindIcon(2), 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.xpm, nullptr);
        int w = 0, h = 0;
        // XpmSize and QImage each work out the size, and both must agree with the expected one.
        ASSERT_TRUE(res::XpmSize(c.xpm, w, h));
        // Joined as "112x15" so that a failure shows width and height together.
        EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), std::to_string(c.w) + "x" + std::to_string(c.h));
        QImage image(c.xpm);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.w, c.h));
        // Without an alpha channel the background would be drawn as a solid colour.
        EXPECT_TRUE(image.hasAlphaChannel());
    }
    // Every one of the seven toolbar images draws something.
    QImage strip(res::FindBitmap(2));
    // Image i covers the columns 16 * i to 16 * i + 15, so image 2 is 32 to 47 and image 6 ends at
    // 111, the strip's last column.
    for (int i = 0; i < 7; ++i) {
        int opaque = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) opaque += qAlpha(strip.pixel(16 * i + x, y)) != 0;
        // More than 40 of the 240 pixels must be opaque, which a blank or nearly blank image
        // fails.
        EXPECT_GT(opaque, 40) << "image " << i;
    }
}

TEST(AppResources, HelpFileHasATopicForEveryContext) {
    // The directory and the file name are joined as they stand, so KNOT_PROGRAM_DIR has to end in
    // a separator.
    auto doc = platform::LoadHelpFile(std::string(KNOT_PROGRAM_DIR) + "KNOT.HLP");
    ASSERT_TRUE(doc.has_value());
    // A document can be returned and still list errors, so having one is not enough.
    EXPECT_EQ(doc->errors, std::vector<std::string>{});
    std::string contexts;
    for (const platform::HelpTopic& t : doc->topics) contexts += std::to_string(t.context) + " ";
    // The numbers are in file order and have gaps. A new topic has to be added here and to the set
    // of linked topics below.
    EXPECT_EQ(contexts, "1 2 3 5 6 7 8 9 10 11 18 ");
    EXPECT_EQ(doc->contentsContext, 1);
    EXPECT_EQ(doc->helpOnHelpContext, 2);
    std::set<int> linked;
    for (const platform::HelpTopic& t : doc->topics) {
        SCOPED_TRACE(t.title);
        EXPECT_FALSE(t.title.empty());
        EXPECT_GE(t.paragraphs.size(), 2u);
        for (const platform::HelpParagraph& p : t.paragraphs) {
            // A negative linkTo marks a paragraph that is plain text and not a link.
            if (p.linkTo < 0) continue;
            EXPECT_NE(doc->find(p.linkTo), nullptr) << p.text;
            // Links are gathered from every topic, so a topic counts as reached whichever topic
            // leads to it.
            linked.insert(p.linkTo);
        }
    }
    // The contents lead to every other topic.
    EXPECT_EQ(linked, (std::set<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 18}));
}

// The defaults stand for a file that could not be parsed: the empty format and zero length then
// fail the checks, with no separate error path.
struct SoundShape {
    std::string format;
    double seconds = 0;
    int peak = 0;
    int lastSample = 0;
};

SoundShape Measure(const std::string& path) {
    SoundShape shape;
    std::string bytes = testsupport::ReadFile(path);
    auto wave = platform::ParseWave(bytes);
    if (!wave) return shape;
    shape.format = std::to_string(wave->channels) + " channel, " + std::to_string(wave->sampleRate) + " Hz, " +
                   std::to_string(wave->bitsPerSample) + " bits";
    // Two bytes a sample, so the count and the length are right only for 16-bit mono, which the
    // format check demands. For example 22050 bytes are 11025 samples, or 0.5 seconds at 22050 Hz.
    const std::size_t count = wave->dataSize / 2;
    shape.seconds = static_cast<double>(count) / wave->sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        // Read as unsigned bytes, since a negative char would spoil the upper half when the two
        // are combined.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + wave->dataOffset + 2 * i);
        // The low byte comes first, and the cast restores the sign: FF 7F is 32767 and 00 80 is
        // -32768.
        const int s = static_cast<std::int16_t>(p[0] | (p[1] << 8));
        // As s is an int, even -32768 has a positive counterpart, and a clipped negative peak
        // counts as 32768.
        shape.peak = std::max(shape.peak, std::abs(s));
        // Overwritten on each pass, so after the loop it holds the final sample.
        shape.lastSample = s;
    }
    return shape;
}

TEST(AppResources, DaySoundsAreShortCleanChimes) {
    for (const char* name : {"KNOTDO.WAV", "NOKNOT.WAV"}) {
        SCOPED_TRACE(name);
        SoundShape s = Measure(std::string(KNOT_PROGRAM_DIR) + name);
        EXPECT_EQ(s.format, "1 channel, 22050 Hz, 16 bits");
        // At 22050 Hz the two limits mean more than 8820 and fewer than 33075 samples.
        EXPECT_GT(s.seconds, 0.4);
        EXPECT_LT(s.seconds, 1.5);
        // Loud enough to hear, never clipped, and ending in silence without a click.
        EXPECT_GT(s.peak, 8000);
        // The largest positive 16-bit value is 32767, so this leaves a small margin below
        // clipping; the lower limit is about a quarter of full scale.
        EXPECT_LT(s.peak, 32000);
        EXPECT_EQ(s.lastSample, 0);
    }
}

}  // namespace
