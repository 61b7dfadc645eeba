#include "launcher/screens/launcher_host.h"

#include <utility>

#include "launcher/screens/launcher_view.h"
#include "multiplayer/announcement.h"
#include "multiplayer/central_registry_client.h"
#include "shared/diagnostics.h"
#include "shared/launch_check.h"

LauncherWindowHooks& LauncherWindow()
{
	static LauncherWindowHooks hooks;
	return hooks;
}

void AnnounceToSharedAnnouncers(const std::shared_ptr<LauncherViewModel>& viewModel)
{
	BonjourServicePublisher::shared().setLauncherVM(viewModel.get());
	CentralRegistryClient::shared().launcherVM = viewModel;
}

std::shared_ptr<LauncherHost> LauncherHost::create(LauncherPaths paths, Environment environment)
{
	if (environment.loop == nullptr)
		environment.loop = &RunLoop::main();
	if (environment.defaults == nullptr)
		environment.defaults = &UserDefaults::standard();
	if (environment.controlOptions == nullptr)
		environment.controlOptions = &ControlOptionsViewModel::shared();
	if (environment.audioSession == nullptr)
		environment.audioSession = &AudioSession::sharedInstance();
	if (!environment.announce)
		environment.announce = AnnounceToSharedAnnouncers;
	if (!environment.closeWindow)
	{
		environment.closeWindow = []() {
			if (LauncherWindow().close)
				LauncherWindow().close();
		};
	}
	return std::make_shared<LauncherHost>(Private{}, std::move(paths), std::move(environment));
}

LauncherHost::LauncherHost(Private, LauncherPaths paths, Environment environment)
	: environment(std::move(environment)),
	  model(std::make_shared<LauncherViewModel>(std::move(paths), *this->environment.defaults, *this->environment.loop))
{
	model->engineConfiguration = this->environment.engineConfiguration;
}

LauncherHost::~LauncherHost() = default;

void LauncherHost::viewDidLoad()
{
	if (screen)
		return;
	std::weak_ptr<LauncherHost> weakHost = weak_from_this();
	model->launchActionClosure = [weakHost](const std::vector<std::string>& words) {
		if (auto host = weakHost.lock())
			host->launch(words);
	};
	screen = std::make_unique<LauncherView>(*model, *environment.defaults, *environment.loop);
}

std::optional<std::string> LauncherHost::checkLaunch(const std::vector<std::string>& words) const
{
	// The screens check before they call, but the network sheets call with
	// text from other devices: whatever called, the selection and the words
	// pass here before the engine sees them.
	const LauncherPaths& paths = model->paths();
	if (const auto& base = model->selectedIWAD.get())
	{
		if (auto refused = CheckLaunch(paths, *base, model->selectedExternalFiles.get(), model->multiplayerConfig.get()))
			return refused;
	}
	else
	{
		for (const VelmorFile& addOn : model->selectedExternalFiles.get())
		{
			if (auto refused = CheckFilePath(paths, addOn.fullPath()))
				return refused;
		}
		if (const auto& multiplayer = model->multiplayerConfig.get())
		{
			if (auto refused = CheckNetworkGame(*multiplayer))
				return refused;
		}
	}
	return CheckLaunchWords(paths, words);
}

void LauncherHost::launch(const std::vector<std::string>& words)
{
	// The screens make one call per tap, but two taps may both land before
	// the first hand-off: only one may start the engine.
	if (accepted)
	{
		LauncherLog("Launch ignored: the engine is already starting");
		return;
	}
	if (auto refused = checkLaunch(words))
	{
		LauncherLog("Launch refused: " + *refused);
		return;
	}
	accepted = true;
	std::weak_ptr<LauncherHost> weakHost = weak_from_this();
	// What the hand-off needs after the host is gone.
	ControlOptionsViewModel* options = environment.controlOptions;
	AudioSession* session = environment.audioSession;
	RunLoop* loop = environment.loop;
	environment.loop->postAfter(launchDelay, [weakHost, options, session, loop, words]() {
		if (auto host = weakHost.lock())
			host->environment.announce(host->model);
		options->applyAudioSession(*session);
		if (!weakHost.expired())
		{
			// Work already queued (a category save, a configuration stored
			// with its launch time) runs before the engine takes the
			// thread.
			loop->post([weakHost, words]() {
				if (auto host = weakHost.lock())
					host->finishHandOff(words);
			});
		}
	});
}

void LauncherHost::finishHandOff(const std::vector<std::string>& words)
{
	environment.closeWindow();
	if (environment.handOff && environment.handOff(words))
	{
		engineStarting = true;
		// The launcher is not shown again: its screens' timers (the hints)
		// must not keep turning on the engine's main loop.
		screen.reset();
		return;
	}
	// The engine's start refused (it said why): the launcher stays, and may
	// try again.
	accepted = false;
}
