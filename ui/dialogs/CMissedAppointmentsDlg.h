// The missed-appointments dialog (template 109): the appointments that fell since the last run, offered for purging.
#pragma once

#include "core/ComingList.h"
#include "framework/Dialog.h"
#include "resources/DialogIds.h"

#include <vector>

namespace knot {

inline constexpr int MissedAppointmentsHelpContext = 8;

// Lists the entries' texts in date order (MissedInDateOrder). "&Purge All Now" marks the matching rows of
// the current events table for the next purge (MarkMissedForPurge) and closes with OK;
// "&I'll Look At Them Later", Escape and the close box change nothing.
// The missed appointments in the order of their dates, for today (month, day): they lie within
// the year before today, so a month and day after today's are last year's and come first
// (29 December before 4 January). Entries of the same day keep the order found.
std::vector<MissedAppointment> MissedInDateOrder(std::vector<MissedAppointment> missed, int todayMonth, int todayDay);

class CMissedAppointmentsDlg : public fw::Dialog {
public:
    explicit CMissedAppointmentsDlg(const std::vector<MissedAppointment>& missed, QWidget* owner = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

private:
    const std::vector<MissedAppointment>& missed_;
};

}  // namespace knot
