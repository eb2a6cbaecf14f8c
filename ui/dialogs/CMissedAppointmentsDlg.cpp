// The missed-appointments dialog: the list of missed appointments and the marking of them all for the purge.
#include "ui/dialogs/CMissedAppointmentsDlg.h"

#include "core/Dates.h"
#include "storage/EventsFiles.h"
#include "storage/Purge.h"
#include "ui/CMainFrame.h"

#include <algorithm>

namespace knot {

std::vector<MissedAppointment> MissedInDateOrder(std::vector<MissedAppointment> missed, int todayMonth, int todayDay) {
    // Days counted back from today: 0 for today, larger for earlier days.
    const auto key = [&](const MissedAppointment& m) {
        const int date = m.month * 32 + m.day, today = todayMonth * 32 + todayDay;
        return date <= today ? today - date : today - date + 13 * 32;
    };
    std::stable_sort(missed.begin(), missed.end(),
                     [&](const MissedAppointment& a, const MissedAppointment& b) { return key(a) > key(b); });
    return missed;
}

CMissedAppointmentsDlg::CMissedAppointmentsDlg(const std::vector<MissedAppointment>& missed, QWidget* owner)
    : fw::Dialog(MissedAppointmentsTemplate, owner), missed_(missed) {
    AddCommands({
        CMainFrame::HelpButtonCommand(missedctl::Help, MissedAppointmentsHelpContext),
        CMainFrame::HelpButtonCommand(fw::cmd::Help, MissedAppointmentsHelpContext),  // F1
    });
}

bool CMissedAppointmentsDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    fw::Control list = GetControl(missedctl::List);
    for (const MissedAppointment& entry : MissedInDateOrder(missed_, CurrentMonth(), CurrentDay()))
        list.AddString(entry.text);
    return true;
}

void CMissedAppointmentsDlg::OnOK() {
    TableEventRows rows;
    MarkMissedForPurge(rows, missed_);
    EndDialog(fw::IdOk);
}

}  // namespace knot
