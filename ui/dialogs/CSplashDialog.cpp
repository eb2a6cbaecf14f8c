// The splash window (template 115) with the large program icon.
#include "ui/dialogs/CSplashDialog.h"

#include "resources/DialogIds.h"

namespace knot {

CSplashDialog::CSplashDialog() : fw::Dialog(SplashTemplate) {}

bool CSplashDialog::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    icon_.Attach(*this, LargeIconControl);
    icon_.SizeToContent();
    CenterWindow();
    return true;
}

void CSplashDialog::OnDrawItem(fw::DrawItemInfo& item) {
    if (item.controlId == icon_.ControlId()) icon_.Draw(item);
}

}  // namespace knot
