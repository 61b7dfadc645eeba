#include "platform/quit_signals.h"

#include <csignal>

#include <SDL.h>

#include "utility/engine_errors.h"

namespace
{

volatile sig_atomic_t quitSignal = 0;

void OnQuitSignal(int signal)
{
	quitSignal = signal;
}

}

void I_InstallQuitSignals()
{
	// SDL would turn the signals into its own quit event, and a second signal
	// into another: then nothing could end a stuck engine but SIGKILL.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	struct sigaction action = {};
	action.sa_handler = OnQuitSignal;
	sigemptyset(&action.sa_mask);
	// The handler runs once: the second signal finds the default action.
	action.sa_flags = SA_RESETHAND | SA_RESTART;
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
}

void I_CheckQuitSignal()
{
	if (quitSignal == 0)
		return;
	quitSignal = 0;
	throw CExitEvent(0);
}
