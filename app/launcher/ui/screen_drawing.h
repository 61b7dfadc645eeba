#pragma once
// Lays out and draws the launcher's screens with Dear ImGui, one frame at a
// time, from what each screen describes, and forwards the player's input to
// the screens' actions. It decides nothing of its own: the screens decide,
// this draws. Sheets and alerts are modal layers stacked along the chain of
// presentations, each over a dimmed, disabled layer below.
//
// The actions a frame's input asks for run after the frame is drawn, so that
// no screen goes away while it is being drawn.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

#include "launcher/screens/launcher_host.h"
#include "launcher/screens/launcher_view.h"
#include "launcher/ui/text_drawing.h"
#include "multiplayer/multiplayer_sheet.h"
#include "runloop/run_loop.h"

class LauncherConfigSheetView;
class TextFieldAlert;

class LauncherDrawing
{
public:
	LauncherDrawing(LauncherHost& host, const LauncherFonts& fonts, RunLoop& loop);

	// One frame of the screens, inside the current ImGui frame.
	void draw(ImVec2 screenSize);
	// Runs the actions the frame's input asked for.
	void runActions();

	// The configuration editor while it is the top layer's screen or below
	// it; nothing otherwise.
	CreateLaunchConfigView* editorUp() const { return editorShown; }
	// Files dropped on the window go to the editor's import while it is up;
	// false when no editor takes them.
	bool importDropped(const std::vector<std::string>& paths);

	// The main screen's way out, beside "Help", for a desktop: a window
	// without a window manager has no close button, and a device has no
	// quit at all.
	static constexpr const char* quitLabel = "Quit";
	// The player pressed "Quit".
	bool quitRequested() const { return quitAsked; }

private:
	using Action = std::function<void()>;

	// A modal layer: its window over the dimmed layers below.
	bool beginLayer(const char* id, ImVec2 place, ImVec2 size, float rounding, ImU32 background);
	void endLayer();
	ImVec2 sheetPlace(size_t depth, ImVec2 screenSize, ImVec2& size) const;
	void later(Action action) { actions.push_back(std::move(action)); }
	// The way the layer drawn last goes away by the system's gesture (the
	// Escape key here); each layer sets it as it is drawn.
	void dismissible(Action dismiss) { dismissTop = std::move(dismiss); }

	// The main screen and what lies on it.
	void drawMainScreen(LauncherView& view, ImVec2 screenSize, bool covered);
	void drawBackground(const LauncherView::Content& content, ImVec2 screenSize);
	void drawConfigsList(LauncherView& view, float height);
	void drawHintLine(LauncherView& view, float width);
	void drawWhatsNew(LauncherView& view, const WhatsNewView::Panel& panel, ImVec2 screenSize);
	void drawToast(LauncherView& view, const LauncherView::Toast& toast, ImVec2 screenSize);

	// The sheets, each in its own layer.
	void drawEditor(CreateLaunchConfigView& editor, ImVec2 screenSize, size_t depth);
	void drawBaseGameArea(CreateLaunchConfigView& editor, float width, float height);
	void drawAddOnArea(CreateLaunchConfigView& editor, float width, float height);
	void drawSaveSheet(LauncherConfigSheetView& sheet, ImVec2 screenSize, size_t depth);
	void drawPrompt(TextFieldAlert& prompt, ImVec2 screenSize);
	void drawMultiplayerSheet(MultiplayerSheetView& sheet, ImVec2 screenSize, size_t depth);
	void drawMultiplayerForm(MultiplayerSheetView& sheet, const MultiplayerSheetView::Content& content, float width);
	void drawRegistryGame(MultiplayerSheetView& sheet, size_t index, const RegistryGameRow::Content& game,
		float width);
	// A text pushed over the multiplayer form.
	void drawInformation(const InformationScreenContent& information, float width);
	void drawHelp(HelpSheetView& help, ImVec2 screenSize);
	void drawSettings(ControlOptionsView& settings, ImVec2 screenSize);
	void drawEmptySheet(LauncherView& view, ImVec2 screenSize);
	// A system alert with its buttons; the one pressed, if any.
	std::optional<size_t> drawAlert(const std::string& id, const std::string& title, const std::string& message,
		const std::vector<std::pair<std::string, ImU32>>& buttons, ImVec2 screenSize);

	// The launcher's font at the size; the default text size without one.
	ImFont* font(double size = 20) const { return fonts.at(float(size)); }
	// A base game's title at its size, which moves between 20 and 24 when
	// the choice changes.
	float titleSize(const std::string& displayName, float target);
	// Each frame's time on the run loop's clock.
	double seconds() const;

	LauncherHost& host;
	const LauncherFonts& fonts;
	RunLoop& loop;
	std::vector<Action> actions;
	Action dismissTop;
	bool quitAsked = false;
	bool mainAppeared = false;
	ImVec2 screen{0, 0};

	// Screens that came on screen this frame get their appearance action.
	const void* lastEditor = nullptr;
	const void* lastSaveSheet = nullptr;
	const void* saveSheetBefore = nullptr;
	CreateLaunchConfigView* editorShown = nullptr;
	std::set<std::string> rowsShown;
	std::optional<Clock::TimePoint> gradientStart;
	// The search field's slide: when it last changed, and to what.
	bool searchShown = false;
	double searchChanged = -10;
	std::string searchBuffer;
	std::string promptBuffer;
	const void* promptFor = nullptr;
	struct TitleMove
	{
		float from;
		float to;
		double start;
	};
	std::map<std::string, TitleMove> titleMoves;
	std::optional<std::string> pendingScroll;
	// The save sheet row being dragged.
	std::optional<size_t> draggedRow;
};

// An ease-in-out curve from 0 to 1 over the duration.
float EaseInOut(double elapsed, double duration);
// The colour turned about the hue circle by the angle, in degrees.
Color HueRotated(const Color& color, double degrees);
