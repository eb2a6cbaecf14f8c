// Control binding: handles on a window's controls by id, and the exchange of values with them.
#pragma once

#include "platform/windowing/ControlPanel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// A handle on one control of a dialog or form (the panel and the id). A handle on a missing
// panel or an unknown id is valid to use: its setters do nothing and its getters return empty
// values, so a failed binding never crashes.
class Control {
public:
    Control() = default;
    Control(platform::ControlPanel* panel, int id) : panel_(panel), id_(id) {}

    bool IsValid() const { return panel_ && panel_->hasControl(id_); }
    int Id() const { return id_; }
    QWidget* Widget() const { return panel_ ? panel_->control(id_) : nullptr; }

    std::string GetText() const;
    void SetText(std::string_view text);
    void SetTextLimit(int maxChars);
    void SelectText(int start = 0, int end = -1);
    int GetCheck() const;
    void SetCheck(int state);
    void Enable(bool enabled = true);
    bool IsEnabled() const;
    void Show(bool visible = true);
    bool IsVisible() const;
    void SetFocus();

    // Lists.
    int AddString(std::string_view text, std::intptr_t data = 0);
    int InsertString(int index, std::string_view text, std::intptr_t data = 0);
    bool DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    std::string GetItemText(int index) const;
    std::intptr_t GetItemData(int index) const;
    void SetItemData(int index, std::intptr_t data);
    // The text a screen reader reads for an item (of a list that draws its items itself).
    void SetItemAccessibleText(int index, std::string_view text);
    int GetCurSel() const;
    void SetCurSel(int index);
    int FindStringExact(std::string_view text) const;
    int GetTopIndex() const;
    QRect GetItemRect(int index) const;
    int GetItemHeight() const;
    void Invalidate();

private:
    platform::ControlPanel* panel_ = nullptr;
    int id_ = 0;
};

// Moves values between members and controls: loading (members -> controls) or saving
// (controls -> members). A failed save (a number that does not parse) shows a message, puts the
// focus on the control and marks the exchange failed; the remaining calls then do nothing.
class DataExchange {
public:
    DataExchange(platform::ControlPanel& panel, bool saving) : panel_(panel), saving_(saving) {}

    bool IsSaving() const { return saving_; }
    bool Failed() const { return failed_; }

    // Text of an edit or static; maxLength > 0 limits the edit when loading and cuts when saving.
    void Text(int id, std::string& value, std::size_t maxLength = 0);
    // A whole number in an edit; saving fails on an empty or non-numeric text or one outside
    // [minValue, maxValue], with the message "Please enter a whole number." (or "... between
    // %d and %d.").
    void Number(int id, int& value, int minValue = -32768, int maxValue = 32767);
    // Check box state 0/1.
    void Check(int id, int& value);
    // The index of the checked radio button among the group starting at firstId (the radio
    // buttons that follow it in the template up to the next group start); -1 for none.
    void Radio(int firstId, int& index);
    // A list's selected index (-1 for none) or the selected item's text.
    void ListIndex(int id, int& index);
    void ListText(int id, std::string& value);
    // Marks the exchange failed and puts the focus on the control.
    void Fail(int id);

private:
    platform::ControlPanel& panel_;
    bool saving_;
    bool failed_ = false;
};

}  // namespace fw
