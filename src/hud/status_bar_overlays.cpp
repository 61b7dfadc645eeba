// The view border, the automap's text, the log box, the network notices and
// the alternative HUD around the status bar. Their drawing arrives with the
// borders and overlays; until then each pass draws nothing.

#include "hud/status_bar.h"

void DBaseStatusBar::RefreshViewBorder() {}
void DBaseStatusBar::RefreshBackground() const {}
void DBaseStatusBar::DrawLog() {}
void DBaseStatusBar::DrawConsistancy() const {}
void DBaseStatusBar::DrawWaiting() const {}
void DBaseStatusBar::DoDrawAutomapHUD(int, int) {}
void DBaseStatusBar::CreateAltHUD() {}
void DBaseStatusBar::DrawAltHUD() {}
