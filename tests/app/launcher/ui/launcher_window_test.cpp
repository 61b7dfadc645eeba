// The launcher's window on SDL's offscreen driver: the first frame of the
// main screen, the release notes in a window smaller than their panel, the
// editor's empty state, files dropped on the window, links
// that start the desktop's opener and links that start nothing, the add-on
// row's category menu, the save sheet's drag, the list's swipe actions, and
// the hand-off that closes the window and its ImGui context, the way out
// without a window manager ("Quit", Ctrl+Q, Alt+F4), the category chips wrapped
// inside the window, the import sheet's word on a folder it could not open,
// and the multiplayer sheet's form, local list, registry rows and pushed
// texts over a registry of no one and a local network of the test's own.
// Input is scripted with SDL_PushEvent; what each frame drew is read from
// the frame's record of texts and colours.

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <SDL.h>

#include "app/launcher/screens/screens_fixtures.h"
#include "app/launcher/ui/scripted_input.h"
#include "app/multiplayer/multiplayer_fixtures.h"
#include "launcher/screens/base_game_selection.h"
#include "launcher/screens/launcher_host.h"
#include "launcher/screens/launcher_view.h"
#include "launcher/ui/launcher_window.h"
#include "launcher/ui/link_opener.h"
#include "launcher/ui/text_drawing.h"
#include "launcher/whats_new.h"
#include "multiplayer/http_client.h"
#include "multiplayer/multiplayer_sheet.h"
#include "support/graphics_libraries.h"
#include "support/tempdir.h"

namespace
{

using Words = std::vector<std::string>;

std::string Read(const std::filesystem::path& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

// An IWAD with no lumps: enough for the launch check.
std::string EmptyIwad()
{
	return std::string("IWAD") + std::string("\0\0\0\0\x0c\0\0\0", 8);
}

struct LauncherWindowTest : screenstest::ScreenFixture, testing::Test
{
	ControlOptionsViewModel options{defaults};
	AudioSession session;
	std::vector<Words> handedOff;
	std::shared_ptr<LauncherHost> host;
	// Files from outside Documents, to drop.
	testsupport::TempDir outside;

	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		velmortest::KeepGraphicsLibrariesLoaded();
		LauncherHost::Environment environment;
		environment.loop = &loop;
		environment.defaults = &defaults;
		environment.controlOptions = &options;
		environment.audioSession = &session;
		environment.announce = [](const std::shared_ptr<LauncherViewModel>&) {};
		environment.handOff = [this](const Words& words) {
			handedOff.push_back(words);
			return true;
		};
		host = LauncherHost::create(paths, std::move(environment));
		InstallLauncherWindow(loop, {1280, 720, true, 60});
		if (!LauncherWindow().show(*host))
			GTEST_SKIP() << "no video driver starts: " << SDL_GetError();
		frames(2);
	}

	void TearDown() override
	{
		if (LauncherWindow().close)
			LauncherWindow().close();
		LauncherWindow() = {};
	}

	LauncherWindowUI& window() { return *InstalledLauncherWindow(); }
	const FrameRecord& drawn() { return window().lastFrame(); }

	// Frames drawn by hand, with the run loop's queued work between them.
	void frames(int count = 1)
	{
		for (int index = 0; index < count; index++)
		{
			window().frame();
			settle();
		}
	}

	void push(SDL_Event event) { ASSERT_TRUE(launcherscript::Push(event)) << SDL_GetError(); }

	// The steps of a drag with the left button, each followed by a frame: the
	// pointer moved to a place, and the button pressed or released there.
	void moveTo(ImVec2 place)
	{
		push(launcherscript::MouseMotion(window(), place));
		frames();
	}
	void leftButtonAt(ImVec2 place, bool pressed)
	{
		push(launcherscript::MouseButton(window(), place, SDL_BUTTON_LEFT, pressed));
		frames();
	}

	void clickAt(ImVec2 place, Uint8 button = SDL_BUTTON_LEFT)
	{
		push(launcherscript::MouseMotion(window(), place));
		frames();
		push(launcherscript::MouseButton(window(), place, button, true));
		push(launcherscript::MouseButton(window(), place, button, false));
		frames(3);
	}

	// Clicks the middle of the text drawn last frame.
	void click(const std::string& text, Uint8 button = SDL_BUTTON_LEFT)
	{
		const DrawnText* found = drawn().find(text);
		ASSERT_NE(found, nullptr) << "\"" << text << "\" is not on screen";
		clickAt(found->centre(), button);
	}

	void drop(const Words& files)
	{
		SDL_Event begin{};
		begin.type = SDL_DROPBEGIN;
		push(begin);
		for (const std::string& file : files)
		{
			SDL_Event dropped{};
			dropped.type = SDL_DROPFILE;
			dropped.drop.file = SDL_strdup(file.c_str());
			push(dropped);
		}
		SDL_Event complete{};
		complete.type = SDL_DROPCOMPLETE;
		push(complete);
		frames(2);
	}

	// With VELMOR_LAUNCHER_SCREENSHOTS naming a folder, the window as
	// shown now goes there as a PNG, for a person to look at.
	void screenshot(const std::string& name)
	{
		const char* folder = getenv("VELMOR_LAUNCHER_SCREENSHOTS");
		if (folder == nullptr)
			return;
		EXPECT_EQ(launcherscript::WritePicture(window(), std::string(folder) + "/" + name + ".png"), "");
	}

	void type(const std::string& text)
	{
		push(launcherscript::TextInput(window(), text));
		frames(2);
	}

	std::optional<Color> colorOf(const std::string& text)
	{
		if (const DrawnText* found = drawn().find(text))
			return FromImColor(found->color);
		return std::nullopt;
	}

	std::vector<std::string> copyErrors()
	{
		std::vector<std::string> lines;
		for (const std::string& line : said.take())
		{
			if (line.starts_with("file import copy error: "))
				lines.push_back(line);
		}
		return lines;
	}
};

bool SameColor(const std::optional<Color>& drawn, const Color& expected)
{
	return drawn && ToImColor(*drawn) == ToImColor(expected);
}

// Both launcher windows take the mouse from the events: where it is, which of
// the three buttons are held, and nowhere once it left the window, so that
// ImGui no longer sees it over what it last pointed at.
TEST(LauncherMouseTest, FollowsTheEventsAndForgetsThePlaceWhenTheMouseLeaves)
{
	LauncherMouse mouse;
	mouse.handle(launcherscript::MouseMotion(0, {40, 30}));
	ASSERT_TRUE(mouse.position.has_value());
	EXPECT_EQ(mouse.position->x, 40);
	for (const Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE})
		mouse.handle(launcherscript::MouseButton(0, {50, 60}, button, true));
	mouse.handle(launcherscript::MouseButton(0, {50, 60}, SDL_BUTTON_RIGHT, false));
	EXPECT_EQ(mouse.position->y, 60);
	EXPECT_TRUE(mouse.held[0]);
	EXPECT_FALSE(mouse.held[1]);
	EXPECT_TRUE(mouse.held[2]);

	ImGuiContext* context = ImGui::CreateContext();
	ImGuiIO& io = ImGui::GetIO();
	mouse.apply(io);
	EXPECT_EQ(io.MousePos.x, 50);
	EXPECT_TRUE(io.MouseDown[0] && !io.MouseDown[1] && io.MouseDown[2]);

	SDL_Event leave{};
	leave.type = SDL_WINDOWEVENT;
	leave.window.event = SDL_WINDOWEVENT_LEAVE;
	mouse.handle(leave);
	EXPECT_FALSE(mouse.position.has_value());
	io.MousePos = {-5, -5};
	mouse.apply(io);
	EXPECT_EQ(io.MousePos.x, -5) << "a mouse outside the window is not put back where it was";
	ImGui::DestroyContext(context);
}

TEST_F(LauncherWindowTest, FirstFrameOfTheMainScreen)
{
	EXPECT_TRUE(SameColor(colorOf("Mirel"), screen::red()));
	for (const char* text : {"symbol:plus", "symbol:gear", "Help", "Recent", "ABC", "symbol:magnifyingglass"})
		EXPECT_NE(drawn().find(text), nullptr) << text;
	ASSERT_NE(drawn().find("Quit"), nullptr);
	EXPECT_TRUE(SameColor(colorOf("Quit"), screen::yellow()));
	EXPECT_GT(drawn().find("Quit")->min.x, drawn().find("Help")->max.x) << "the way out, at the end of the row";
	EXPECT_TRUE(SameColor(colorOf("Launch Configurations"), screen::yellow()));
	EXPECT_TRUE(SameColor(colorOf("Right-click a configuration to edit or delete it."), screen::yellow()))
		<< "the first hint, in its colour";
	EXPECT_NE(drawn().find("No saved configurations."), nullptr);
	EXPECT_EQ(drawn().find("Questions? Chat with the community on "), nullptr) << "one hint at a time";
	screenshot("main-screen");
}

TEST_F(LauncherWindowTest, TheGearOpensTheSettingsAndCancelClosesThem)
{
	const VelmorFile base = put("doom2.wad", EmptyIwad());
	for (const char* name : {"Doom II with music", "alpha"})
		host->viewModel()->saveConfig(name, base, {}, std::nullopt);
	frames(2);
	screenshot("main-screen-with-configurations");
	click("symbol:gear");
	EXPECT_NE(drawn().find("Settings"), nullptr);
	for (const char* header : {"General", "Touch Controls", "Gyroscope", "Game Controller", "Audio", "App Icon"})
		EXPECT_NE(drawn().find(header), nullptr) << header;
	EXPECT_TRUE(SameColor(colorOf("Save"), screen::green()));
	EXPECT_TRUE(SameColor(colorOf("Cancel"), screen::red()));
	screenshot("settings");
	click("Cancel");
	EXPECT_EQ(drawn().find("General"), nullptr);
	EXPECT_EQ(host->mainScreen()->activeSheet(), std::nullopt);
}

TEST_F(LauncherWindowTest, WhatsNewLiesOverTheMainScreenButUnderItsSheets)
{
	folder.write("Bundle/whats-new.md", "# Release notes\n");
	host->mainScreen()->appear();
	frames(2);
	ASSERT_NE(drawn().find("Close"), nullptr) << "the panel is up";
	// The gear lies outside the panel: it opens the settings, and their
	// buttons answer though the panel was laid over the screen first.
	click("symbol:gear");
	ASSERT_NE(drawn().find("General"), nullptr);
	click("Cancel");
	EXPECT_EQ(drawn().find("General"), nullptr);
	EXPECT_EQ(host->mainScreen()->activeSheet(), std::nullopt);
	click("Close");
	EXPECT_EQ(drawn().find("Close"), nullptr);
	EXPECT_EQ(defaults.string(WhatsNewView::viewedKey), ReleaseVersion());
}

// In a window narrower than the panel's frame (560 x 380) the panel shrinks to
// the window: the notes' first line and the close button begin and end in
// it, and the notes wrap at the narrower width.
TEST_F(LauncherWindowTest, WhatsNewShrinksToASmallWindow)
{
	const std::string note = "- A line long enough to be wrapped in a window that is narrower than the panel's own frame.";
	folder.write("Bundle/whats-new.md", "^[What's new in %@](colored: 'yellow')\n\n" + note);
	SDL_SetWindowSize(window().sdlWindow(), 560, 380);
	host->mainScreen()->appear();
	frames(3);
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window().sdlWindow(), &width, &height);
	ASSERT_EQ(width, 560);
	const DrawnText* heading = nullptr;
	for (const DrawnText& text : drawn().texts)
	{
		if (text.text.starts_with("What's new in "))
			heading = &text;
	}
	ASSERT_NE(heading, nullptr) << "the panel is up";
	const DrawnText* close = drawn().find("Close");
	ASSERT_NE(close, nullptr);
	for (const DrawnText* text : {heading, close})
	{
		EXPECT_GE(text->min.x, 0) << text->text;
		EXPECT_LE(text->max.x, float(width)) << text->text;
		EXPECT_GE(text->min.y, 0) << text->text;
		EXPECT_LE(text->max.y, float(height)) << text->text;
	}
	std::set<float> rows;
	for (const DrawnText& text : drawn().texts)
	{
		if (text.text.size() < 10 || note.find(text.text) == std::string::npos)
			continue;
		rows.insert(text.min.y);
		EXPECT_GE(text.min.x, 0) << text.text;
		EXPECT_LE(text.max.x, float(width)) << text.text;
	}
	EXPECT_GE(rows.size(), 2u) << "the note wraps";
	screenshot("whats-new-560");
}

TEST_F(LauncherWindowTest, PlusWithNoBaseGameShowsTheEditorsEmptyState)
{
	click("symbol:plus");
	EXPECT_NE(drawn().find("Create Launch Configuration"), nullptr);
	EXPECT_NE(drawn().find("You do not have any valid base game files available."), nullptr);
	EXPECT_TRUE(SameColor(colorOf("Import Files"), screen::yellow()));
	EXPECT_EQ(drawn().find("External Files/Mods"), nullptr) << "no add-on list without a base game";
}

// The engine's own base-game folder holds a base game; the user's game
// folder holds none.
struct SharedBaseGameWindowTest : LauncherWindowTest
{
	testsupport::TempDir shared;

	SharedBaseGameWindowTest()
	{
		shared.write("freedoom2.wad", EmptyIwad());
		paths.searchFolders = {shared.path().string()};
	}
};

TEST_F(SharedBaseGameWindowTest, TheEditorOffersTheEnginesBaseGamesBesideAnEmptyFolder)
{
	click("symbol:plus");
	EXPECT_EQ(drawn().find("You do not have any valid base game files available."), nullptr);
	click("Freedoom: Phase 2");
	ASSERT_NE(drawn().find("Selected"), nullptr);
	click("Launch Now without saving");
	clock.advance(LauncherHost::launchDelay);
	settle();
	ASSERT_EQ(handedOff.size(), 1u);
	EXPECT_EQ(handedOff[0].at(1), (shared.path() / "freedoom2.wad").string());
	EXPECT_TRUE(std::filesystem::exists(shared.path() / "freedoom2.wad"));
	EXPECT_FALSE(std::filesystem::exists(documents / "freedoom2.wad")) << "never copied";
}

TEST_F(LauncherWindowTest, DroppedFilesAreImportedOnceAndNeverOverwritten)
{
	put("doom2.wad", EmptyIwad());
	click("symbol:plus");
	ASSERT_NE(drawn().find("External Files/Mods"), nullptr);
	const std::filesystem::path addOn = outside.path() / "x.pk3";
	outside.write("x.pk3", "first");
	drop({addOn.string()});
	EXPECT_EQ(Read(inDocuments("x.pk3")), "first");
	EXPECT_TRUE(SameColor(colorOf("x.pk3"), screen::orange())) << "listed, not selected";
	EXPECT_TRUE(copyErrors().empty());

	outside.write("x.pk3", "second");
	drop({addOn.string()});
	EXPECT_EQ(copyErrors().size(), 1u);
	EXPECT_EQ(Read(inDocuments("x.pk3")), "first") << "the copy in Documents is kept";
}

TEST_F(LauncherWindowTest, DroppedPathsThatAreNoRegularFilesAreSkippedWithOneRescan)
{
	put("doom2.wad", EmptyIwad());
	click("symbol:plus");
	const std::filesystem::path fifo = outside.path() / "pipe.wad";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::filesystem::create_directories(outside.path() / "folder.pk3");
	auto documentsEntries = [this]() {
		std::set<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(documents))
			names.insert(entry.path().filename().string());
		return names;
	};
	const std::set<std::string> before = documentsEntries();
	int rescans = 0;
	Cancellable watch = host->viewModel()->iWadFiles.sink([&rescans](const auto&) { rescans++; });
	rescans = 0;

	drop({fifo.string(), (outside.path() / "folder.pk3" / ".").string(), (outside.path() / "folder.pk3").string()});
	EXPECT_EQ(copyErrors().size(), 3u);
	EXPECT_EQ(documentsEntries(), before) << "nothing was copied";
	EXPECT_EQ(rescans, 1) << "one drop, one rescan";
}

TEST_F(LauncherWindowTest, DropsOutsideTheEditorImportNothing)
{
	outside.write("x.pk3", "bytes");
	drop({(outside.path() / "x.pk3").string()});
	EXPECT_FALSE(std::filesystem::exists(inDocuments("x.pk3")));
}

// A stand-in for the desktop's opener, first on PATH, which writes its
// arguments one a line.
struct RecordingOpener
{
	testsupport::TempDir folder;
	std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
	std::filesystem::path record = folder.path() / "opened";

	RecordingOpener()
	{
		const std::filesystem::path script = folder.path() / "xdg-open";
		std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << ".part'\nmv '"
							  << record.string() << ".part' '" << record.string() << "'\n";
		std::filesystem::permissions(script, std::filesystem::perms::owner_all);
		setenv("PATH", (folder.path().string() + ":" + savedPath).c_str(), 1);
	}
	~RecordingOpener() { setenv("PATH", savedPath.c_str(), 1); }

	// What the opener was started with; waits for it to finish.
	std::optional<std::string> arguments()
	{
		for (int attempt = 0; attempt < 500 && !std::filesystem::exists(record); attempt++)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ReapLinkOpeners();
		if (!std::filesystem::exists(record))
			return std::nullopt;
		return Read(record);
	}
};

TEST_F(LauncherWindowTest, LinksStartTheOpenerWithTheAddressAloneAndOnlyForWebAddresses)
{
	folder.write("Bundle/ios-help.md",
		"Questions? Chat with the community on [Discord](https://example.org/invite?a=1&b=2)!\n"
		"Settings live in [the file](file:///x.cfg).");
	RecordingOpener opener;
	click("Help");
	ASSERT_NE(drawn().find("Mirel"), nullptr);
	const DrawnText* link = drawn().find("Discord");
	ASSERT_NE(link, nullptr);
	EXPECT_EQ(link->link, "https://example.org/invite?a=1&b=2");
	click("Discord");
	EXPECT_EQ(opener.arguments(), "1\nhttps://example.org/invite?a=1&b=2\n");

	std::filesystem::remove(opener.record);
	const DrawnText* fileLink = drawn().find("Settings live in the file.");
	ASSERT_NE(fileLink, nullptr) << "the label stays, as plain text";
	EXPECT_TRUE(fileLink->link.empty());
	click("Settings live in the file.");
	for (const char* target : {"file:///x.cfg", "javascript:alert(1)", "x-terminal:sh"})
		EXPECT_FALSE(OpenLink(target)) << target;
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_FALSE(std::filesystem::exists(opener.record)) << "nothing was started";
}

TEST_F(LauncherWindowTest, TheImportSheetNamesTheGameFolderAndOpensIt)
{
	click("symbol:plus");
	click("Import Files");
	EXPECT_NE(drawn().find(CreateLaunchConfigView::importSheetText), nullptr);
	EXPECT_NE(drawn().find("copy:" + documents.string()), nullptr) << "the folder's path, to copy";
	screenshot("import-sheet");
	RecordingOpener opener;
	click("Open Folder");
	EXPECT_EQ(opener.arguments(), "1\n" + documents.string() + "\n");
	EXPECT_NE(drawn().find("Open Folder"), nullptr) << "the sheet stays for the drop";
	click("Cancel");
	EXPECT_EQ(drawn().find("Open Folder"), nullptr);
	EXPECT_FALSE(OpenFolder("relative/path"));
	EXPECT_FALSE(OpenFolder((documents / "missing").string()));
}

// The search path of the desktop's opener: with no xdg-open at all, or with
// one that fails as xdg-open does when no program opens folders (status 3).
struct OpenerPath
{
	testsupport::TempDir folder;
	std::string savedPath = getenv("PATH") ? getenv("PATH") : "";

	explicit OpenerPath(std::optional<int> failingStatus = std::nullopt)
	{
		if (failingStatus)
		{
			const std::filesystem::path script = folder.path() / "xdg-open";
			std::ofstream(script) << "#!/bin/sh\nexit " << *failingStatus << "\n";
			std::filesystem::permissions(script, std::filesystem::perms::owner_all);
		}
		setenv("PATH", folder.path().c_str(), 1);
	}
	~OpenerPath() { setenv("PATH", savedPath.c_str(), 1); }
};

TEST_F(LauncherWindowTest, TheImportSheetSaysWhyTheFolderWasNotOpened)
{
	click("symbol:plus");
	click("Import Files");
	const std::string missing = CreateLaunchConfigView::folderNotOpenedText("xdg-open is not installed");
	{
		OpenerPath none;
		click("Open Folder");
	}
	EXPECT_TRUE(SameColor(colorOf(missing), screen::red())) << "said in the sheet, in red";
	EXPECT_NE(drawn().find("copy:" + documents.string()), nullptr) << "the path to open by hand stays";
	screenshot("import-sheet-without-opener");
	click("Cancel");
	click("Import Files");
	EXPECT_EQ(drawn().find(missing), nullptr) << "a new sheet starts without it";

	// An opener that starts and then fails is heard of when it ends.
	const std::string failed = CreateLaunchConfigView::folderNotOpenedText("xdg-open could not open it (status 3)");
	OpenerPath failing(3);
	click("Open Folder");
	for (int attempt = 0; attempt < 500 && drawn().find(failed) == nullptr; attempt++)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
		frames();
	}
	EXPECT_NE(drawn().find(failed), nullptr);
}

// The chips wrap in the add-on column: every category is in the window, to
// tap and to drop on, and the list begins below them.
TEST_F(LauncherWindowTest, EveryCategoryChipLiesInTheWindow)
{
	put("doom2.wad", EmptyIwad());
	put("x.pk3");
	click("symbol:plus");
	click("DOOM II");
	ASSERT_NE(drawn().find("Selected"), nullptr) << "no tab named All beside the chips";
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window().sdlWindow(), &width, &height);
	float chipsEnd = 0;
	for (const FileCategory& category : FileCategory::allCases())
	{
		const DrawnText* chip = drawn().find(category.displayName());
		ASSERT_NE(chip, nullptr) << category.displayName();
		EXPECT_LE(chip->max.x, float(width)) << category.displayName();
		chipsEnd = std::max(chipsEnd, chip->max.y);
	}
	const DrawnText* row = drawn().find("x.pk3");
	ASSERT_NE(row, nullptr);
	EXPECT_GT(row->min.y, chipsEnd);
	screenshot("editor-chips");
}

TEST_F(LauncherWindowTest, QuitOnTheMainScreenClosesTheWindow)
{
	EXPECT_FALSE(window().closedByUser());
	click("Quit");
	EXPECT_TRUE(window().closedByUser());
	EXPECT_TRUE(LauncherWindow().closedByUser());
	EXPECT_TRUE(handedOff.empty());
}

// Ctrl+Q, and Alt+F4 where no window manager takes it, over any sheet.
TEST_F(LauncherWindowTest, TheQuitKeysCloseTheWindowOverAnySheet)
{
	const struct
	{
		SDL_Keycode key;
		SDL_Scancode scancode;
		Uint16 modifier;
	} keys[] = {{SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL}, {SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT}};
	for (const auto& quit : keys)
	{
		TearDown();
		SetUp();
		click("symbol:gear");
		ASSERT_NE(drawn().find("General"), nullptr);
		SDL_Event key{};
		key.type = SDL_KEYDOWN;
		key.key.windowID = SDL_GetWindowID(window().sdlWindow());
		key.key.keysym.scancode = quit.scancode;
		key.key.keysym.sym = quit.key;
		key.key.state = SDL_PRESSED;
		push(key);
		frames();
		EXPECT_FALSE(window().closedByUser()) << SDL_GetKeyName(quit.key) << " alone";
		key.key.keysym.mod = quit.modifier;
		push(key);
		frames();
		EXPECT_TRUE(window().closedByUser()) << SDL_GetKeyName(quit.key);
	}
}

TEST_F(LauncherWindowTest, TheHelpShowsTheGameFoldersPathToCopy)
{
	folder.write("Bundle/ios-help.md", "Put your games in %@.");
	click("Help");
	EXPECT_NE(drawn().find("Put your games in " + documents.string() + "."), nullptr);
	EXPECT_NE(drawn().find("copy:" + documents.string()), nullptr);
	screenshot("help");
}

TEST_F(LauncherWindowTest, TheHintLinesDiscordIsALinkOnlyWithAnAddress)
{
	RecordingOpener opener;
	// The second hint comes 5.5 s after the screen appeared.
	clock.advance(FadingTextView::interval);
	settle();
	clock.advance(FadingTextView::fadeDuration);
	settle();
	frames();
	const std::string address = LauncherView::communityChatAddress();
	if (address.empty())
	{
		// Built without an address, the word is plain text in its line.
		const DrawnText* line = drawn().find("Questions? Chat with the community on Discord!");
		ASSERT_NE(line, nullptr);
		EXPECT_TRUE(line->link.empty());
		click(std::string(line->text));
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_FALSE(std::filesystem::exists(opener.record)) << "a word without an address opens nothing";
		return;
	}
	const DrawnText* discord = drawn().find("Discord");
	ASSERT_NE(discord, nullptr);
	EXPECT_EQ(discord->link, address);
	click("Discord");
	EXPECT_EQ(opener.arguments(), "1\n" + address + "\n");
}

TEST_F(LauncherWindowTest, AnAddOnDraggedOntoAChipTakesItsCategory)
{
	put("doom2.wad", EmptyIwad());
	put("x.pk3");
	click("symbol:plus");
	const ImVec2 from = drawn().find("x.pk3")->centre();
	const ImVec2 to = drawn().find("Maps")->centre();
	moveTo(from);
	leftButtonAt(from, true);
	for (int step = 1; step <= 8; step++)
		moveTo(ImVec2(from.x + (to.x - from.x) * float(step) / 8, from.y + (to.y - from.y) * float(step) / 8));
	ASSERT_TRUE(window().drawing().editorUp() != nullptr);
	EXPECT_TRUE(window().drawing().editorUp()->dragOverCategory().has_value()) << "the chip is the target";
	leftButtonAt(to, false);
	frames(2);
	EXPECT_TRUE(SameColor(colorOf("dot:x.pk3"), screen::orange()));
	EXPECT_FALSE(window().drawing().editorUp()->dragOverCategory().has_value());
}

TEST_F(LauncherWindowTest, RightClickOnAnAddOnFilesItIntoACategory)
{
	put("doom2.wad", EmptyIwad());
	put("x.pk3");
	click("symbol:plus");
	EXPECT_TRUE(SameColor(colorOf("dot:x.pk3"), screen::gray()));
	click("x.pk3", SDL_BUTTON_RIGHT);
	ASSERT_NE(drawn().find("Assign to category:"), nullptr);
	click("Maps");
	EXPECT_TRUE(SameColor(colorOf("dot:x.pk3"), screen::orange()));
	EXPECT_EQ(drawn().find("Assign to category:"), nullptr) << "the menu closed";
}

// Return in the name field saves as the Save button does, also when the key
// goes down and up between two frames (a quick tap on a slow frame), which
// the window reads its keys' state too seldom to see.
TEST_F(LauncherWindowTest, ReturnInTheNameFieldSavesTheConfiguration)
{
	put("doom2.wad", EmptyIwad());
	click("symbol:plus");
	click("DOOM II");
	click("Save Launch Configuration");
	click("Save Launch Configuration");
	ASSERT_NE(drawn().find("Enter a name:"), nullptr);
	// The field takes the keyboard once the prompt is up.
	frames(2);
	type("Quick");
	push(launcherscript::Key(window(), SDLK_RETURN, true));
	push(launcherscript::Key(window(), SDLK_RETURN, false));
	frames(3);
	EXPECT_EQ(drawn().find("Enter a name:"), nullptr) << "the prompt closed";
	const std::vector<LauncherConfig> saved = host->viewModel()->savedConfigs.get();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_EQ(saved[0].name, "Quick");
}

TEST_F(LauncherWindowTest, TheSaveSheetsRowsReorderByDrag)
{
	put("doom2.wad", EmptyIwad());
	for (const char* name : {"a.pk3", "b.pk3", "c.pk3"})
		put(name);
	click("symbol:plus");
	click("DOOM II");
	for (const char* name : {"a.pk3", "b.pk3", "c.pk3"})
		click(name);
	click("Save Launch Configuration");
	ASSERT_NE(drawn().find("External Files (drag to reorder load order):"), nullptr);
	screenshot("save-sheet");
	const ImVec2 from = drawn().find("c.pk3")->centre();
	const ImVec2 to = drawn().find("a.pk3")->centre();

	moveTo(from);
	leftButtonAt(from, true);
	ImVec2 at = from;
	for (float y = from.y; y > to.y - 14; y -= 8)
	{
		at.y = y;
		moveTo(at);
	}
	leftButtonAt(at, false);
	frames(2);
	EXPECT_LT(drawn().find("c.pk3")->min.y, drawn().find("a.pk3")->min.y);
	EXPECT_LT(drawn().find("a.pk3")->min.y, drawn().find("b.pk3")->min.y);
}

TEST_F(LauncherWindowTest, TrashAndTheDeleteKeyDeleteASavedConfiguration)
{
	const VelmorFile base = put("doom2.wad", EmptyIwad());
	for (const char* name : {"alpha", "beta"})
		host->viewModel()->saveConfig(name, base, {}, std::nullopt);
	frames(2);
	ASSERT_NE(drawn().find("alpha"), nullptr);
	ASSERT_NE(drawn().find("beta"), nullptr);

	// The trash button is the row's last but one glyph; the row's own
	// place finds it.
	const float alphaY = drawn().find("alpha")->centre().y;
	const DrawnText* trash = nullptr;
	for (const DrawnText& text : drawn().texts)
	{
		if (text.text == "symbol:trash" && text.min.y <= alphaY && text.max.y >= alphaY)
			trash = &text;
	}
	ASSERT_NE(trash, nullptr);
	clickAt(trash->centre());
	EXPECT_EQ(drawn().find("alpha"), nullptr);

	const ImVec2 beta = drawn().find("beta")->centre();
	SDL_Event motion{};
	motion.type = SDL_MOUSEMOTION;
	motion.motion.x = int(beta.x);
	motion.motion.y = int(beta.y);
	push(motion);
	frames();
	SDL_Event key{};
	key.type = SDL_KEYDOWN;
	key.key.keysym.scancode = SDL_SCANCODE_DELETE;
	key.key.keysym.sym = SDLK_DELETE;
	key.key.state = SDL_PRESSED;
	push(key);
	frames();
	key.type = SDL_KEYUP;
	key.key.state = SDL_RELEASED;
	push(key);
	frames(2);
	EXPECT_EQ(drawn().find("beta"), nullptr);
	EXPECT_NE(drawn().find("No saved configurations."), nullptr);
}

TEST_F(LauncherWindowTest, TheSearchFieldFiltersTheListTheRowsAreDrawnAndLaunchedFrom)
{
	// Four configurations, each of its own base game, so that a launch says
	// which one it was.
	const struct
	{
		const char* name;
		const char* base;
	} saved[] = {{"alpha one", "doom.wad"}, {"beta", "doom2.wad"}, {"alpha two", "tnt.wad"}, {"gamma", "plutonia.wad"}};
	for (const auto& config : saved)
		host->viewModel()->saveConfig(config.name, put(config.base, EmptyIwad()), {}, std::nullopt);
	frames(2);
	const auto listed = [this, &saved]() {
		std::vector<std::string> names;
		for (const auto& config : saved)
		{
			if (drawn().find(config.name) != nullptr)
				names.push_back(config.name);
		}
		return names;
	};
	ASSERT_EQ(listed(), (Words{"alpha one", "beta", "alpha two", "gamma"}));

	click("symbol:magnifyingglass");
	// The field slides in for a second.
	clock.advance(1.0);
	frames(2);
	click("field:Search...");
	type("alpha");
	EXPECT_EQ(listed(), (Words{"alpha one", "alpha two"}));
	EXPECT_EQ(host->mainScreen()->configsView().searchText(), "alpha");

	click("symbol:magnifyingglass");
	EXPECT_EQ(listed(), (Words{"alpha one", "beta", "alpha two", "gamma"})) << "closing the field clears the search";
	EXPECT_EQ(host->mainScreen()->configsView().searchText(), "");

	// Filtered again, a row launches the configuration it names.
	click("symbol:magnifyingglass");
	clock.advance(1.0);
	frames(2);
	click("field:Search...");
	type("two");
	ASSERT_EQ(listed(), Words{"alpha two"});
	click("alpha two");
	clock.advance(LauncherHost::launchDelay);
	settle();
	ASSERT_EQ(handedOff.size(), 1u);
	EXPECT_NE(std::find(handedOff[0].begin(), handedOff[0].end(), inDocuments("tnt.wad")), handedOff[0].end());
}

TEST_F(LauncherWindowTest, ALaunchClosesTheWindowAndItsContextBeforeTheHandOff)
{
	put("doom2.wad", EmptyIwad());
	click("symbol:plus");
	screenshot("editor");
	click("DOOM II");
	ASSERT_NE(drawn().find("Selected"), nullptr);
	screenshot("editor-selected");
	click("Launch Now without saving");
	EXPECT_TRUE(host->launchAccepted());
	EXPECT_TRUE(handedOff.empty()) << "0.1 s later";

	clock.advance(LauncherHost::launchDelay);
	settle();
	EXPECT_EQ(InstalledLauncherWindow(), nullptr) << "the window is gone";
	EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "the ImGui context is shut down";
	ASSERT_EQ(handedOff.size(), 1u);
	EXPECT_EQ(handedOff[0], host->viewModel()->arguments());
	EXPECT_TRUE(host->handedOff());
}


// The multiplayer sheet as the base-game screen presents it, over parts of
// the test's own: a registry on a port where no one listens (so the list is
// what the test sets), a status document that never comes (the test sets
// it), a fake local network, and the VPN's interface always up.
struct MultiplayerWindowTest : LauncherWindowTest
{
	HttpClient http;
	std::shared_ptr<CentralRegistryClient> registry;
	std::shared_ptr<MultiplayerStatusManager> status;
	std::shared_ptr<OnlineMultiplayerSection> section;
	std::unique_ptr<ModFileChecker> checker;
	multiplayertest::FakeBrowseSource* network = nullptr;
	// The sheet browses through the discovery daemon, as the program does.
	bool realNetwork = false;
	MultiplayerSheetView* sheet = nullptr;

	void TearDown() override
	{
		LauncherWindowTest::TearDown();
		// The sheet holds the registry, which holds the HTTP client.
		host.reset();
	}

	void openSheet()
	{
		put("doom2.wad", EmptyIwad());
		CentralRegistryClient::Environment registryEnvironment;
		registryEnvironment.settings.registryBaseURL = "http://127.0.0.1:9";
		registryEnvironment.settings.vpnSubnetPrefix = "10.7.0.";
		registryEnvironment.loop = &loop;
		registryEnvironment.http = &http;
		registryEnvironment.interfaces = []() -> std::optional<std::vector<InterfaceAddress>> {
			return std::vector<InterfaceAddress>{{"wg0", AF_INET, "10.7.0.5"}};
		};
		registryEnvironment.log = [](const std::string&) {};
		registry = CentralRegistryClient::make(std::move(registryEnvironment));
		MultiplayerStatusManager::Environment statusEnvironment;
		statusEnvironment.url = "https://127.0.0.1:9/status.json";
		statusEnvironment.loop = &loop;
		statusEnvironment.http = &http;
		statusEnvironment.log = [](const std::string&) {};
		status = MultiplayerStatusManager::make(std::move(statusEnvironment));
		OnlineMultiplayerSection::Environment sectionEnvironment;
		sectionEnvironment.loop = &loop;
		sectionEnvironment.http = &http;
		sectionEnvironment.configurationFolder = (folder.path() / "vpn").string();
		sectionEnvironment.openURL = [](const std::string&) { return true; };
		section = OnlineMultiplayerSection::make(std::move(sectionEnvironment), registry, status);
		ModFileChecker::Environment checkerEnvironment;
		checkerEnvironment.documents = documents.string();
		checkerEnvironment.loop = &loop;
		checkerEnvironment.log = [](const std::string&) {};
		checker = std::make_unique<ModFileChecker>(std::move(checkerEnvironment));

		click("symbol:plus");
		click("DOOM II");
		IWADSelectedView* selected = window().drawing().editorUp()->selectedView();
		ASSERT_NE(selected, nullptr);
		selected->multiplayerEnvironment = [this]() {
			MultiplayerSheetView::Environment environment;
			environment.loop = &loop;
			environment.defaults = &defaults;
			environment.section = section;
			environment.checker = checker.get();
			environment.deviceName = "Deck";
			if (realNetwork)
				return environment;
			auto source = std::make_unique<multiplayertest::FakeBrowseSource>();
			network = source.get();
			environment.browser = std::make_unique<BonjourServiceBrowser>(std::move(source), loop);
			return environment;
		};
		click("Multiplayer Options");
		sheet = selected->multiplayerSheet();
		ASSERT_NE(sheet, nullptr);
		// The refused requests come back before the test sets what they
		// would have fetched.
		wait([this] { return http.pendingCount() == 0; });
		frames(2);
	}

	// Turns the loop and draws until the condition holds (at most 10 s).
	void wait(const std::function<bool()>& condition)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (!condition() && std::chrono::steady_clock::now() < deadline)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			frames();
		}
		EXPECT_TRUE(condition());
	}

};

TEST_F(MultiplayerWindowTest, TheHostingFormIsDrawnFromTheSheetAndDoneStoresIt)
{
	openSheet();
	for (const char* text : {"View Instructions", "Online Multiplayer", "Hosting", "Start as Host",
			 "Local WiFi Network", "field:Hostname", "Done"})
		EXPECT_NE(drawn().find(text), nullptr) << text;
	EXPECT_NE(drawn().find("Online Multiplayer is not available at this time."), nullptr) << "no status yet";
	EXPECT_EQ(drawn().find("Start Hosting"), nullptr) << "no hosting row while not hosting";

	click("Start as Host");
	for (const char* text : {"Start Hosting", "Display Name", "Number of players", "field:Starting map (optional)",
			 "field:Skill level (optional)", "Deathmatch", "switch-on:Start as Host", "switch-off:Deathmatch"})
		EXPECT_NE(drawn().find(text), nullptr) << text;
	EXPECT_TRUE(SameColor(colorOf("External Mods:"), screen::cyan()));
	EXPECT_EQ(drawn().find("Local WiFi Network"), nullptr) << "no local list while hosting";
	screenshot("multiplayer-hosting");

	// Typed text goes through the sheet's own filter: digits, at most two.
	click("field:Skill level (optional)");
	type("7x95");
	EXPECT_EQ(sheet->skillLevel, "79");
	click("Deathmatch");
	EXPECT_NE(drawn().find("switch-on:Deathmatch"), nullptr);
	click("Done");
	EXPECT_EQ(drawn().find("Start as Host"), nullptr) << "the sheet closed";
	EXPECT_EQ(host->viewModel()->multiplayerConfig.get(), MultiplayerConfig::host(2, true, std::nullopt, "79"));
	EXPECT_TRUE(handedOff.empty()) << "Done launches nothing";
}

TEST_F(MultiplayerWindowTest, ALocalGameIsChosenAndAPushedTextTakesTheFormOffScreen)
{
	openSheet();
	ASSERT_NE(network->listener, nullptr);
	const ServiceInstance kitchen{"Kitchen", "_mirel._tcp", "local", 2, 0};
	network->listener->serviceFound(kitchen);
	network->listener->serviceResolved(kitchen,
		{"deck.local", "192.0.2.7", 5030, EncodeTXTRecord({{"iwad", "DOOM II"}, {"mods", "a.pk3"}})});
	frames(2);
	EXPECT_NE(drawn().find("Local Network"), nullptr);
	EXPECT_TRUE(SameColor(colorOf("a.pk3"), screen::cyan()));
	EXPECT_EQ(drawn().find("symbol:checkmark"), nullptr);
	EXPECT_FALSE(std::any_of(drawn().texts.begin(), drawn().texts.end(), [](const DrawnText& text) {
		return text.text.starts_with(MultiplayerSheetView::searchUnavailableText);
	})) << "a search that works has nothing to excuse";
	click("Kitchen");
	EXPECT_NE(drawn().find("symbol:checkmark"), nullptr);
	EXPECT_EQ(sheet->hostname, "192.0.2.7:5030") << "joined at the port it announced";

	click("View Instructions");
	EXPECT_NE(drawn().find("Multiplayer Setup Instructions"), nullptr);
	EXPECT_EQ(drawn().find("Hosting"), nullptr) << "the text is pushed over the form";
	EXPECT_FALSE(sheet->isOnScreen()) << "the form's timers and search stop";
	click("symbol:chevron.left");
	EXPECT_NE(drawn().find("Hosting"), nullptr);
	EXPECT_TRUE(sheet->isOnScreen());

	click("Done");
	EXPECT_EQ(host->viewModel()->multiplayerConfig.get(), MultiplayerConfig::player("192.0.2.7:5030"));
}

// Where no discovery daemon answers (the system bus named here has no
// socket), the list of nearby games cannot fill: the sheet says so and why,
// beside the field for a host's name.
TEST_F(MultiplayerWindowTest, WithoutADiscoveryDaemonTheLocalListSaysWhyItIsEmpty)
{
	// Put back once the sheet is open, or when an assertion in the opening
	// ends the test.
	struct RestoreBus
	{
		std::optional<std::string> kept;
		bool pending = true;
		void restore()
		{
			if (!pending)
				return;
			pending = false;
			if (kept)
				setenv("DBUS_SYSTEM_BUS_ADDRESS", kept->c_str(), 1);
			else
				unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
		}
		~RestoreBus() { restore(); }
	} bus;
	if (const char* before = getenv("DBUS_SYSTEM_BUS_ADDRESS"))
		bus.kept = before;
	const std::string missing = "unix:path=" + (folder.path() / "no-bus").string();
	setenv("DBUS_SYSTEM_BUS_ADDRESS", missing.c_str(), 1);
	realNetwork = true;
	openSheet();
	bus.restore();
	const std::string said = std::string(MultiplayerSheetView::searchUnavailableText) +
		"this computer's network discovery service (avahi-daemon) is not running.";
	EXPECT_TRUE(SameColor(colorOf(said), ColorFor(ColoredAttribute::Value::red))) << "the sheet says why";
	EXPECT_NE(drawn().find("field:Hostname"), nullptr);
	screenshot("multiplayer-no-daemon");

	// Hosting has no list; back to joining, the word is there again.
	click("Start as Host");
	EXPECT_EQ(drawn().find(said), nullptr);
	click("Start as Host");
	EXPECT_NE(drawn().find(said), nullptr);
}

TEST_F(MultiplayerWindowTest, ARegistryGameShowsItsFileCheckAndJoinLaunchesIt)
{
	openSheet();
	put("a.pk3");
	status->status.set(MultiplayerStatusResponse{true, false});
	registry->isVPNConnected.set(true);
	RegisteredGame game;
	game.id = "1";
	game.game_id = "G1";
	game.host_name = "Alice";
	game.ip_address = "10.7.0.9";
	game.port = 5031;
	game.metadata = {{"iwad", "DOOM II"}, {"iwadFilename", "doom2.wad"}, {"mods", "a.pk3"}};
	RegisteredGame unjoinable = game;
	unjoinable.id = "2";
	unjoinable.game_id = "G2";
	unjoinable.host_name = "Eve";
	unjoinable.ip_address = std::string("::1\0-x", 6);
	registry->availableGames.set({game, unjoinable});
	wait([this] { return drawn().find("All files available") != nullptr; });
	EXPECT_TRUE(SameColor(colorOf("dot:All files available"), screen::green()));
	EXPECT_TRUE(SameColor(colorOf("dot:a.pk3"), screen::green()));
	for (const char* text : {"Alice", "Join Game", "External Mods:", "Get WireGuard",
			 "Download WireGuard Configuration", "View Privacy Policy"})
		EXPECT_NE(drawn().find(text), nullptr) << text;
	EXPECT_TRUE(SameColor(colorOf("Cannot join: the address holds a NUL byte"), ColorFor(ColoredAttribute::Value::red)))
		<< "the row that cannot be joined says why";
	screenshot("multiplayer-registry");

	// Alice's Join, the one nearer her name.
	const float aliceY = drawn().find("Alice")->centre().y;
	const DrawnText* join = nullptr;
	for (const DrawnText& text : drawn().texts)
	{
		if (text.text == "Join Game" &&
			(join == nullptr || std::abs(text.centre().y - aliceY) < std::abs(join->centre().y - aliceY)))
			join = &text;
	}
	ASSERT_NE(join, nullptr);
	clickAt(join->centre());
	EXPECT_TRUE(host->launchAccepted());
	EXPECT_EQ(host->viewModel()->multiplayerConfig.get(), MultiplayerConfig::player("10.7.0.9:5031"))
		<< "joined at the port the registry lists";
}

}
