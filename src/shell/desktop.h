#pragma once
// Desktop preservation: the desktop icons' positions and the other windows' placements are recorded
// before full screen and put back after it. On Linux the platform can reach neither, so the saves fail
// quietly and nothing is restored.
#include <cstdint>

int APPinitDesktopAccess();
int APPfreeDesktopAccess();
int APPsaveDesktop();
int APPrestoreDesktop();
int APPsaveIcons();
int APPrestoreIcons();
int APPsaveWindows();
int APPrestoreWindows();
