#pragma once
// The launcher's entry and exit. The host makes the launcher's view model,
// hosts the main screen over it and installs the launch action. A launch
// checks the words once more, then 0.1 s later on the main run loop the
// host hands the view model to the network announcers, configures the audio
// session, lets the work already queued run, closes the launcher's window
// and gives the words to the engine's start, once. The engine then owns the
// screen and never comes back to the launcher.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_session/audio_session.h"
#include "controls/control_options.h"
#include "defaults/user_defaults.h"
#include "runloop/run_loop.h"
#include "shared/launcher_paths.h"
#include "shared/launcher_view_model.h"

class LauncherView;

// The window the launcher is drawn in, filled by the launcher's drawing:
// without it there is nothing to show the screens with.
struct LauncherWindowHooks
{
	// Opens the window over the host's main screen; false when it cannot.
	std::function<bool(class LauncherHost& host)> show;
	// Closes the window before the engine takes the screen.
	std::function<void()> close;
	// Whether the player closed the window without launching.
	std::function<bool()> closedByUser;
};

// The process's hooks; empty until the drawing fills them.
LauncherWindowHooks& LauncherWindow();

// Hands the view model to the local-network announcer and the game
// registry's client, which read the selection when a hosted game starts.
void AnnounceToSharedAnnouncers(const std::shared_ptr<LauncherViewModel>& viewModel);

class LauncherHost : public std::enable_shared_from_this<LauncherHost>
{
public:
	static constexpr TimeInterval launchDelay = 0.1;

	struct Environment
	{
		RunLoop* loop = nullptr;
		UserDefaults* defaults = nullptr;
		ControlOptionsViewModel* controlOptions = nullptr;
		AudioSession* audioSession = nullptr;
		// Both announcers get the view model; the shared ones unless given.
		std::function<void(const std::shared_ptr<LauncherViewModel>&)> announce;
		// The engine's start with the words; false when it refused them.
		std::function<bool(const std::vector<std::string>&)> handOff;
		// Closes the launcher's window; the window hooks' close unless given.
		std::function<void()> closeWindow;
		// The engine's configuration file, where the view model copies the
		// bundle's when missing.
		std::string engineConfiguration;
	};

	// The factory: a new view model on the folders, inside a new host. The
	// main screen is not made yet. Missing parts of the environment are the
	// process's own: the main run loop, the standard store, the shared
	// options and audio session, the shared announcers and the window's
	// close.
	static std::shared_ptr<LauncherHost> create(LauncherPaths paths, Environment environment);

	~LauncherHost();
	LauncherHost(const LauncherHost&) = delete;
	LauncherHost& operator=(const LauncherHost&) = delete;

	const std::shared_ptr<LauncherViewModel>& viewModel() const { return model; }
	// Makes the main screen and installs the launch action, once; the
	// window calls it when it first needs the screen.
	void viewDidLoad();
	// Nothing before viewDidLoad, and again once the engine is starting.
	LauncherView* mainScreen() { return screen.get(); }

	// The launch action: checks the words and the view model's selection
	// again and schedules the hand-off; refused or repeated calls say so in
	// one line and do nothing else.
	void launch(const std::vector<std::string>& words);
	// A launch was taken and its hand-off is pending or done.
	bool launchAccepted() const { return accepted; }
	// The words reached the engine's start.
	bool handedOff() const { return engineStarting; }

private:
	struct Private
	{
	};

public:
	LauncherHost(Private, LauncherPaths paths, Environment environment);

private:
	std::optional<std::string> checkLaunch(const std::vector<std::string>& words) const;
	void finishHandOff(const std::vector<std::string>& words);

	Environment environment;
	std::shared_ptr<LauncherViewModel> model;
	std::unique_ptr<LauncherView> screen;
	bool accepted = false;
	bool engineStarting = false;
};
