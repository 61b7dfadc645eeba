#include "platform/joysticks.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/config_file.h"
#include "console/cvars.h"
#include "platform/app_bridge.h"
#include "platform/application.h"
#include "platform/event_queue.h"
#include "utility/system_hooks.h"

CVARD(Bool, use_joystick, false, Archived | GlobalSection, "enables input from the joystick if it is present")

namespace
{

// Below this a dead zone would divide by almost nothing.
constexpr float MinDeadZone = 0.000001f;
// Key codes of the hat directions (POV1Up ...) and axis directions
// (Axis1Plus ...); only the first four hats and eight axes have names.
constexpr int FirstHatKey = 392;
constexpr int FirstAxisKey = 412;
constexpr int NamedHats = 4;
constexpr int NamedAxes = 8;

struct JoystickAxis
{
	FString Label;
	float DeadZone = 0.25f;
	float Scale = 1.0f;
	int MappedAxis = -1;
	double Position = 0;
	uint8_t ButtonBits = 0;
};

// Stored and script-given game axes outside the five slots of I_GetAxes
// would index past them.
int ValidGameAxis(int gameaxis)
{
	return gameaxis < -1 || gameaxis >= NUM_JOYAXIS ? -1 : gameaxis;
}

class SDLInputJoystick : public IJoystickConfig
{
public:
	static constexpr int DefaultAxes[5] = {3, 2, -1, 0, 1};

	explicit SDLInputJoystick(int index) : Index(index), Handle(SDL_JoystickOpen(index))
	{
		if (Handle == nullptr)
			return;
		AxisCount = SDL_JoystickNumAxes(Handle);
		HatCount = SDL_JoystickNumHats(Handle);
		// SDL reports -1 for a failed query.
		if (AxisCount < 0)
			AxisCount = 0;
		if (HatCount < 0)
			HatCount = 0;
		ResetToDefaults();
	}

	~SDLInputJoystick() override
	{
		if (Handle == nullptr)
			return;
		M_SaveJoystickConfig(this);
		SDL_JoystickClose(Handle);
	}

	SDLInputJoystick(const SDLInputJoystick&) = delete;
	SDLInputJoystick& operator=(const SDLInputJoystick&) = delete;

	bool IsOpen() const { return Handle != nullptr; }
	// The application opened this device as a game controller and posts its
	// pad keys and stick values itself.
	bool DrivenByApplication() const
	{
		return Handle != nullptr && I_Application().DrivesJoystick(SDL_JoystickInstanceID(Handle));
	}

	FString GetName() override
	{
		const char* name = SDL_JoystickName(Handle);
		return name != nullptr ? FString(name) : FString();
	}
	float GetSensitivity() override { return Sensitivity; }
	void SetSensitivity(float scale) override { Sensitivity = scale; }

	int GetNumAxes() override { return AxisCount + 2 * HatCount; }
	float GetAxisDeadZone(int axis) override { return HasAxis(axis) ? Axes[axis].DeadZone : 0; }
	int GetAxisMap(int axis) override { return HasAxis(axis) ? Axes[axis].MappedAxis : -1; }
	const char* GetAxisName(int axis) override { return HasAxis(axis) ? Axes[axis].Label.GetChars() : ""; }
	float GetAxisScale(int axis) override { return HasAxis(axis) ? Axes[axis].Scale : 0; }

	void SetAxisDeadZone(int axis, float zone) override
	{
		if (HasAxis(axis))
			Axes[axis].DeadZone = std::clamp(zone, MinDeadZone, 1.0f);
	}
	void SetAxisMap(int axis, int gameaxis) override
	{
		if (HasAxis(axis))
			Axes[axis].MappedAxis = ValidGameAxis(gameaxis);
	}
	void SetAxisScale(int axis, float scale) override
	{
		if (HasAxis(axis))
			Axes[axis].Scale = scale;
	}

	bool GetEnabled() override { return Enabled; }
	void SetEnabled(bool enabled) override { Enabled = enabled; }
	bool AllowsEnabledInBackground() override { return false; }
	bool GetEnabledInBackground() override { return false; }
	void SetEnabledInBackground(bool) override {}

	bool SensitivityIsDefault() override { return Sensitivity == 1.0f; }
	bool AxisDeadZoneIsDefault(int axis) override { return !HasAxis(axis) || Axes[axis].DeadZone <= MinDeadZone; }
	bool AxisMapIsDefault(int axis) override
	{
		if (!HasAxis(axis))
			return true;
		return Axes[axis].MappedAxis == (axis < 5 ? DefaultAxes[axis] : -1);
	}
	bool AxisScaleIsDefault(int axis) override { return !HasAxis(axis) || Axes[axis].Scale == 1.0f; }

	void ResetToDefaults() override
	{
		Axes.Clear();
		const int count = GetNumAxes();
		for (int i = 0; i < count; i++)
		{
			JoystickAxis axis;
			if (i < AxisCount)
			{
				axis.Label.Format("Axis %d", i + 1);
			}
			else
			{
				const int hatAxis = i - AxisCount;
				axis.Label.Format("Hat %d (%c)", hatAxis / 2 + 1, hatAxis % 2 == 0 ? 'x' : 'y');
			}
			axis.MappedAxis = i < 5 ? DefaultAxes[i] : -1;
			Axes.Push(axis);
		}
	}

	FString GetConfigKey() override
	{
		FString key;
		key.Format("JS:%d", Index);
		return key;
	}

	void ProcessInput()
	{
		uint8_t bits = 0;
		for (int i = 0; i < AxisCount; i++)
		{
			JoystickAxis& axis = Axes[i];
			axis.Position = SDL_JoystickGetAxis(Handle, i) / 32767.0;
			axis.Position = Joy_RemoveDeadZone(axis.Position, axis.DeadZone, &bits);
			// Axes 0 and 1 of a real stick make their keys together below.
			if (AxisCount == 1 || (i >= 2 && i < NamedAxes))
			{
				Joy_GenerateButtonEvents(axis.ButtonBits, bits, 2, FirstAxisKey + 2 * i);
				axis.ButtonBits = bits;
			}
		}
		if (AxisCount > 1)
		{
			const int buttons = Joy_XYAxesToButtons(Axes[0].Position, Axes[1].Position);
			Joy_GenerateButtonEvents(Axes[0].ButtonBits, buttons, 4, FirstAxisKey);
			Axes[0].ButtonBits = uint8_t(buttons);
		}
		for (int h = 0; h < HatCount; h++)
		{
			const uint8_t state = SDL_JoystickGetHat(Handle, h);
			JoystickAxis& xAxis = Axes[AxisCount + 2 * h];
			JoystickAxis& yAxis = Axes[AxisCount + 2 * h + 1];
			yAxis.Position = (state & SDL_HAT_UP) ? -1.0 : (state & SDL_HAT_DOWN) ? 1.0 : 0.0;
			xAxis.Position = (state & SDL_HAT_RIGHT) ? 1.0 : (state & SDL_HAT_LEFT) ? -1.0 : 0.0;
			if (h < NamedHats)
			{
				Joy_GenerateButtonEvents(xAxis.ButtonBits, state, 4, FirstHatKey + 4 * h);
				xAxis.ButtonBits = state;
			}
		}
	}

	void AddAxes(float axes[NUM_JOYAXIS]) const
	{
		for (unsigned i = 0; i < Axes.Size(); i++)
		{
			const int mapped = Axes[i].MappedAxis;
			if (mapped >= 0 && mapped < NUM_JOYAXIS)
				axes[mapped] -= float(Axes[i].Position * Sensitivity * Axes[i].Scale);
		}
	}

private:
	bool HasAxis(int axis) const { return axis >= 0 && unsigned(axis) < Axes.Size(); }

	int Index;
	SDL_Joystick* Handle;
	float Sensitivity = 1.0f;
	bool Enabled = true;
	TArray<JoystickAxis> Axes;
	int AxisCount = 0;
	int HatCount = 0;
};

class SDLInputJoystickList
{
public:
	SDLInputJoystickList()
	{
		const int count = SDL_NumJoysticks();
		for (int i = 0; i < count; i++)
		{
			auto* device = new SDLInputJoystick(i);
			if (device->IsOpen())
				Devices.Push(device);
			else
				delete device;
		}
	}
	~SDLInputJoystickList()
	{
		for (SDLInputJoystick* device : Devices)
			delete device;
	}
	SDLInputJoystickList(const SDLInputJoystickList&) = delete;
	SDLInputJoystickList& operator=(const SDLInputJoystickList&) = delete;

	TArray<SDLInputJoystick*> Devices;
};

SDLInputJoystickList* JoystickList = nullptr;

FConfigFile* CurrentConfig()
{
	return SystemHooks.GetConfig != nullptr ? SystemHooks.GetConfig() : nullptr;
}

FString AxisKey(int axis, const char* what)
{
	FString key;
	key.Format("Axis%u%s", unsigned(axis), what);
	return key;
}

}

void I_StartupJoysticks()
{
	if (JoystickList != nullptr)
		return;
	if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0)
		return;
	JoystickList = new SDLInputJoystickList;
}

void I_ShutdownInput()
{
	if (JoystickList == nullptr)
		return;
	delete JoystickList;
	JoystickList = nullptr;
	SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void I_GetJoysticks(TArray<IJoystickConfig*>& sticks)
{
	sticks.Clear();
	if (JoystickList == nullptr)
		return;
	for (SDLInputJoystick* device : JoystickList->Devices)
	{
		M_LoadJoystickConfig(device);
		sticks.Push(device);
	}
}

void I_GetAxes(float axes[NUM_JOYAXIS])
{
	for (int i = 0; i < NUM_JOYAXIS; i++)
		axes[i] = 0;
	IOS_HandleJoystickAxes(axes);
	if (!use_joystick || JoystickList == nullptr)
		return;
	for (const SDLInputJoystick* device : JoystickList->Devices)
	{
		if (!device->DrivenByApplication())
			device->AddAxes(axes);
	}
}

void I_ProcessJoysticks()
{
	if (!use_joystick || JoystickList == nullptr)
		return;
	for (SDLInputJoystick* device : JoystickList->Devices)
	{
		if (device->GetEnabled() && !device->DrivenByApplication())
			device->ProcessInput();
	}
}

IJoystickConfig* I_UpdateDeviceList()
{
	return nullptr;
}

bool M_LoadJoystickConfig(IJoystickConfig* joy)
{
	FConfigFile* config = CurrentConfig();
	joy->ResetToDefaults();
	if (config == nullptr)
		return false;
	const FString section = "Joy:" + joy->GetConfigKey();
	if (!config->SetSection(section.GetChars()))
		return false;
	if (const char* value = config->GetValueForKey("Enabled"))
		joy->SetEnabled(atoi(value) != 0);
	if (joy->AllowsEnabledInBackground())
	{
		if (const char* value = config->GetValueForKey("EnabledInBackground"))
			joy->SetEnabledInBackground(atoi(value) != 0);
	}
	if (const char* value = config->GetValueForKey("Sensitivity"))
		joy->SetSensitivity(float(atof(value)));
	const int count = joy->GetNumAxes();
	for (int i = 0; i < count; i++)
	{
		if (const char* value = config->GetValueForKey(AxisKey(i, "deadzone").GetChars()))
			joy->SetAxisDeadZone(i, float(atof(value)));
		if (const char* value = config->GetValueForKey(AxisKey(i, "scale").GetChars()))
			joy->SetAxisScale(i, float(atof(value)));
		if (const char* value = config->GetValueForKey(AxisKey(i, "map").GetChars()))
			joy->SetAxisMap(i, ValidGameAxis(atoi(value)));
	}
	return true;
}

void M_SaveJoystickConfig(IJoystickConfig* joy)
{
	FConfigFile* config = CurrentConfig();
	if (config == nullptr)
		return;
	const FString section = "Joy:" + joy->GetConfigKey();
	if (!config->SetSection(section.GetChars(), true))
		return;
	config->ClearCurrentSection();
	FString value;
	if (!joy->GetEnabled())
		config->SetValueForKey("Enabled", "0");
	if (joy->AllowsEnabledInBackground() && joy->GetEnabledInBackground())
		config->SetValueForKey("EnabledInBackground", "1");
	if (!joy->SensitivityIsDefault())
	{
		value.Format("%g", joy->GetSensitivity());
		config->SetValueForKey("Sensitivity", value.GetChars());
	}
	const int count = joy->GetNumAxes();
	for (int i = 0; i < count; i++)
	{
		if (!joy->AxisDeadZoneIsDefault(i))
		{
			value.Format("%g", joy->GetAxisDeadZone(i));
			config->SetValueForKey(AxisKey(i, "deadzone").GetChars(), value.GetChars());
		}
		if (!joy->AxisScaleIsDefault(i))
		{
			value.Format("%g", joy->GetAxisScale(i));
			config->SetValueForKey(AxisKey(i, "scale").GetChars(), value.GetChars());
		}
		if (!joy->AxisMapIsDefault(i))
		{
			value.Format("%d", joy->GetAxisMap(i));
			config->SetValueForKey(AxisKey(i, "map").GetChars(), value.GetChars());
		}
	}
	if (config->SectionIsEmpty())
		config->DeleteCurrentSection();
}

double Joy_RemoveDeadZone(double axisval, double deadzone, uint8_t* buttons)
{
	uint8_t bits = 0;
	double result = 0;
	if (fabs(axisval) >= deadzone)
	{
		bits = axisval >= 0 ? 1 : 2;
		// A dead zone of the whole range leaves nothing to scale: only full
		// deflection counts, and it counts as full.
		if (deadzone >= 1)
			result = axisval >= 0 ? 1.0 : -1.0;
		else if (axisval >= 0)
			result = (axisval - deadzone) / (1 - deadzone);
		else
			result = (axisval + deadzone) / (1 - deadzone);
	}
	if (buttons != nullptr)
		*buttons = bits;
	return result;
}

int Joy_XYAxesToButtons(double x, double y)
{
	if (x == 0 && y == 0)
		return 0;
	static const int octantButtons[8] = {1, 5, 4, 6, 2, 10, 8, 9};
	double angle = atan2(y, x);
	if (angle < 0)
		angle += 2 * M_PI;
	const int octant = int((angle + M_PI / 8) * (4 / M_PI)) % 8;
	return octantButtons[octant];
}

namespace
{

// A key-down or key-up event for each button that changed, with the key
// keyOf gives the button's number.
template <class KeyOf>
void PostButtonChanges(int oldbuttons, int newbuttons, int numbuttons, KeyOf keyOf)
{
	const int changed = oldbuttons ^ newbuttons;
	if (changed == 0)
		return;
	for (int i = 0; i < numbuttons; i++)
	{
		if ((changed & (1 << i)) == 0)
			continue;
		event_t event;
		event.type = (newbuttons & (1 << i)) ? EV_KeyDown : EV_KeyUp;
		event.data1 = int16_t(keyOf(i));
		D_PostEvent(&event);
	}
}

}

void Joy_GenerateButtonEvents(int oldbuttons, int newbuttons, int numbuttons, int base)
{
	PostButtonChanges(oldbuttons, newbuttons, numbuttons, [base](int button) { return base + button; });
}

void Joy_GenerateButtonEvents(int oldbuttons, int newbuttons, int numbuttons, const int* keys)
{
	PostButtonChanges(oldbuttons, newbuttons, numbuttons, [keys](int button) { return keys[button]; });
}
