#include "platform/application.h"

namespace
{

class FNoApplication final : public IApplication
{
public:
	void StickAxes(float& x, float& y) override { x = y = 0; }
	uint8_t& StickKeys() override { return stickKeys; }
	void AimDeltas(int& dx, int& dy) override { dx = dy = 0; }
	void GyroDeltas(int& dx, int& dy) override { dx = dy = 0; }
	void ShowModal(const char*, const char*) override {}
	bool ModalCancelled() override { return false; }
	void DismissModal() override {}
	void StartAnnouncing(int) override {}
	void StopAnnouncing() override {}
	float AimSensitivity() override { return 1; }
	void ControllerInput() override {}
	void HandleControllerInput() override {}
	bool DrivesJoystick(int32_t) override { return false; }
	void WindowCreated(const std::shared_ptr<View>&) override {}
	bool ControllerEvent(const SDL_Event&) override { return false; }
	void HardwareKeyPressed() override {}
	void TouchLayerShown() override {}

private:
	uint8_t stickKeys = 0;
};

FNoApplication NoApplication;
IApplication* CurrentApplication = &NoApplication;

}

IApplication& I_Application()
{
	return *CurrentApplication;
}

void I_SetApplication(IApplication* application)
{
	CurrentApplication = application != nullptr ? application : &NoApplication;
}
