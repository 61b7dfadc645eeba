// The program a player starts, whose launcher window is driven by a script
// instead of a hand: started without arguments, it opens the launcher as
// velmor does, plays the script's steps as SDL input on the window, and once
// the launcher hands its command line over, starts the engine with it, as
// velmor does. Everything between the window and the engine is the
// program's own code; only the input is scripted.
//
// VELMOR_LAUNCHER_DRIVE names the script, one step a line:
//   click <text>       waits (at most 20 s) for the text on screen, then
//                      clicks the topmost one drawn exactly so
//   type <text>        types the text into the focused field
//   key <name>         presses and releases the key SDL names so ("Return")
//   expect <text>      waits (at most 20 s) for the text on screen
//   screenshot <name>  writes the window's picture as <name>.png into the
//                      folder VELMOR_LAUNCHER_SCREENSHOTS names (if set)
//   quit               closes the window as its close button does
// A step that cannot be played prints the step and the texts on screen and
// ends the program with status 3. A fatal error of the engine is shown as
// the program shows it; where that is the launcher's own window (SDL's box
// cannot be shown without a display), the texts of its first frame are
// printed as "launcher drive: fatal error window" lines and the window is
// closed as its Close button does.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/launcher/ui/scripted_input.h"
#include "foundation/time_zone.h"
#include "launcher/ui/launcher_window.h"
#include "launcher/ui/message_window.h"
#include "main/entry.h"
#include "main/launch_hook.h"
#include "main/program_hooks.h"
#include "platform/launch_handoff.h"
#include "runloop/run_loop.h"

namespace
{

constexpr double StepInterval = 0.1;
constexpr int WaitingSteps = 200;

class ScriptedHand
{
public:
	explicit ScriptedHand(std::deque<std::string> steps) : steps(std::move(steps)) {}

	void start()
	{
		timer = RunLoop::main().scheduleTimer(StepInterval, true, [this](Timer&) { step(); });
	}

private:
	void fail(const std::string& reason)
	{
		fprintf(stderr, "launcher drive: %s\nTexts on screen:\n", reason.c_str());
		if (LauncherWindowUI* window = InstalledLauncherWindow())
		{
			for (const DrawnText& text : window->lastFrame().texts)
				fprintf(stderr, "  \"%s\" at %.0f,%.0f\n", text.text.c_str(), text.centre().x, text.centre().y);
		}
		exit(3);
	}

	void step()
	{
		LauncherWindowUI* window = InstalledLauncherWindow();
		if (window != nullptr && pendingKey)
		{
			launcherscript::Push(launcherscript::Key(*window, *pendingKey, false));
			pendingKey.reset();
			return;
		}
		if (window != nullptr && pendingClick)
		{
			launcherscript::Push(launcherscript::MouseButton(*window, *pendingClick, SDL_BUTTON_LEFT, true));
			launcherscript::Push(launcherscript::MouseButton(*window, *pendingClick, SDL_BUTTON_LEFT, false));
			pendingClick.reset();
			return;
		}
		if (steps.empty() || window == nullptr)
		{
			// The script is played, or the launch closed the window and the
			// engine comes next.
			timer->invalidate();
			return;
		}
		const std::string line = steps.front();
		const size_t space = line.find(' ');
		const std::string verb = line.substr(0, space);
		const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
		if (verb == "click" || verb == "expect")
		{
			const DrawnText* found = window->lastFrame().find(argument);
			if (found == nullptr)
			{
				if (++waited > WaitingSteps)
					fail("\"" + line + "\": the text never came on screen");
				return;
			}
			if (verb == "click")
			{
				// Screens slide in: the text is clicked once it stays in
				// its place from one step to the next.
				const ImVec2 place = found->centre();
				const bool settled = lastPlace && lastPlace->x == place.x && lastPlace->y == place.y;
				lastPlace = place;
				if (!settled)
				{
					++waited;
					return;
				}
				// The mouse goes there first, so that the window knows what
				// is under it when the button goes down.
				launcherscript::Push(launcherscript::MouseMotion(*window, place));
				pendingClick = place;
			}
		}
		else if (verb == "type")
			launcherscript::Push(launcherscript::TextInput(*window, argument));
		else if (verb == "key")
		{
			const SDL_Keycode key = SDL_GetKeyFromName(argument.c_str());
			if (key == SDLK_UNKNOWN)
				fail("\"" + line + "\": SDL knows no such key");
			launcherscript::Push(launcherscript::Key(*window, key, true));
			pendingKey = key;
		}
		else if (verb == "screenshot")
		{
			if (const char* folder = getenv("VELMOR_LAUNCHER_SCREENSHOTS"))
			{
				const std::string failure = launcherscript::WritePicture(*window, std::string(folder) + "/" + argument + ".png");
				if (!failure.empty())
					fail("\"" + line + "\": " + failure);
			}
		}
		else if (verb == "quit")
		{
			SDL_Event quit{};
			quit.type = SDL_QUIT;
			launcherscript::Push(quit);
		}
		else
			fail("\"" + line + "\": no such step");
		printf("launcher drive: %s\n", line.c_str());
		fflush(stdout);
		waited = 0;
		lastPlace.reset();
		steps.pop_front();
	}

	std::deque<std::string> steps;
	std::shared_ptr<Timer> timer;
	std::optional<ImVec2> pendingClick;
	std::optional<SDL_Keycode> pendingKey;
	std::optional<ImVec2> lastPlace;
	int waited = 0;
};

}

int main(int argc, char** argv)
{
	PinLocalTimeZone();
	InstallProgramHooks();
	const char* scriptPath = getenv("VELMOR_LAUNCHER_DRIVE");
	std::ifstream script(scriptPath != nullptr ? scriptPath : "");
	if (argc != 1 || !script)
	{
		fprintf(stderr, "usage: VELMOR_LAUNCHER_DRIVE=<script> %s (without arguments, as the launcher starts)\n", argv[0]);
		return 2;
	}
	std::deque<std::string> steps;
	for (std::string line; std::getline(script, line);)
	{
		if (!line.empty() && line[0] != '#')
			steps.push_back(line);
	}
	ScriptedHand hand(std::move(steps));
	InstallFatalErrorWindow([shown = false](const FrameRecord& frame) mutable {
		if (shown)
			return;
		shown = true;
		for (const DrawnText& text : frame.texts)
			printf("launcher drive: fatal error window: %s\n", text.text.c_str());
		fflush(stdout);
		SDL_Event close{};
		close.type = SDL_KEYDOWN;
		close.key.keysym.sym = SDLK_RETURN;
		SDL_PushEvent(&close);
	});

	I_SaveMainArguments(argc, argv);
	InstallLauncherWindow();
	LauncherWindowHooks& hooks = LauncherWindow();
	hooks.show = [show = hooks.show, &hand](LauncherHost& host) {
		if (!show(host))
			return false;
		hand.start();
		return true;
	};
	switch (I_RunLaunchHook())
	{
	case LaunchHookResult::Closed:
		return 0;
	case LaunchHookResult::NoDisplay:
		return 1;
	case LaunchHookResult::StartEngine:
		break;
	}
	const FMainArguments arguments = I_MainArguments();
	if (!arguments.handedOff)
	{
		fprintf(stderr, "launcher drive: the launcher handed nothing over\n");
		return 4;
	}
	return I_Main(arguments.argc, arguments.argv);
}
