#pragma once
// The application around the engine (its touch controls, launcher settings
// and game announcements), as the engine's bridge reaches it. The program's
// entry hands the application's side to I_SetApplication at start-up; until
// then, and in programs without the application, the engine sees a still
// stick, no aiming deltas, no modal messages or announcements and an aim
// sensitivity of 1.

#include <cstdint>
#include <memory>

class View;
union SDL_Event;

class IApplication
{
public:
	virtual ~IApplication() = default;

	// The on-screen stick's axes, each -1 to 1.
	virtual void StickAxes(float& x, float& y) = 0;
	// The direction keys the bridge last posted for the stick; the
	// application keeps them between frames.
	virtual uint8_t& StickKeys() = 0;
	// Aiming deltas of touch drags and of the gyroscope since the
	// application last cleared them; the engine only reads them.
	virtual void AimDeltas(int& dx, int& dy) = 0;
	virtual void GyroDeltas(int& dx, int& dy) = 0;
	// The message shown over the game while the engine waits in a network
	// start.
	virtual void ShowModal(const char* title, const char* message) = 0;
	virtual bool ModalCancelled() = 0;
	virtual void DismissModal() = 0;
	// Announcing a hosted game on the given port to players looking for one.
	virtual void StartAnnouncing(int port) = 0;
	virtual void StopAnnouncing() = 0;
	// The factor on the pointer's relative motion from the launcher's
	// control options.
	virtual float AimSensitivity() = 0;
	// A game-controller button was recognised: the on-screen keyboard hides.
	virtual void ControllerInput() = 0;
	// The engine's per-frame call to the application's controller handler.
	virtual void HandleControllerInput() = 0;
	// Whether the application drives the SDL joystick of this instance id as
	// a game controller; the engine's joystick code then leaves it alone, so
	// one pad never posts both the pad keys and the joystick keys.
	virtual bool DrivesJoystick(int32_t instanceId) = 0;
	// The game window exists, and the root view of the touch layer over it:
	// the application lays its controls and on-screen keyboard over it. They
	// are made once per process; a later window gets the same ones.
	virtual void WindowCreated(const std::shared_ptr<View>& rootView) = 0;
	// An SDL game-controller event from the engine's input pump; true when
	// a pad of the application's took it.
	virtual bool ControllerEvent(const SDL_Event& event) = 0;
	// A key of the hardware keyboard went down (not a repeat): whoever plays
	// with keys has no use for the touch controls over the view.
	virtual void HardwareKeyPressed() = 0;
	// The touch layer of a new window was drawn for the first time: only
	// now does the user see the controls (the engine may load for seconds
	// between making the window and drawing into it).
	virtual void TouchLayerShown() = 0;
};

// The application in charge; never null.
IApplication& I_Application();
// Installs the application's side, or (null) the engine's own stand-in.
void I_SetApplication(IApplication* application);
