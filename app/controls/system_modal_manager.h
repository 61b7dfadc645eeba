#pragma once
// The message shown over the game while the engine blocks in a network
// start (waiting to join, or for the other players). The engine's bridge
// shows, updates and dismisses it and asks whether the player gave up; the
// engine's window set-up gives it the screen to present from. One alert
// serves every message: its title, message and single action persist.
//
// "Cancel and Quit" only marks the message cancelled: the engine's wait sees
// that and leaves through its normal shut-down, which saves the settings,
// rather than the process ending deep inside the engine's stack.
//
// Main thread only.

#include <memory>
#include <string_view>

#include "presenters/modal_presenter.h"
#include "runloop/run_loop.h"

class SystemModalManager
{
public:
	static constexpr const char* fontName = "PerfectDOSVGA437";
	static constexpr double titlePointSize = 20;
	static constexpr double messagePointSize = 14;
	static constexpr const char* cancelActionTitle = "Cancel and Quit";

	// Presentations wait for the loop's next pass.
	explicit SystemModalManager(RunLoop& loop = RunLoop::main());
	SystemModalManager(const SystemModalManager&) = delete;
	SystemModalManager& operator=(const SystemModalManager&) = delete;

	static SystemModalManager& shared();

	// Updates the alert (an empty title keeps the one shown) and has it
	// presented; nothing at all without a screen to present from.
	void showMessageWithTitle(std::string_view title, std::string_view message);
	// Takes the alert off screen, and forgets a cancel.
	void dismiss();

	bool isCancelled() const { return state->isCancelled; }
	void setCancelled(bool cancelled) { state->isCancelled = cancelled; }

	// Held weakly.
	void setRootViewController(std::weak_ptr<ModalPresenter> root) { state->rootViewController = std::move(root); }
	std::shared_ptr<ModalPresenter> rootViewController() const { return state->rootViewController.lock(); }
	const std::shared_ptr<AlertController>& alertController() const { return state->alert; }

private:
	// Shared with the alert's action and the queued presentations, which
	// may outlive the manager.
	struct State
	{
		std::weak_ptr<ModalPresenter> rootViewController;
		bool isCancelled = false;
		std::shared_ptr<AlertController> alert = std::make_shared<AlertController>();
	};

	RunLoop& loop;
	std::shared_ptr<State> state;
};
