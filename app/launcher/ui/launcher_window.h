#pragma once
// The launcher's window: an SDL2 window with SDL's renderer, a Dear ImGui
// context drawing the launcher's screens into it, and the input of the
// window forwarded to them. Files dropped on the window while the
// configuration editor is up are imported, one rescan for each drop.
//
// The window fills the process's launcher window hooks: the launch hook
// shows it over the host's main screen and the host closes it at hand-off,
// before the engine takes the screen. Closing shuts the ImGui context down
// and destroys the renderer and the window.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "launcher/screens/launcher_host.h"
#include "launcher/ui/screen_drawing.h"
#include "launcher/ui/text_drawing.h"
#include "runloop/run_loop.h"

struct ImGuiContext;
struct ImGuiIO;

// Where the mouse is and which buttons are held by the window's events,
// which the window's own mouse state misses for input no device sent
// (events pushed by a script).
struct LauncherMouse
{
	std::optional<ImVec2> position;
	bool held[3] = {};

	void handle(const SDL_Event& event);
	// Before ImGui::NewFrame: the events' position and buttons win.
	void apply(ImGuiIO& io) const;
};

// The keys that went down since the last frame, held down for it: ImGui
// reads the keys' state once a frame, and a key pressed and let go between
// two frames (a quick tap on a slow frame, a script's key) would go unseen.
struct LauncherKeys
{
	std::vector<int> tapped;

	void handle(const SDL_Event& event);
	// Before ImGui::NewFrame: a key tapped since the last frame is down in
	// this one; it is let go in the next unless it is still held.
	void apply(ImGuiIO& io);

private:
	std::vector<int> shownDown;
};

// A Dear ImGui context of its own on the window, made current, styled as the
// launcher, with the launcher's fonts and both SDL back ends; it keeps no
// layout or log file.
ImGuiContext* StartLauncherImGui(SDL_Window* window, SDL_Renderer* renderer, LauncherFonts& fonts);
// Shuts the back ends of the context down and destroys it.
void StopLauncherImGui(ImGuiContext* context);

class LauncherWindowUI
{
public:
	struct Options
	{
		int width = 1280;
		int height = 720;
		// SDL's software renderer, which every video driver offers.
		bool software = false;
		// Frames per second while the window is up.
		double frameRate = 60;
	};

	// Opens the window over the host's main screen (made now if it is not
	// yet); nothing when SDL's video or the window cannot start, which it
	// says in one line.
	static std::unique_ptr<LauncherWindowUI> open(LauncherHost& host, RunLoop& loop, Options options);
	~LauncherWindowUI();
	LauncherWindowUI(const LauncherWindowUI&) = delete;
	LauncherWindowUI& operator=(const LauncherWindowUI&) = delete;

	// One frame: the window's events, the screens drawn and shown, then the
	// actions the input asked for.
	void frame();
	// Draws frames on the run loop until the window closes.
	void startFrames();
	// Shuts ImGui down and destroys the renderer and the window; again does
	// nothing.
	void close();
	bool isOpen() const { return window != nullptr; }
	// The player closed the window: its close button, "Quit" on the main
	// screen, Ctrl+Q or Alt+F4.
	bool closedByUser() const { return quitRequested; }

	// What the last frame drew.
	const FrameRecord& lastFrame() const { return record; }
	SDL_Window* sdlWindow() const { return window; }
	SDL_Renderer* sdlRenderer() const { return renderer; }
	LauncherDrawing& drawing() { return *screens; }

private:
	LauncherWindowUI(LauncherHost& host, RunLoop& loop, Options options);
	bool start();
	void handle(const SDL_Event& event);
	void importDrops();

	LauncherHost& host;
	RunLoop& loop;
	Options options;
	SDL_Window* window = nullptr;
	SDL_Renderer* renderer = nullptr;
	ImGuiContext* context = nullptr;
	bool videoStarted = false;
	bool quitRequested = false;
	LauncherFonts fonts;
	std::unique_ptr<LauncherDrawing> screens;
	FrameRecord record;
	std::shared_ptr<Timer> frames;
	LauncherMouse mouse;
	LauncherKeys keys;
	// The files of a drop under way, imported together when it completes.
	std::vector<std::string> dropped;
	bool dropOpen = false;
};

// Fills the process's launcher window hooks with this window on the loop.
void InstallLauncherWindow(RunLoop& loop = RunLoop::main(), LauncherWindowUI::Options options = {});
// Ends the current ImGui frame and shows it in the renderer, over black.
void PresentImGuiFrame(SDL_Renderer* renderer);
// The window the hooks opened, while it is open.
LauncherWindowUI* InstalledLauncherWindow();
