#pragma once
// Status bars defined in SBARINFO lumps.

class DBaseStatusBar;

// The SBARINFO script a new status bar is made from: 0 when the custom
// definition names no base game, 1 when it does; -1 when none is loaded.
int CustomStatusBarScript();
// A status bar of that script, or null.
DBaseStatusBar* CreateCustomStatusBar(int script);
