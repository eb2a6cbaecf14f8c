// The one guard that puts the program's process-wide values back as a new process has them.
#include "core/CalendarDayMap.h"
#include "core/ComingList.h"
#include "core/Dates.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "storage/EventsFiles.h"
#include "support/TestSupport.h"
#include "ui/CKnotApp.h"
#include "ui/SelectedLine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every module's values, as one text.
std::string State() {
    const auto& map = knot::CalendarDayMap();
    const bool anyMarked = std::any_of(map.begin(), map.end(), [](std::int16_t v) { return v != 0; });
    const knot::MonthDay viewed = knot::ViewedDay();
    return "viewed " + std::to_string(viewed.month) + "/" + std::to_string(viewed.day) +
           " dir " + knot::ProgramDirectory() + " missedOffered " + std::to_string(knot::MissedOffered()) +
           " marked " + std::to_string(anyMarked) + " quotes " + std::to_string(knot::QuotesOn()) +
           " sound " + std::to_string(knot::SoundEnabled()) + " help " + std::to_string(knot::HelpTopic()) +
           " selected " + std::to_string(knot::SelectedLine().code);
}

TEST(ProcessState, TheGuardPutsEveryModulesValuesBackAtBothEnds) {
    platform::SetClockForTesting(platform::LocalTime{2026, 3, 10, 9, 0, 0});
    std::string fresh;
    {
        testsupport::ScopedProcessState state;
        fresh = State();
        EXPECT_EQ(fresh, "viewed 3/10 dir " + platform::ExecutableDirectory() +
                             " missedOffered 0 marked 0 quotes 0 sound 0 help 3 selected -1");
        knot::SetViewedDay(12, 25);
        knot::SetProgramDirectory("/tmp/elsewhere");
        knot::SetMissedOffered(true);
        knot::MarkCalendarDay(3, 12, 2026);
        knot::SetQuotesOn(true);
        knot::SetSoundEnabled(true);
        knot::SetHelpTopic(18);
        knot::SetSelectedLine({7, 3, 12, 0});
        EXPECT_NE(State(), fresh);
    }
    EXPECT_EQ(State(), fresh);
    platform::SetClockForTesting(std::nullopt);
}

}  // namespace
