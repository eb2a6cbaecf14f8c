// The framework's standard command numbers, control identifiers and prompt strings.
#pragma once

#include "platform/windowing/ButtonIds.h"

namespace fw {

namespace cmd {
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditPaste = 57637;
inline constexpr int EditUndo = 57643;
inline constexpr int AppAbout = 57664;
inline constexpr int AppExit = 57665;
inline constexpr int HelpContents = 57666;
inline constexpr int HelpOnHelp = 57667;
inline constexpr int Help = 57669;
inline constexpr int NextPane = 57680;
inline constexpr int PreviousPane = 57681;
}  // namespace cmd

// Identifiers of the frame's bars.
inline constexpr int ToolBarId = 59392;
inline constexpr int StatusBarId = 59393;

// String-table entries the frame uses: the idle text of the prompt line, the application title.
inline constexpr int IdleMessageString = 57345;
inline constexpr int AppTitleString = 57344;

using platform::IdCancel;
using platform::IdNo;
using platform::IdOk;
using platform::IdYes;

}  // namespace fw
