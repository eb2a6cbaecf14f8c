// The splash window: a small captionless window with the large icon, shown while knot starts.
#pragma once

#include "framework/Dialog.h"
#include "ui/CLargeIcon.h"

namespace knot {

// Template 115, created modeless over the main window by the application object, which
// destroys it when the splash phase ends.
class CSplashDialog : public fw::Dialog {
public:
    CSplashDialog();
    bool OnInitDialog() override;
    void OnDrawItem(fw::DrawItemInfo& item) override;

private:
    CLargeIcon icon_;
};

}  // namespace knot
