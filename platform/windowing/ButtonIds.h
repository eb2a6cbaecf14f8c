// The numbers of the standard buttons, which are also the results of dialogs and message boxes.
#pragma once

namespace platform {

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

}  // namespace platform
