// The ids of setup's dialog templates and of the controls its code addresses.
#pragma once

namespace setup {

inline constexpr int OptionsDialog = 102;       // the choice of automatic start, or uninstall
inline constexpr int InstalledDialog = 104;
inline constexpr int CopyDialog = 105;
inline constexpr int InstallDirDialog = 106;
inline constexpr int UninstalledDialog = 107;
inline constexpr int CannotUninstallDialog = 108;
inline constexpr int AbortDialog = 109;

// Dialog 102's radio buttons.
inline constexpr int NoAutostartButton = 1001;
inline constexpr int EveryStartButton = 1002;
inline constexpr int OnceADayButton = 1003;
inline constexpr int UninstallButton = 1004;

inline constexpr int InstallDirEdit = 209;      // dialog 106
inline constexpr int ProgressBarStatic = 207;   // dialog 105
inline constexpr int CopyingNameStatic = 208;   // dialog 105

// The longest installation directory that can be typed.
inline constexpr int InstallDirLimit = 124;

}  // namespace setup
