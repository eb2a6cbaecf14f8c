// Tests of the editor's form without widgets: what the date boxes keep across kind changes, and the dates and times a changed form refuses.
#include "core/EventForm.h"

#include "platform/Clock.h"
#include "support/EventFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using knot::EventForm;
using knot::FormBox;

// Day comes before month, and the two time columns hold the reverse of what their names say:
// MINUTES takes the hour and HOURS the minute. Row(0, 14, 7, 14, 30, 1990) is therefore 14 July at
// 14:30, not 30:14. For the weekly kind, day is the weekday counted from Sunday as 0.
knot::EventRecord Row(double type, double day, double month, double minutes = 0, double hours = 0,
                      double startYear = 0) {
    return testsupport::EventRow("Ann", "", type, day, month, minutes, hours, startYear);
}

// The third part is whatever the last box shows for the current kind: a year, a time or a weekday
// name. The bars keep empty boxes visible, so "3|9|" means month 3, day 9 and an empty last box.
std::string Boxes(const EventForm& form) {
    return form.Texts().month + "|" + form.Texts().day + "|" + form.Texts().year;
}

// The form with the date boxes typed (null leaves a box as shown).
void Type(EventForm& form, const char* month, const char* day, const char* year) {
    // Starting from the form's current texts keeps the name, phone, event and notes as they are.
    // An empty string is not the same as null here: it clears the box.
    knot::FormTexts texts = form.Texts();
    if (month) texts.month = month;
    if (day) texts.day = day;
    if (year) texts.year = year;
    form.SetTexts(texts);
}

// The clock is pinned because the year of an appointment depends on today; an expected result
// would otherwise change with the day the tests run.
class EventFormTest : public ::testing::Test {
protected:
    // Settings of its own (the time text reads Datetyp), Monday 8 May 1995.
    testsupport::ScopedConfigHome config;
    void SetUp() override { platform::SetClockForTesting(platform::LocalTime{1995, 5, 8, 9, 41, 0}); }
    // This also undoes a clock that a test body has set for itself, so no pinned date is carried
    // into the next test.
    void TearDown() override { platform::SetClockForTesting(std::nullopt); }
};

TEST_F(EventFormTest, AnotherKindKeepsWhatTheBoxesHoldWhereItHasTheSameBox) {
    struct Case {
        const char* name;
        // The stored numbers matter after a change of kind, because a box whose meaning changes is
        // filled from them and not from the typed text.
        knot::EventRecord stored;
        const char* month;  // typed before the first kind change
        const char* day;
        const char* year;
        // Applied in order, so a middle entry tests what survives a kind without the box. The list
        // must not be empty, since its last entry is the kind expected at the end.
        std::vector<double> kinds;
        const char* boxes;  // Month|Day|Year after the last change
    };
    // The nth day rows show the rule best. The stored DAY 0 is Sunday and MINUTES 2 is the week,
    // so kind 7 gives "3|2|Sunday": the month typed as 3 carries over, but the typed day 9 does
    // not become a week. Going back to kind 0 brings that 9 back, and the year box, which was left
    // alone, shows 1990 again.
    const Case cases[] = {
        {"annual to every other week keeps month and day", Row(0, 14, 7, 0, 0, 1990), "3", "9", "1980", {5},
         "3|9|"},
        {"and back to annual brings the typed year back", Row(0, 14, 7, 0, 0, 1990), "3", "9", "1980", {5, 0},
         "3|9|1980"},
        {"through weekly, which has no month or day box", Row(0, 14, 7, 0, 0, 1990), "3", "9", "1980", {4, 0},
         "3|9|1980"},
        {"weekly shows the stored weekday, not the typed year", Row(0, 2, 7, 0, 0, 1990), "3", "9", "1980", {4},
         "||Tuesday"},
        {"annual to appointment: the time box shows the stored time", Row(0, 14, 7, 14, 30, 1990), "3", "9", "1980",
         {3}, "3|9|02:30pm"},
        {"a typed time comes back after another kind", Row(3, 14, 7, 9, 5, 1995), nullptr, nullptr, "2:30pm", {0, 3},
         "7|14|2:30pm"},
        {"nth day's day box holds the week: the stored week shows", Row(0, 0, 7, 2, 0, 1990), "3", "9", nullptr,
         {7}, "3|2|Sunday"},
        {"and the typed day comes back at annual", Row(0, 0, 7, 2, 0, 1990), "3", "9", nullptr, {7, 0},
         "3|9|1990"},
        {"monthly to annual keeps the day, shows the stored month", Row(2, 15, 0, 0, 0, 2001), nullptr, "20", nullptr,
         {0}, "0|20|2001"},
        {"bi-monthly shows no box at all", Row(0, 14, 7, 0, 0, 1990), "3", "9", "1980", {1}, "||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventForm form;
        // Show has to come before Type, which builds on the texts the form holds at that moment.
        form.Show(c.stored, "");
        Type(form, c.month, c.day, c.year);
        for (double kind : c.kinds) form.ChangeKind(kind);
        EXPECT_EQ(Boxes(form), c.boxes);
        EXPECT_EQ(form.Type(), c.kinds.back());
    }
}

TEST_F(EventFormTest, AChangedFormRefusesDatesAndTimesNoEventCanHaveNamingTheBox) {
    struct Case {
        const char* name;
        double kind;
        const char* month;
        const char* day;
        const char* year;
        FormBox box;          // None: accepted
        const char* message;  // the whole message, or the stored numbers "DAY MONTH MINUTES HOURS" when accepted
    };
    // Accepted times show the column order: "1:30 p.m." gives "20 5 13 30", with hour 13 in
    // MINUTES. Nth day reads its boxes differently: week 9 with Monday in May gives "1 5 1 0", so
    // DAY is the weekday and MINUTES the week, brought back to 1. Monthly has no month to check,
    // so 13 in that box passes and 0 is stored.
    const Case cases[] = {
        {"month 13", 0, "13", "1", "", FormBox::Month,
         "The Month box holds \"13\", which is no month: type a month from 1 to 12."},
        {"an empty month", 0, "", "1", "", FormBox::Month,
         "The Month box holds \"\", which is no month: type a month from 1 to 12."},
        {"day 40", 0, "1", "40", "", FormBox::Day,
         "The Day box holds \"40\", which is no day of a month: type a day from 1 to 31."},
        {"day 0", 5, "1", "0", "", FormBox::Day,
         "The Day box holds \"0\", which is no day of a month: type a day from 1 to 31."},
        {"31 April", 0, "4", "31", "", FormBox::Day,
         "The Day box holds \"31\", but month 4 has no such day: type a day from 1 to 30."},
        {"30 February of an appointment", 3, "2", "30", "9:00", FormBox::Day,
         "The Day box holds \"30\", but month 2 has no such day: type a day from 1 to 29."},
        {"29 February stays allowed", 0, "2", "29", "", FormBox::None, "29 2 0 0"},
        {"30 April", 5, "4", "30", "", FormBox::None, "30 4 0 0"},
        {"the time 930", 3, "5", "20", "930", FormBox::Year,
         "The Time box holds \"930\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"minute 75", 3, "5", "20", "9:75", FormBox::Year,
         "The Time box holds \"9:75\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"a word", 3, "5", "20", "soon", FormBox::Year,
         "The Time box holds \"soon\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"1 pm in the evening", 3, "5", "20", "13pm", FormBox::Year,
         "The Time box holds \"13pm\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"24:00 is no time of day", 3, "5", "20", "24:00", FormBox::Year,
         "The Time box holds \"24:00\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"a time with words after it", 3, "5", "20", "9:30 tomorrow", FormBox::Year,
         "The Time box holds \"9:30 tomorrow\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"9.5 is not half past nine", 3, "5", "20", "9.5", FormBox::Year,
         "The Time box holds \"9.5\", which is no time of day: type a time such as 9:30am or 2:15pm."},
        {"12:30pm is noon's hour", 3, "5", "20", "12:30pm", FormBox::None, "20 5 12 30"},
        {"12:30 am is midnight's", 3, "5", "20", "12:30 am", FormBox::None, "20 5 0 30"},
        {"1:30 p.m.", 3, "5", "20", "1:30 p.m.", FormBox::None, "20 5 13 30"},
        {"1:30pm", 3, "5", "20", "1:30pm", FormBox::None, "20 5 13 30"},
        {"13:30", 3, "5", "20", "13:30", FormBox::None, "20 5 13 30"},
        {"9.30", 3, "5", "20", "9.30", FormBox::None, "20 5 9 30"},
        {"9h30", 3, "5", "20", "9h30", FormBox::None, "20 5 9 30"},
        {"9 am", 3, "5", "20", "9 am", FormBox::None, "20 5 9 0"},
        {"noon", 3, "5", "20", "noon", FormBox::None, "20 5 12 0"},
        {"Midnight", 3, "5", "20", " Midnight ", FormBox::None, "20 5 0 0"},
        {"23:59", 3, "5", "20", "23:59", FormBox::None, "20 5 23 59"},
        {"an empty time is midnight", 3, "5", "20", "", FormBox::None, "20 5 0 0"},
        {"monthly: day 32", 2, "", "32", "", FormBox::Day,
         "The Day box holds \"32\", which is no day of a month: type a day from 1 to 31."},
        {"monthly: day 31, whatever the month box held", 2, "13", "31", "", FormBox::None, "31 0 0 0"},
        {"nth day: month 13", 7, "13", "2", "Monday", FormBox::Month,
         "The Month box holds \"13\", which is no month: type a month from 1 to 12."},
        {"nth day: week 9 is still the first", 7, "5", "9", "Monday", FormBox::None, "1 5 1 0"},
        {"weekly has no date to check", 4, "", "", "Friday", FormBox::None, "5 0 0 0"},
        {"bi-monthly neither", 1, "", "", "", FormBox::None, "0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventForm form;
        // The row already has the kind under test, so no change of kind takes part and the result
        // depends on the typed boxes alone.
        form.Show(Row(c.kind, 0, 0), "");
        Type(form, c.month, c.day, c.year);
        const EventForm::Result made = form.Made();
        EXPECT_EQ(made.refusal.box, c.box);
        if (c.box != FormBox::None) {
            EXPECT_EQ(made.refusal.message, c.message);
        } else {
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "%.0f %.0f %.0f %.0f", made.record.DAY, made.record.MONTH,
                          made.record.MINUTES, made.record.HOURS);
            // The std::string makes this a comparison of contents; two plain character pointers
            // would be compared by address.
            EXPECT_EQ(numbers, std::string(c.message));
        }
    }
}

TEST_F(EventFormTest, AnAppointmentsDayMustExistInItsYear) {
    // Monday 4 January 2027: 29 February falls in 2027, which has none; in 2028 it has one.
    platform::SetClockForTesting(platform::LocalTime{2027, 1, 4, 9, 0, 0});
    EventForm appointment;
    appointment.Show(Row(3, 0, 0), "");
    Type(appointment, "2", "29", "9:00");
    EXPECT_EQ(appointment.Made().refusal.box, FormBox::Day);
    EXPECT_EQ(appointment.Made().refusal.message,
              "The Day box holds \"29\", but February 2027 has no such day: type a day from 1 to 28.");
    Type(appointment, "2", "28", "9:00");
    EXPECT_FALSE(appointment.Made().refusal);

    // An annual event recurs in years that do have a 29 February, so the same date passes although
    // the coming one falls in 2027.
    EventForm annual;
    annual.Show(Row(0, 0, 0), "");
    Type(annual, "2", "29", "");
    EXPECT_FALSE(annual.Made().refusal);

    // From March on the next 29 February is in 2028.
    platform::SetClockForTesting(platform::LocalTime{2027, 3, 1, 9, 0, 0});
    // The form is not shown again, so the year must follow the clock as it is now, not as it was
    // at Show.
    Type(appointment, "2", "29", "9:00");
    EXPECT_FALSE(appointment.Made().refusal);
    EXPECT_EQ(appointment.Made().record.STARTYR, 2028);
}

TEST_F(EventFormTest, AnUnchangedFormIsWrittenAsShownAndChangedFollowsBoxesAndKind) {
    // An event stored with month 13 (by another program) passes as long as nothing is changed.
    EventForm form;
    // Day 40 is as impossible as month 13, yet both pass while the form is unchanged.
    form.Show(Row(0, 40, 13, 0, 0, 1990), "a note");
    EXPECT_FALSE(form.Changed());
    EXPECT_FALSE(form.Made().refusal);
    EXPECT_EQ(form.Made().notes, "a note");

    knot::FormTexts texts = form.Texts();
    texts.name = "Annie";
    form.SetTexts(texts);
    EXPECT_TRUE(form.Changed());
    // Editing only the name is enough to have the dates checked, and the month is reported before
    // the day.
    EXPECT_EQ(form.Made().refusal.box, FormBox::Month);
    texts.name = "Ann";
    form.SetTexts(texts);
    // Changed compares with what was shown; typing the old name back makes the form unchanged
    // again.
    EXPECT_FALSE(form.Changed());

    form.ChangeKind(5);
    EXPECT_TRUE(form.Changed());
    form.ChangeKind(0);
    EXPECT_FALSE(form.Changed());

    // After a save the written event is what the form shows, as typed.
    Type(form, "7", "14", nullptr);
    // A refusal must stop the test here, because the next line saves the record that Made returns.
    ASSERT_FALSE(form.Made().refusal);
    form.Saved(form.Made().record, "a note");
    EXPECT_FALSE(form.Changed());
    EXPECT_EQ(Boxes(form), "7|14|1990");
}

TEST_F(EventFormTest, TextsAreCutToTheirBoxesAndColumnsBetweenCharacters) {
    EventForm form;
    form.Show(Row(0, 1, 1), "");
    knot::FormTexts texts = form.Texts();
    // The two spaces show the order of the steps: cutting to 78 characters first leaves 76 letters
    // after trimming, whereas trimming first would leave 78.
    texts.name = "  " + std::string(90, 'n');
    texts.phone = std::string(45, '5');
    texts.event = std::string(77, 'e') + "\xc3\xa9\xc3\xa9";  // 79 characters, 81 bytes
    texts.notes = std::string(30010, 'x');
    form.SetTexts(texts);
    const EventForm::Result made = form.Made();
    EXPECT_EQ(std::string(made.record.NAME), std::string(76, 'n'));  // 78 characters taken, then trimmed
    EXPECT_EQ(std::string(made.record.PHONE), std::string(39, '5'));
    // One of the two accented letters is dropped whole, leaving 78 characters in 79 bytes. A cut
    // inside its two-byte sequence would leave invalid UTF-8 at the end.
    EXPECT_EQ(std::string(made.record.EVENT), std::string(77, 'e') + "\xc3\xa9");
    EXPECT_EQ(made.notes.size(), knot::FormNotesLimit);
}

}  // namespace
