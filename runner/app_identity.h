// Who the program is to the desktop: its application id (also its program name, so its windows carry
// the class "Io.tovra" and the desktop entry io.tovra.desktop names them) and the name people see.
#pragma once

inline constexpr char kAppId[] = "io.tovra";
inline constexpr char kAppName[] = "Tovra";
