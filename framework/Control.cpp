// Control handles and the exchange of member values with controls.
#include "framework/Control.h"

#include "platform/Text.h"
#include "platform/windowing/MessageBoxes.h"

#include <charconv>

namespace fw {

// Control keeps just a panel pointer and an id: its calls go on to the panel, and without one they
// do nothing or return an empty value, 0, false or -1. DataExchange runs the same kind of calls in
// one of two directions, fixed when it is built: panel to members when saving, members to panel
// when loading. Its methods share failed_, which they test first, so the order of the calls
// decides which bad field is reported and which members were already stored by then.
std::string Control::GetText() const { return panel_ ? panel_->text(id_) : std::string(); }
void Control::SetText(std::string_view text) { if (panel_) panel_->setText(id_, text); }
void Control::SetTextLimit(int maxChars) { if (panel_) panel_->setTextLimit(id_, maxChars); }
void Control::SelectText(int start, int end) { if (panel_) panel_->selectText(id_, start, end); }
int Control::GetCheck() const { return panel_ ? panel_->checked(id_) : 0; }
void Control::SetCheck(int state) { if (panel_) panel_->setChecked(id_, state); }
void Control::Enable(bool enabled) { if (panel_) panel_->setControlEnabled(id_, enabled); }
bool Control::IsEnabled() const { return panel_ && panel_->isControlEnabled(id_); }
void Control::Show(bool visible) { if (panel_) panel_->setControlVisible(id_, visible); }
bool Control::IsVisible() const { return panel_ && panel_->isControlVisible(id_); }
void Control::SetFocus() { if (panel_) panel_->setFocusTo(id_); }
int Control::AddString(std::string_view text, std::intptr_t data) { return panel_ ? panel_->addItem(id_, text, data) : -1; }
int Control::InsertString(int index, std::string_view text, std::intptr_t data) {
    return panel_ ? panel_->insertItem(id_, index, text, data) : -1;
}
bool Control::DeleteString(int index) { return panel_ && panel_->deleteItem(id_, index); }
void Control::ResetContent() { if (panel_) panel_->clearItems(id_); }
int Control::GetCount() const { return panel_ ? panel_->itemCount(id_) : 0; }
std::string Control::GetItemText(int index) const { return panel_ ? panel_->itemText(id_, index) : std::string(); }
std::intptr_t Control::GetItemData(int index) const { return panel_ ? panel_->itemData(id_, index) : 0; }
void Control::SetItemData(int index, std::intptr_t data) { if (panel_) panel_->setItemData(id_, index, data); }
void Control::SetItemAccessibleText(int index, std::string_view text) {
    if (panel_) panel_->setItemAccessibleText(id_, index, text);
}
int Control::GetCurSel() const { return panel_ ? panel_->currentIndex(id_) : -1; }
void Control::SetCurSel(int index) { if (panel_) panel_->setCurrentIndex(id_, index); }
int Control::FindStringExact(std::string_view text) const { return panel_ ? panel_->findItemExact(id_, text) : -1; }
int Control::GetTopIndex() const { return panel_ ? panel_->topIndex(id_) : 0; }
QRect Control::GetItemRect(int index) const { return panel_ ? panel_->itemRect(id_, index) : QRect(); }
int Control::GetItemHeight() const { return panel_ ? panel_->itemHeight(id_) : 0; }
// Asks the panel to redraw the items and then updates the widget itself, which is looked up again
// here and may be null.
void Control::Invalidate() {
    if (!panel_) return;
    panel_->redrawItems(id_);
    if (QWidget* w = panel_->control(id_)) w->update();
}

// Nothing in this class clears failed_ again, so a retry needs a new DataExchange. Selecting the
// text after moving the focus lets the user type over the rejected entry.
void DataExchange::Fail(int id) {
    failed_ = true;
    panel_.setFocusTo(id);
    panel_.selectText(id);
}

void DataExchange::Text(int id, std::string& value, std::size_t maxLength) {
    if (failed_) return;
    if (saving_) {
        value = panel_.text(id);
        // The cut counts bytes of the std::string; a maxLength of 0 means no limit in both
        // directions.
        if (maxLength > 0 && value.size() > maxLength) value.resize(maxLength);
    } else {
        if (maxLength > 0) panel_.setTextLimit(id, static_cast<int>(maxLength));
        panel_.setText(id, value);
    }
}

// The member is assigned only on the last line, so a rejected entry leaves its old value in place.
void DataExchange::Number(int id, int& value, int minValue, int maxValue) {
    if (failed_) return;
    if (!saving_) {
        panel_.setText(id, std::to_string(value));
        return;
    }
    std::string text = panel_.text(id);
    const std::string trimmed = platform::Trimmed(text, " \t", " \t");
    long long parsed = 0;
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over by hand
    // and "+12" reads as 12.
    if (!trimmed.empty() && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, parsed);
    // Requiring ptr == last rejects trailing characters: "12abc" parses as 12 but stops at the
    // "a". Digits too long even for a long long set ec and get this first message too.
    bool ok = !trimmed.empty() && ec == std::errc() && ptr == last;
    if (!ok) {
        platform::ShowMessage(panel_.window(), "Please enter a whole number.", "", platform::MessageIcon::Exclamation);
        Fail(id);
        return;
    }
    // Parsing into a long long lets a value such as 40000 be compared with the limits before it is
    // narrowed. With the default range it fails here, and the cast below is reached only by values
    // that fit an int.
    if (parsed < minValue || parsed > maxValue) {
        platform::ShowMessage(panel_.window(),
                              "Please enter a whole number between " + std::to_string(minValue) + " and " +
                                  std::to_string(maxValue) + ".",
                              "", platform::MessageIcon::Exclamation);
        Fail(id);
        return;
    }
    value = static_cast<int>(parsed);
}

void DataExchange::Check(int id, int& value) {
    if (failed_) return;
    if (saving_)
        value = panel_.checked(id);
    else
        panel_.setChecked(id, value);
}

// The index is a position in the group, not a control id, so it depends on the order in which
// controlIds() lists the controls.
void DataExchange::Radio(int firstId, int& index) {
    if (failed_) return;
    // The group: firstId and the radio buttons after it up to the next group start.
    std::vector<int> group;
    bool in = false;
    for (int id : panel_.controlIds()) {
        if (id == firstId) {
            in = true;
            group.push_back(id);
            continue;
        }
        // Controls listed before firstId are skipped. After it, the first control that is not an
        // auto radio button, or one that starts a new group, ends the search.
        if (!in) continue;
        if (panel_.controlKind(id) != res::ControlKind::AutoRadioButton) break;
        if (panel_.controlStyle(id) & res::StyleGroup) break;
        group.push_back(id);
    }
    // If firstId is not on the panel the group is empty: saving then gives -1 and loading sets
    // nothing. With ids 10, 11, 12 and 11 checked, saving gives 1.
    if (saving_) {
        index = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (panel_.checked(group[i])) {
                index = static_cast<int>(i);
                break;
            }
    } else {
        // Every button is set, not just the chosen one, so an index of -1 clears the whole group.
        for (std::size_t i = 0; i < group.size(); ++i) panel_.setChecked(group[i], static_cast<int>(i) == index ? 1 : 0);
    }
}

void DataExchange::ListIndex(int id, int& index) {
    if (failed_) return;
    if (saving_)
        index = panel_.currentIndex(id);
    else
        panel_.setCurrentIndex(id, index);
}

void DataExchange::ListText(int id, std::string& value) {
    if (failed_) return;
    if (saving_) {
        int i = panel_.currentIndex(id);
        value = i < 0 ? std::string() : panel_.itemText(id, i);
    } else {
        // The member holds the text rather than a position, so the index is looked up afresh at
        // each load.
        panel_.setCurrentIndex(id, panel_.findItemExact(id, value));
    }
}

}  // namespace fw
