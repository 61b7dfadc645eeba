#include "launcher/ui/launcher_window.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "launcher/ui/link_opener.h"
#include "shared/diagnostics.h"

std::unique_ptr<LauncherWindowUI> LauncherWindowUI::open(LauncherHost& host, RunLoop& loop, Options options)
{
	std::unique_ptr<LauncherWindowUI> window(new LauncherWindowUI(host, loop, options));
	if (!window->start())
		return nullptr;
	return window;
}

LauncherWindowUI::LauncherWindowUI(LauncherHost& host, RunLoop& loop, Options options)
	: host(host), loop(loop), options(options)
{
}

LauncherWindowUI::~LauncherWindowUI()
{
	close();
}

namespace
{

void ApplyLauncherStyle()
{
	ImGuiStyle& style = ImGui::GetStyle();
	ImGui::StyleColorsDark(&style);
	style.WindowBorderSize = 0;
	style.PopupBorderSize = 1;
	style.PopupRounding = 10;
	style.FrameRounding = 6;
	style.ChildRounding = 8;
	style.ScrollbarRounding = 6;
	style.ItemSpacing = {8, 6};
	style.WindowPadding = {12, 12};
	ImVec4* colors = style.Colors;
	colors[ImGuiCol_Text] = {1, 1, 1, 1};
	colors[ImGuiCol_PopupBg] = {0.11f, 0.11f, 0.12f, 0.97f};
	colors[ImGuiCol_Border] = {1, 1, 1, 0.12f};
	colors[ImGuiCol_FrameBg] = {0.18f, 0.18f, 0.2f, 1};
	colors[ImGuiCol_FrameBgHovered] = {0.24f, 0.24f, 0.26f, 1};
	colors[ImGuiCol_FrameBgActive] = {0.28f, 0.28f, 0.3f, 1};
	colors[ImGuiCol_ScrollbarBg] = {0, 0, 0, 0};
	colors[ImGuiCol_TextSelectedBg] = {0.9f, 0.2f, 0.2f, 0.45f};
}

}

void LauncherMouse::handle(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_MOUSEMOTION:
		position = ImVec2(float(event.motion.x), float(event.motion.y));
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		position = ImVec2(float(event.button.x), float(event.button.y));
		if (event.button.button >= SDL_BUTTON_LEFT && event.button.button <= SDL_BUTTON_RIGHT)
		{
			// ImGui's numbering: left, right, middle.
			const int index = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
			held[index] = event.type == SDL_MOUSEBUTTONDOWN;
		}
		break;
	case SDL_WINDOWEVENT:
		if (event.window.event == SDL_WINDOWEVENT_LEAVE)
			position.reset();
		break;
	default:
		break;
	}
}

void LauncherMouse::apply(ImGuiIO& io) const
{
	if (position)
		io.MousePos = *position;
	for (int index = 0; index < 3; index++)
		io.MouseDown[index] = io.MouseDown[index] || held[index];
}

void LauncherKeys::handle(const SDL_Event& event)
{
	if (event.type != SDL_KEYDOWN || event.key.repeat != 0)
		return;
	const int key = event.key.keysym.scancode;
	if (key > 0 && key < int(IM_ARRAYSIZE(ImGuiIO::KeysDown)) && std::find(tapped.begin(), tapped.end(), key) == tapped.end())
		tapped.push_back(key);
}

void LauncherKeys::apply(ImGuiIO& io)
{
	// Held for the last frame only: the window's own state says whether the
	// key is still down.
	const Uint8* held = SDL_GetKeyboardState(nullptr);
	for (const int key : shownDown)
		io.KeysDown[key] = held != nullptr && held[key] != 0;
	for (const int key : tapped)
		io.KeysDown[key] = true;
	shownDown = std::exchange(tapped, {});
}

ImGuiContext* StartLauncherImGui(SDL_Window* window, SDL_Renderer* renderer, LauncherFonts& fonts)
{
	ImGuiContext* const context = ImGui::CreateContext();
	ImGui::SetCurrentContext(context);
	ImGuiIO& io = ImGui::GetIO();
	// The launcher keeps no layout between runs.
	io.IniFilename = nullptr;
	io.LogFilename = nullptr;
	ApplyLauncherStyle();
	fonts.load();
	ImGui_ImplSDL2_InitForSDLRenderer(window);
	ImGui_ImplSDLRenderer_Init(renderer);
	return context;
}

void StopLauncherImGui(ImGuiContext* context)
{
	ImGui::SetCurrentContext(context);
	ImGui_ImplSDLRenderer_Shutdown();
	ImGui_ImplSDL2_Shutdown();
	ImGui::DestroyContext(context);
}

bool LauncherWindowUI::start()
{
	if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
	{
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			LauncherLog(std::string("Launcher: cannot start the video: ") + SDL_GetError());
			return false;
		}
		videoStarted = true;
	}
	window = SDL_CreateWindow("Mirel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
		SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
	if (window == nullptr)
	{
		LauncherLog(std::string("Launcher: cannot open the window: ") + SDL_GetError());
		close();
		return false;
	}
	if (!options.software)
		renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
	if (renderer == nullptr)
		renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
	if (renderer == nullptr)
	{
		LauncherLog(std::string("Launcher: cannot draw in the window: ") + SDL_GetError());
		close();
		return false;
	}
	SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

	context = StartLauncherImGui(window, renderer, fonts);

	host.viewDidLoad();
	screens = std::make_unique<LauncherDrawing>(host, fonts, loop);
	return true;
}

void LauncherWindowUI::handle(const SDL_Event& event)
{
	ImGui_ImplSDL2_ProcessEvent(&event);
	mouse.handle(event);
	keys.handle(event);
	switch (event.type)
	{
	case SDL_QUIT:
		quitRequested = true;
		break;
	case SDL_KEYDOWN:
		// The desktop's quit keys: Ctrl+Q, and Alt+F4, which a window
		// manager takes for itself where there is one.
		if ((event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL) != 0) ||
			(event.key.keysym.sym == SDLK_F4 && (event.key.keysym.mod & KMOD_ALT) != 0))
			quitRequested = true;
		break;
	case SDL_WINDOWEVENT:
		if (event.window.event == SDL_WINDOWEVENT_CLOSE)
			quitRequested = true;
		break;
	case SDL_DROPBEGIN:
		dropOpen = true;
		break;
	case SDL_DROPFILE:
		if (event.drop.file != nullptr)
		{
			dropped.emplace_back(event.drop.file);
			SDL_free(event.drop.file);
		}
		break;
	case SDL_DROPTEXT:
		SDL_free(event.drop.file);
		break;
	case SDL_DROPCOMPLETE:
		dropOpen = false;
		break;
	default:
		break;
	}
}

void LauncherWindowUI::importDrops()
{
	// One drop, however many files, is one import with one rescan.
	if (dropOpen || dropped.empty())
		return;
	std::vector<std::string> paths = std::exchange(dropped, {});
	if (!screens->importDropped(paths))
		LauncherLog("Launcher: dropped files not imported: the configuration editor is not up");
}

void LauncherWindowUI::frame()
{
	if (window == nullptr)
		return;
	ImGui::SetCurrentContext(context);
	SDL_Event event;
	while (SDL_PollEvent(&event))
		handle(event);
	importDrops();

	ImGui_ImplSDLRenderer_NewFrame();
	ImGui_ImplSDL2_NewFrame();
	// The window's own mouse state misses events that no device sent: the
	// events say where the mouse is and which buttons are held.
	mouse.apply(ImGui::GetIO());
	keys.apply(ImGui::GetIO());
	ImGui::NewFrame();
	record.clear();
	CurrentFrameRecord() = &record;
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window, &width, &height);
	screens->draw({float(width), float(height)});
	CurrentFrameRecord() = nullptr;
	PresentImGuiFrame(renderer);
	screens->runActions();
	if (screens->quitRequested())
		quitRequested = true;
}

void PresentImGuiFrame(SDL_Renderer* renderer)
{
	ImGui::Render();
	SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
	SDL_RenderClear(renderer);
	ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
	SDL_RenderPresent(renderer);
}

void LauncherWindowUI::startFrames()
{
	if (frames)
		return;
	frames = loop.scheduleTimer(1.0 / options.frameRate, true, [this](Timer&) { frame(); });
}

void LauncherWindowUI::close()
{
	if (frames)
	{
		frames->invalidate();
		frames.reset();
	}
	if (context != nullptr)
	{
		StopLauncherImGui(context);
		context = nullptr;
	}
	screens.reset();
	if (renderer != nullptr)
	{
		SDL_DestroyRenderer(renderer);
		renderer = nullptr;
	}
	if (window != nullptr)
	{
		SDL_DestroyWindow(window);
		window = nullptr;
	}
	if (videoStarted)
	{
		// The engine starts its own video afresh.
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		videoStarted = false;
	}
	ReapLinkOpeners();
}

namespace
{

std::unique_ptr<LauncherWindowUI>& Installed()
{
	static std::unique_ptr<LauncherWindowUI> window;
	return window;
}

}

LauncherWindowUI* InstalledLauncherWindow()
{
	return Installed().get();
}

void InstallLauncherWindow(RunLoop& loop, LauncherWindowUI::Options options)
{
	LauncherWindowHooks& hooks = LauncherWindow();
	hooks.show = [&loop, options](LauncherHost& host) {
		Installed() = LauncherWindowUI::open(host, loop, options);
		if (!Installed())
			return false;
		Installed()->startFrames();
		return true;
	};
	hooks.close = []() { Installed().reset(); };
	// A window that is gone without a hand-off (the engine refused the
	// words after the window closed) counts as closed by the player: no
	// one could launch again.
	hooks.closedByUser = []() { return !Installed() || Installed()->closedByUser(); };
}
