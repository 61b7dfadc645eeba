// The application's side of the engine's bridge: the touch controls' input
// holders, the keyboard controller over the game window, the launcher's
// control options and the game announcers, offered to the engine as its
// IApplication.

#include "controls/control_options.h"
#include "controls/game_controller_handler.h"
#include "controls/game_controllers.h"
#include "controls/input_holders.h"
#include "controls/keyboard_controller.h"
#include "controls/keyboard_layouts.h"
#include "controls/overlay_input.h"
#include "controls/system_modal_manager.h"
#include "launcher/screens/control_options_screen.h"
#include "main/hook_fills.h"
#include "main/keyboard_input.h"
#include "multiplayer/announcement.h"
#include "multiplayer/central_registry_client.h"
#include "notifications/notification_center.h"
#include "platform/application.h"
#include "platform/input_adapter.h"
#include "presenters/dialog_presenter.h"

namespace
{

// The keyboard controller over the game window, with both layouts wired to
// the adapter. Made on first use and kept to the end of the process, past
// the shared objects it observes, so it is never destroyed.
KeyboardControllerHost& KeyboardHost()
{
	static auto* const host = new KeyboardControllerHost([] {
		auto controller = std::make_shared<EmulatorKeyboardController>(leftKeyboardModel(), rightKeyboardModel());
		for (const auto& model : {controller->leftKeyboardModel(), controller->rightKeyboardModel()})
		{
			model->setDelegate(KeyboardInput());
			model->setModifierDelegate(KeyboardInput());
		}
		return controller;
	});
	return *host;
}

class FMirelApplication final : public IApplication
{
public:
	void StickAxes(float& x, float& y) override
	{
		const JoystickInputHolder& holder = JoystickInputHolder::shared();
		x = holder.axisX;
		y = holder.axisY;
	}
	uint8_t& StickKeys() override { return JoystickInputHolder::shared().buttonState; }
	void AimDeltas(int& dx, int& dy) override
	{
		const MouseInputHolder& holder = MouseInputHolder::shared();
		dx = int(holder.deltaX);
		dy = int(holder.deltaY);
	}
	void GyroDeltas(int& dx, int& dy) override
	{
		const MouseInputHolder& holder = MouseInputHolder::shared();
		dx = int(holder.gyroDeltaX);
		dy = int(holder.gyroDeltaY);
	}
	void ShowModal(const char* title, const char* message) override
	{
		SystemModalManager::shared().showMessageWithTitle(title != nullptr ? title : "", message != nullptr ? message : "");
	}
	bool ModalCancelled() override { return SystemModalManager::shared().isCancelled(); }
	void DismissModal() override { SystemModalManager::shared().dismiss(); }
	void StartAnnouncing(int port) override
	{
		BonjourServicePublisher::shared().startPublishingWithPort(port);
		CentralRegistryClient::shared().startPublishingWithPort(port);
	}
	void StopAnnouncing() override
	{
		BonjourServicePublisher::shared().stopPublishing();
		// The hosted game is over: it must not stay joinable in the registry.
		CentralRegistryClient::shared().unregisterGame();
	}
	float AimSensitivity() override { return ObjCControlOptionsViewModel::aimSensitivity(); }
	void ControllerInput() override
	{
		NotificationCenter::defaultCenter().post(VLMNotificationName::gameControllerDidInput);
	}
	void HandleControllerInput() override { GameControllerHandler::shared().handleInput(); }
	bool DrivesJoystick(int32_t instanceId) override { return GameControllerHandler::shared().drives(instanceId); }
	void WindowCreated(const std::shared_ptr<View>& rootView) override
	{
		KeyboardHost().windowCreated(rootView);
		// The engine's modal message goes over the window with the other
		// dialogs.
		SystemModalManager::shared().setRootViewController(WindowDialogs());
		StartControllers();
	}
	bool ControllerEvent(const SDL_Event& event) override
	{
		StartControllers();
		return GameControllers::shared().handle(event);
	}
	void TouchLayerShown() override
	{
		// The idle time before the move/aim hint counts from here.
		if (const std::shared_ptr<EmulatorKeyboardController>& controller = KeyboardHost().controller())
			controller->viewDidAppear();
	}
	void HardwareKeyPressed() override
	{
		if (const std::shared_ptr<EmulatorKeyboardController>& controller = KeyboardHost().controller())
			controller->pressesBegan(1);
	}

private:
	// The dialogs of the window, as the modal manager holds its presenter.
	// The shared presenter lives to the end of the process.
	static std::shared_ptr<ModalPresenter> WindowDialogs()
	{
		static const std::shared_ptr<ModalPresenter> dialogs(&DialogPresenter::shared(), [](ModalPresenter*) {});
		return dialogs;
	}
	// SDL reports the pads present once its game-controller layer starts;
	// the handler must be listening by then to take them.
	static void StartControllers()
	{
		static const bool started = (GameControllerHandler::shared(), GameControllers::shared().start());
		(void)started;
	}
};

// The touch overlay's presses, D-pad cells and stick releases, into the
// engine's adapter.
class FOverlayInput final : public OverlayInput
{
public:
	int keyForControl(int64_t control) const override { return IOSUtils::keyForControl(intptr_t(control)); }
	void handleGameControl(int64_t control, bool pressed) override
	{
		IOSUtils::shared().handleGameControl(intptr_t(control), pressed);
	}
	void handleOverlayDPad(DPadDirection direction) override { IOSUtils::shared().handleOverlayDPad(direction); }
	void handleLeftThumbstickDirectionalInput(int direction, bool pressed) override
	{
		IOSUtils::shared().handleLeftThumbstickDirectionalInput(direction, pressed);
	}
	void handleOverlayButtonName(const char* name, bool pressed) override
	{
		IOSUtils::shared().handleOverlayButtonName(name, pressed);
	}
};

// A game controller's elements, into the engine's adapter.
class FGameControllerInput final : public GameControllerInput
{
public:
	int keyForElement(GamepadElement element) const override { return IOSUtils::keyForElement(element); }
	void handleGameControllerInput(GamepadElement element, bool pressed) override
	{
		IOSUtils::shared().handleGameControllerInput(element, pressed);
	}
};

// The launcher's settings screen for the gear button, on the application's
// dialogs; made when first opened, as the dialogs and the main loop are.
class FControlOptionsPresenter final : public ControlOptionsPresenter
{
public:
	void presentControlOptions(std::function<void()> dismissClosure, bool animated) override
	{
		Screens().presentControlOptions(std::move(dismissClosure), animated);
	}
	void dismissControlOptions(bool animated) override { Screens().dismissControlOptions(animated); }

private:
	static DialogControlOptionsPresenter& Screens()
	{
		static auto* const screens = new DialogControlOptionsPresenter();
		return *screens;
	}
};

FMirelApplication Application;
FOverlayInput OverlayAdapter;
FGameControllerInput ControllerAdapter;
FControlOptionsPresenter ControlOptionsScreens;

}

void InstallMainHooks()
{
	I_SetApplication(&Application);
	SetOverlayInput(&OverlayAdapter);
	SetGameControllerInput(&ControllerAdapter);
	SetControlOptionsPresenter(&ControlOptionsScreens);
}
