#pragma once
// An application side for the tests of the engine's bridge: the stick, the
// aiming deltas and the modal message are plain fields the test sets and
// reads; it is the application in charge while it lives.

#include <string>

#include "platform/application.h"

namespace testsupport
{

class FakeApplication final : public IApplication
{
public:
	FakeApplication() { I_SetApplication(this); }
	~FakeApplication() override { I_SetApplication(nullptr); }
	FakeApplication(const FakeApplication&) = delete;
	FakeApplication& operator=(const FakeApplication&) = delete;

	void StickAxes(float& x, float& y) override
	{
		x = stickX;
		y = stickY;
	}
	uint8_t& StickKeys() override { return stickKeys; }
	void AimDeltas(int& dx, int& dy) override
	{
		dx = aimX;
		dy = aimY;
	}
	void GyroDeltas(int& dx, int& dy) override
	{
		dx = gyroX;
		dy = gyroY;
	}
	void ShowModal(const char* title, const char* message) override
	{
		modalTitle = title != nullptr ? title : "";
		modalMessage = message != nullptr ? message : "";
		modalShown = true;
	}
	bool ModalCancelled() override { return modalCancelled; }
	void DismissModal() override { modalShown = false; }
	void StartAnnouncing(int port) override { announcedPort = port; }
	void StopAnnouncing() override { announcedPort = 0; }
	float AimSensitivity() override { return aimSensitivity; }
	void ControllerInput() override { controllerInputs++; }
	void HandleControllerInput() override { controllerFrames++; }
	bool DrivesJoystick(int32_t instanceId) override { return instanceId == drivenJoystick; }
	void WindowCreated(const std::shared_ptr<View>&) override { windowsCreated++; }
	bool ControllerEvent(const SDL_Event&) override { return ++controllerEvents, true; }
	void HardwareKeyPressed() override { hardwareKeys++; }
	void TouchLayerShown() override { layersShown++; }

	float stickX = 0, stickY = 0;
	uint8_t stickKeys = 0;
	int aimX = 0, aimY = 0, gyroX = 0, gyroY = 0;
	std::string modalTitle, modalMessage;
	bool modalShown = false, modalCancelled = false;
	int announcedPort = 0;
	float aimSensitivity = 1;
	int hardwareKeys = 0;
	int layersShown = 0;
	int controllerInputs = 0;
	int controllerFrames = 0;
	int windowsCreated = 0;
	int controllerEvents = 0;
	// No SDL instance id is negative.
	int32_t drivenJoystick = -1;
};

}
