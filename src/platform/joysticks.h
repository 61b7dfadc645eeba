#pragma once
// Game controllers as the rest of the engine sees them.

class IJoystickConfig;

// Re-reads the set of connected controllers after a device change; returns
// the one whose options the joystick menu should show, null for none.
IJoystickConfig* I_UpdateDeviceList();
