#pragma once
// Game controllers as the rest of the engine sees them: their axes feed the
// five game axes of the tic command builder, their buttons, hats and axis
// deflections arrive as bindable keys, and each one keeps its settings in a
// "Joy:JS:<n>" section of the configuration file.

#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

// The settings of one controller, as the joystick menu and the scripts see
// them.
class IJoystickConfig
{
public:
	virtual ~IJoystickConfig() = default;

	virtual FString GetName() = 0;
	virtual float GetSensitivity() = 0;
	virtual void SetSensitivity(float scale) = 0;

	virtual int GetNumAxes() = 0;
	virtual float GetAxisDeadZone(int axis) = 0;
	virtual int GetAxisMap(int axis) = 0;
	virtual const char* GetAxisName(int axis) = 0;
	virtual float GetAxisScale(int axis) = 0;

	virtual void SetAxisDeadZone(int axis, float zone) = 0;
	virtual void SetAxisMap(int axis, int gameaxis) = 0;
	virtual void SetAxisScale(int axis, float scale) = 0;

	virtual bool GetEnabled() = 0;
	virtual void SetEnabled(bool enabled) = 0;

	virtual bool AllowsEnabledInBackground() = 0;
	virtual bool GetEnabledInBackground() = 0;
	virtual void SetEnabledInBackground(bool enabled) = 0;

	virtual bool SensitivityIsDefault() = 0;
	virtual bool AxisDeadZoneIsDefault(int axis) = 0;
	virtual bool AxisMapIsDefault(int axis) = 0;
	virtual bool AxisScaleIsDefault(int axis) = 0;

	virtual void ResetToDefaults() = 0;

	virtual FString GetConfigKey() = 0;
};

// Number of game axes I_GetAxes fills; 2 is forward movement, 3 sideways.
constexpr int NUM_JOYAXIS = 5;

void I_StartupJoysticks();
// Closes every controller (saving its settings) and stops the joystick
// subsystem.
void I_ShutdownInput();
// The connected controllers, each with its settings freshly loaded.
void I_GetJoysticks(TArray<IJoystickConfig*>& sticks);
// The five game axes of this tic: the on-screen stick plus every mapped
// controller axis.
void I_GetAxes(float axes[NUM_JOYAXIS]);
// Reads every enabled controller and posts its key events.
void I_ProcessJoysticks();
// Controllers are enumerated once at start-up; always null.
IJoystickConfig* I_UpdateDeviceList();

bool M_LoadJoystickConfig(IJoystickConfig* joy);
void M_SaveJoystickConfig(IJoystickConfig* joy);

// The deflection beyond the dead zone, scaled back to -1..1; buttons (may be
// null) gets 1 for a positive, 2 for a negative deflection, 0 inside the zone.
double Joy_RemoveDeadZone(double axisval, double deadzone, uint8_t* buttons);
// The direction of a two-axis stick as button bits: 1 +x, 2 -x, 4 +y, 8 -y.
int Joy_XYAxesToButtons(double x, double y);
// Posts a key down or up for every bit that differs between the two states.
void Joy_GenerateButtonEvents(int oldbuttons, int newbuttons, int numbuttons, int base);
void Joy_GenerateButtonEvents(int oldbuttons, int newbuttons, int numbuttons, const int* keys);

EXTERN_CVAR(Bool, use_joystick)
