// The Preferences dialog (template 108): the nine settings the user may change without editing KNOT.INI.
#pragma once

#include "core/Preferences.h"
#include "framework/Dialog.h"
#include "resources/DialogIds.h"

namespace knot {

inline constexpr int PreferencesHelpContext = 7;

// Opens with the settings as KNOT.INI holds them now, and "Remind me at appointment times" checked
// when the notifier starts with the session; OK turns that on or off for the user. OK refuses a look-ahead above 365 days
// (message 57463) and a separator KNOT.INI cannot hold (57490), leaving the dialog open and
// writing nothing; otherwise it writes all nine and hands them back. Cancel writes nothing.
class CPreferencesDlg : public fw::ResultDialog<Preferences> {
public:
    explicit CPreferencesDlg(QWidget* owner = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

private:
    Preferences FromControls();
    bool remindAtTimes_ = false;  // as the dialog opened
};

}  // namespace knot
