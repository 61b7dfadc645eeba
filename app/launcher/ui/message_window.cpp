#include "launcher/ui/message_window.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <SDL.h>

#include "launcher/ui/launcher_window.h"
#include "platform/system_services.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 450;
constexpr float TitleSize = 28;
constexpr float TextSize = 20;
constexpr float ButtonSize = 24;
const ImU32 TitleColor = IM_COL32(235, 64, 52, 255);
const ImU32 TextColor = IM_COL32(255, 255, 255, 255);
const ImU32 ButtonColor = IM_COL32(255, 204, 0, 255);

// The message's lines as the window shows them: its own line breaks kept,
// each line wrapped at blanks to the width (a word longer than the width,
// such as a path, is cut where the width ends).
std::vector<std::string> WrappedLines(ImFont* font, float size, const std::string& text, float width)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start <= text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		const char* cursor = text.data() + start;
		const char* const stop = text.data() + end;
		if (cursor == stop)
			lines.emplace_back();
		while (cursor < stop)
		{
			const char* cut = font->CalcWordWrapPositionA(size / font->FontSize, cursor, stop, width);
			if (cut == cursor)
				cut++;
			lines.emplace_back(cursor, cut);
			while (lines.back().size() > 0 && lines.back().back() == ' ')
				lines.back().pop_back();
			cursor = cut;
			while (cursor < stop && *cursor == ' ')
				cursor++;
		}
		start = end + 1;
	}
	// A message that ends with a line break has no empty last line to show.
	while (!lines.empty() && lines.back().empty())
		lines.pop_back();
	return lines;
}

// One frame; true when the player asked for the window to close.
bool DrawMessage(const LauncherFonts& fonts, const std::string& title, const std::string& message, SDL_Window* window)
{
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window, &width, &height);
	ImGui::SetNextWindowPos({0, 0});
	ImGui::SetNextWindowSize({float(width), float(height)});
	ImGui::Begin("##message", nullptr,
		ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
	ImFont* titleFont = fonts.at(TitleSize);
	ImVec2 place = ImGui::GetCursorScreenPos();
	ImGui::Dummy(DrawTextAt(ImGui::GetWindowDrawList(), titleFont, TitleSize, place, TitleColor, title));
	ImGui::Spacing();

	ImFont* textFont = fonts.at(TextSize);
	const float buttonRow = ButtonSize + 12 + ImGui::GetStyle().ItemSpacing.y * 2;
	ImGui::BeginChild("##text", {0, -buttonRow});
	const float textWidth = ImGui::GetContentRegionAvail().x;
	for (const std::string& line : WrappedLines(textFont, TextSize, message, textWidth))
	{
		place = ImGui::GetCursorScreenPos();
		const ImVec2 extent = line.empty() ? ImVec2(0, TextSize) :
			DrawTextAt(ImGui::GetWindowDrawList(), textFont, TextSize, place, TextColor, line);
		ImGui::Dummy({extent.x, std::max(extent.y, TextSize)});
	}
	ImGui::EndChild();

	ImGui::Spacing();
	const std::string close = "Close";
	const float buttonWidth = MeasureText(fonts.at(ButtonSize), ButtonSize, close).x + 24;
	ImGui::SetCursorPosX((float(width) - buttonWidth) / 2);
	const bool pressed = BorderedButton("##close", close, fonts.at(ButtonSize), ButtonColor);
	ImGui::End();
	return pressed;
}

bool AsksToClose(const SDL_Event& event)
{
	if (event.type == SDL_QUIT)
		return true;
	if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
		return true;
	if (event.type != SDL_KEYDOWN)
		return false;
	const SDL_Keycode key = event.key.keysym.sym;
	return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE;
}

}

bool ShowLauncherMessageWindow(const std::string& title, const std::string& message,
	const std::function<void(const FrameRecord&)>& watcher)
{
	const bool startVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
	if (startVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return false;
	SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WindowWidth,
		WindowHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
	SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
	if (renderer == nullptr)
	{
		if (window != nullptr)
			SDL_DestroyWindow(window);
		if (startVideo)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return false;
	}

	ImGuiContext* const previous = ImGui::GetCurrentContext();
	LauncherFonts fonts;
	ImGuiContext* const context = StartLauncherImGui(window, renderer, fonts);
	ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = {0.07f, 0.07f, 0.08f, 1};

	FrameRecord record;
	LauncherMouse mouse;
	bool closing = false;
	while (!closing)
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
		{
			ImGui_ImplSDL2_ProcessEvent(&event);
			mouse.handle(event);
			closing = closing || AsksToClose(event);
		}
		ImGui_ImplSDLRenderer_NewFrame();
		ImGui_ImplSDL2_NewFrame();
		mouse.apply(ImGui::GetIO());
		ImGui::NewFrame();
		record.clear();
		CurrentFrameRecord() = &record;
		closing = DrawMessage(fonts, title, message, window) || closing;
		CurrentFrameRecord() = nullptr;
		PresentImGuiFrame(renderer);
		if (watcher)
			watcher(record);
		// The player reads; a message needs no more than a few frames a
		// second, and the process has nothing else to do.
		SDL_Delay(30);
	}

	StopLauncherImGui(context);
	ImGui::SetCurrentContext(previous);
	SDL_DestroyRenderer(renderer);
	SDL_DestroyWindow(window);
	if (startVideo)
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	return true;
}

namespace
{

std::function<void(const FrameRecord&)>& FatalErrorWatcher()
{
	static std::function<void(const FrameRecord&)> watcher;
	return watcher;
}

}

void InstallFatalErrorWindow(std::function<void(const FrameRecord&)> watcher)
{
	FatalErrorWatcher() = std::move(watcher);
	FatalErrorBox = [](const char* title, const char* message) {
		if (!I_ShowErrorBox(title, message))
			ShowLauncherMessageWindow(title, message, FatalErrorWatcher());
	};
}
