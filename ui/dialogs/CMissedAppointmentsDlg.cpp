// The missed-appointments dialog: the list of missed appointments and the marking of them all for the purge.
#include "ui/dialogs/CMissedAppointmentsDlg.h"

#include "storage/EventsFiles.h"
#include "storage/Purge.h"
#include "ui/CMainFrame.h"

namespace knot {

CMissedAppointmentsDlg::CMissedAppointmentsDlg(const std::vector<MissedAppointment>& missed, QWidget* owner)
    : fw::Dialog(MissedAppointmentsTemplate, owner), missed_(missed) {
    AddCommands({
        CMainFrame::HelpButtonCommand(missedctl::Help, MissedAppointmentsHelpContext),
    });
}

bool CMissedAppointmentsDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    fw::Control list = GetControl(missedctl::List);
    for (const MissedAppointment& entry : missed_) list.AddString(entry.text);
    return true;
}

void CMissedAppointmentsDlg::OnOK() {
    TableEventRows rows;
    MarkMissedForPurge(rows, missed_);
    EndDialog(fw::IdOk);
}

}  // namespace knot
