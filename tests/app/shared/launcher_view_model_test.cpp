// The launcher's view model over temporary Documents and bundle folders: the
// scan and placement, the first-run files, the command line, the launch
// check, validation of archive base games, saved configurations and the
// saved categories.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

#include <unistd.h>

#include "launcher_fixtures.h"
#include "shared/launch_check.h"
#include "shared/launcher_view_model.h"
#include "support/fixtures.h"

namespace
{

using Words = std::vector<std::string>;

struct LauncherViewModelTest : launchertest::StoreFixture, testing::Test
{
	std::filesystem::path documents = folder.path() / "Documents";
	std::filesystem::path bundle = folder.path() / "Bundle";
	LauncherPaths paths{documents.string(), bundle.string()};
	std::unique_ptr<LauncherViewModel> model;

	LauncherViewModelTest()
	{
		std::filesystem::create_directories(documents);
		std::filesystem::create_directories(bundle);
	}

	LauncherViewModel& viewModel()
	{
		if (!model)
			model = std::make_unique<LauncherViewModel>(paths, defaults, loop);
		return *model;
	}

	std::string inDocuments(const std::string& name) const { return (documents / name).string(); }

	void put(const std::filesystem::path& where, const std::string& name, std::string_view text = "x") const
	{
		folder.write(std::filesystem::relative(where / name, folder.path()).string(), text);
	}

	static Words pathsOf(const std::vector<VelmorFile>& files)
	{
		Words result;
		for (const VelmorFile& file : files)
			result.push_back(file.fullPath());
		return result;
	}

	VelmorFile documentsFile(const std::string& name) const { return VelmorFile(inDocuments(name)); }
};

TEST_F(LauncherViewModelTest, ScanPlacesFilesByExtensionAndFolder)
{
	for (const char* name : {"readme.txt", "y.ipk3", "x.iwad", "mod.PK3", "DOOM2.WAD"})
		put(documents, name);
	for (const char* name : {"lights.pk3", "Lights.pk3", "extra.pk3", "z.ipk3", "b.wad", "velmor.ini"})
		put(bundle, name);
	viewModel().loadFiles();
	EXPECT_EQ(pathsOf(viewModel().iWadFiles.get()),
		(Words{inDocuments("DOOM2.WAD"), inDocuments("x.iwad"), inDocuments("y.ipk3"), "b.wad"}));
	EXPECT_EQ(pathsOf(viewModel().externalFiles.get()), (Words{inDocuments("DOOM2.WAD"), inDocuments("mod.PK3"),
															  inDocuments("y.ipk3"), "Lights.pk3", "b.wad", "extra.pk3",
															  "z.ipk3"}));
	for (const VelmorFile& file : viewModel().externalFiles.get())
		EXPECT_EQ(file.category, FileCategory(FileCategory::addOns)) << file.fullPath();
	EXPECT_NE(viewModel().iWadFiles.get()[0].fileAddedDate.unixTime(), 0.0) << "Documents files carry their dates";
}

TEST_F(LauncherViewModelTest, TheEnginesBaseGameFoldersOfferTheirBaseGamesReadOnly)
{
	// A distribution's shared folder of base games, and one that is missing.
	const std::filesystem::path shared = folder.path() / "shared";
	for (const char* name : {"freedoom2.wad", "doom2.wad", "extra.pk3", "notes.txt"})
		put(shared, name);
	std::filesystem::create_directories(shared / "sub.wad");
	put(documents, "doom2.wad");
	paths.searchFolders = {(folder.path() / "missing").string(), shared.string()};
	LauncherViewModel& model = viewModel();
	model.loadFiles();
	EXPECT_EQ(pathsOf(model.iWadFiles.get()), (Words{inDocuments("doom2.wad"), (shared / "freedoom2.wad").string()}))
		<< "the user's own file of a name comes first; archives and folders are not base games";
	EXPECT_EQ(model.iWadFiles.get()[1].displayName(), "Freedoom: Phase 2");
	EXPECT_EQ(pathsOf(model.externalFiles.get()), (Words{inDocuments("doom2.wad")})) << "no add-ons from there";
	std::vector<std::string> left;
	for (const auto& entry : std::filesystem::directory_iterator(shared))
		left.push_back(entry.path().filename().string());
	std::sort(left.begin(), left.end());
	EXPECT_EQ(left, (Words{"doom2.wad", "extra.pk3", "freedoom2.wad", "notes.txt", "sub.wad"})) << "nothing written";

	// Chosen, saved and chosen again by its name, it launches from there.
	model.selectedIWAD.set(model.iWadFiles.get()[1]);
	EXPECT_TRUE(model.validate());
	EXPECT_EQ(CheckLaunchWords(paths, model.arguments()), std::nullopt);
	EXPECT_EQ(model.arguments()[1], (shared / "freedoom2.wad").string());
	model.saveConfig("Free", model.iWadFiles.get()[1], {}, std::nullopt);
	model.setCurrentConfig(model.savedConfigs.get()[0]);
	EXPECT_EQ(model.selectedIWAD.get()->fullPath(), (shared / "freedoom2.wad").string());
	for (const std::string& outside : {(shared / "../x.wad").string(), (shared / "a/b.wad").string(), shared.string() + "/",
			 shared.string() + "x/y.wad"})
		EXPECT_TRUE(CheckFilePath(paths, outside)) << outside;
}

// Debian's freedoom and freedm packages put their games in the engine's own
// base-game folder, which the launcher reads: both are offered from there.
TEST_F(LauncherViewModelTest, DebiansGameDataIsOfferedFromItsFolder)
{
	const std::string folder = "/usr/share/games/doom";
	for (const char* name : {"freedm.wad", "freedoom2.wad"})
	{
		if (!std::filesystem::exists(folder + "/" + name))
			GTEST_SKIP() << folder << "/" << name << " is missing (Debian's freedm and freedoom packages)";
	}
	paths.searchFolders = {folder};
	viewModel().loadFiles();
	const Words offered = pathsOf(viewModel().iWadFiles.get());
	for (const char* name : {"freedm.wad", "freedoom2.wad"})
		EXPECT_NE(std::find(offered.begin(), offered.end(), folder + "/" + name), offered.end()) << name;
}

TEST_F(LauncherViewModelTest, FirstScanWritesTheHelpFileAndTheEngineConfigurationOnce)
{
	put(bundle, "velmor.ini", "[GlobalSettings]\nfullscreen=true\n");
	viewModel().loadFiles();
	EXPECT_EQ(said.lines.at(0), "Documents path: " + documents.string());
	const auto help = testsupport::readFile(documents / "Add Your Files Here.txt");
	EXPECT_EQ(help.size(), 159u);
	EXPECT_EQ(std::string(help.begin(), help.end()),
		"Add your wads and mods to this folder with your file manager, or drop them on the launcher's editor!\n\n"
		"Allowed extensions: .wad, .iwad, .pk3, .ipk3, .ipk7, .zip");
	EXPECT_EQ(testsupport::readFile(documents / "Preferences" / "velmor.ini"), testsupport::readFile(bundle / "velmor.ini"));
	EXPECT_TRUE(viewModel().iWadFiles.get().empty());

	put(documents, "Add Your Files Here.txt", "mine");
	put(documents / "Preferences", "velmor.ini", "[edited]");
	viewModel().loadFiles();
	EXPECT_EQ(testsupport::readFile(documents / "Add Your Files Here.txt"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
	EXPECT_EQ(testsupport::readFile(documents / "Preferences" / "velmor.ini").size(), 8u);
}

TEST_F(LauncherViewModelTest, MissingFoldersAreMadeOrCountAsEmpty)
{
	std::filesystem::remove_all(documents);
	std::filesystem::remove_all(bundle);
	viewModel().loadFiles();
	EXPECT_TRUE(std::filesystem::is_regular_file(documents / "Add Your Files Here.txt"));
	EXPECT_EQ(said.take(), (Words{"Documents path: " + documents.string(),
							   "Could not read docs dir: " + bundle.string() + ": No such file or directory"}));

	put(documents, "doom.wad");
	viewModel().loadFiles();
	EXPECT_EQ(pathsOf(viewModel().iWadFiles.get()), (Words{inDocuments("doom.wad")}));

	// A Documents folder that cannot be listed leaves the lists as they were.
	std::filesystem::remove_all(documents);
	folder.write("Documents", "a file where the folder should be");
	said.take();
	viewModel().loadFiles();
	EXPECT_EQ(pathsOf(viewModel().iWadFiles.get()), (Words{inDocuments("doom.wad")}));
	const Words lines = said.take();
	ASSERT_GE(lines.size(), 2u);
	EXPECT_EQ(lines[1], "Could not read docs dir: " + documents.string() + ": Not a directory");
}

TEST_F(LauncherViewModelTest, CommandLine)
{
	LauncherViewModel& model = viewModel();
	const std::string logWords = inDocuments("logfile.txt");
	model.selectedExternalFiles.set({documentsFile("a1.pk3"), documentsFile("a2.pk3")});
	model.multiplayerConfig.set(MultiplayerConfig::host(2, false));
	EXPECT_EQ(model.arguments(), Words{}) << "no base game";

	model.selectedIWAD.set(documentsFile("doom2.wad"));
	model.multiplayerConfig.set(std::nullopt);
	EXPECT_EQ(model.arguments(), (Words{"-iwad", inDocuments("doom2.wad"), "-file", inDocuments("a1.pk3"),
									 inDocuments("a2.pk3"), "+use_joystick", "1", "+logfile", logWords}));

	model.multiplayerConfig.set(MultiplayerConfig::host(4, true, "MAP01"));
	EXPECT_EQ(model.arguments(),
		(Words{"-iwad", inDocuments("doom2.wad"), "-file", inDocuments("a1.pk3"), inDocuments("a2.pk3"), "-host", "4",
			"-deathmatch", "+map", "MAP01", "-extratic", "+use_joystick", "1", "+logfile", logWords}));

	model.selectedExternalFiles.set({});
	model.multiplayerConfig.set(MultiplayerConfig::player("10.0.0.2"));
	EXPECT_EQ(model.arguments(), (Words{"-iwad", inDocuments("doom2.wad"), "-join", "10.0.0.2", "-extratic",
									 "+use_joystick", "1", "+logfile", logWords}));

	// Bundle files go by their bare names; one that would read as an option,
	// a console command or a response file is named through "./".
	model.multiplayerConfig.set(std::nullopt);
	model.selectedIWAD.set(VelmorFile("b.wad"));
	model.selectedExternalFiles.set({VelmorFile("-x.pk3"), VelmorFile("+quit.pk3"), VelmorFile("@args.pk3")});
	EXPECT_EQ(model.arguments(), (Words{"-iwad", "b.wad", "-file", "./-x.pk3", "./+quit.pk3", "./@args.pk3",
									 "+use_joystick", "1", "+logfile", logWords}));
}

TEST(LaunchCheck, NetworkWordsThatMayReachTheEngine)
{
	const struct
	{
		const char* address;
		bool accepted;
	} addresses[] = {
		{"192.168.1.20", true},
		{"192.168.1.20:5029", true},
		{"host.example-lan", true},
		{"game-host:65535", true},
		{"[::1]", true},
		{"[fe80::1]:5029", true},
		{"+exec x", false},
		{"-host", false},
		{"", false},
		{"a;quit", false},
		{"@args", false},
		{"300.1.1.1", false},
		{"host:0", false},
		{"host:65536", false},
		{"host:", false},
		{"[::1", false},
		{"[zz::1]", false},
		{"[::1]5029", false},
		{"a:b:c", false},
		{"-x.example", false},
		{"x..example", false},
		{"x-.example", false},
	};
	for (const auto& row : addresses)
		EXPECT_EQ(!CheckJoinAddress(row.address).has_value(), row.accepted) << row.address;

	const struct
	{
		const char* text;
		bool accepted;
	} maps[] = {{"", true}, {"MAP01", true}, {"E1M1", true}, {"12345678", true}, {"123456789", false},
		{"MAP01;quit", false}, {"MAP 01", false}, {"+exec", false}, {"-warp", false}, {"@x", false},
		{"MA\"P", false}, {"MAP\xc3\xa9", false}, {"MAP\t1", false}};
	for (const auto& row : maps)
		EXPECT_EQ(!CheckMapName(row.text).has_value(), row.accepted) << row.text;

	const struct
	{
		const char* text;
		bool accepted;
	} skills[] = {{"", true}, {"1", true}, {"04", true}, {"x", false}, {"123", false}, {"-1", false}, {"1 ", false}};
	for (const auto& row : skills)
		EXPECT_EQ(!CheckSkillLevel(row.text).has_value(), row.accepted) << row.text;

	for (int64_t players : {0, 1, 8, 9, -3})
		EXPECT_EQ(!CheckNetworkGame(MultiplayerConfig::host(players, false)).has_value(), players >= 1 && players <= 8)
			<< players;
}

TEST(LaunchCheck, FileNamesStayInTheirFolders)
{
	const LauncherPaths paths{"/home/p/Documents", "/app/bundle"};
	for (const char* path : {"/home/p/Documents/doom2.wad", "/home/p/Documents/-x.pk3", "b.wad", "+quit.pk3"})
		EXPECT_FALSE(CheckFilePath(paths, path)) << path;
	for (const char* path : {"/home/p/Documents/../x.pk3", "/home/p/Documents/a/b.pk3", "/home/p/Documents/",
			 "/home/p/Documents/.", "/etc/passwd", "a/b.pk3", "..", ""})
		EXPECT_TRUE(CheckFilePath(paths, path)) << path;
	EXPECT_TRUE(CheckFilePath(paths, std::string("/home/p/Documents/a\0b", 21)));
}

TEST_F(LauncherViewModelTest, ValidateRefusesUnsafeWordsWithAllFilesPresent)
{
	put(documents, "doom2.wad");
	put(documents, "a.pk3");
	put(folder.path(), "x.pk3");
	LauncherViewModel& model = viewModel();
	model.selectedIWAD.set(documentsFile("doom2.wad"));
	model.selectedExternalFiles.set({documentsFile("a.pk3")});
	ASSERT_TRUE(model.validate());

	const std::optional<MultiplayerConfig> games[] = {MultiplayerConfig::player("+exec x"),
		MultiplayerConfig::host(2, false, "MAP01;quit"), MultiplayerConfig::host(9, false),
		MultiplayerConfig::host(2, false, std::nullopt, "x")};
	for (const auto& game : games)
	{
		model.multiplayerConfig.set(game);
		said.take();
		EXPECT_FALSE(model.validate());
		const Words lines = said.take();
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0].rfind("validate: refused: ", 0), 0u) << lines[0];
	}
	model.multiplayerConfig.set(MultiplayerConfig::host(2, false, "MAP01", "3"));
	EXPECT_TRUE(model.validate());

	// A stored name that leaves the Documents folder, though the file it
	// names is there.
	model.multiplayerConfig.set(std::nullopt);
	model.setCurrentConfig(LauncherConfig{"Escape", "doom2.wad", {"../x.pk3"}, std::nullopt});
	ASSERT_TRUE(std::filesystem::exists(model.selectedExternalFiles.get()[0].fullPath()));
	EXPECT_FALSE(model.validate());
	model.setCurrentConfig(LauncherConfig{"Escape", "../x.pk3", {}, std::nullopt});
	EXPECT_FALSE(model.validate());
}

TEST_F(LauncherViewModelTest, ValidateChecksTheFilesAndLooksIntoArchiveBaseGames)
{
	put(documents, "garbage.wad", "not a wad at all");
	put(documents, "a.pk3");
	put(documents, "x.zip", "a text file, not an archive");
	folder.write("Documents/good.ipk3", testsupport::ZipBuilder().member("maps/map01.wad", "x").member("Docs/IWADINFO.txt", "x").build());
	folder.write("Documents/none.zip", testsupport::ZipBuilder().member("iwad/readme.txt", "x").member("docs/myiwadinfo", "x").build());
	auto whole = testsupport::ZipBuilder().member("iwadinfo", "x").build();
	folder.write("Documents/cut.ipk3", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2)));

	LauncherViewModel& model = viewModel();
	EXPECT_FALSE(model.validate()) << "no base game";
	model.selectedIWAD.set(documentsFile("garbage.wad"));
	EXPECT_TRUE(model.validate());
	EXPECT_TRUE(said.take().empty()) << "a .wad base game is never opened";

	model.selectedExternalFiles.set({documentsFile("a.pk3")});
	std::filesystem::remove(documents / "a.pk3");
	EXPECT_FALSE(model.validate()) << "an add-on deleted after it was selected";
	model.selectedExternalFiles.set({});
	model.selectedIWAD.set(documentsFile("gone.wad"));
	EXPECT_FALSE(model.validate());

	const struct
	{
		const char* base;
		bool answer;
		bool openError;
	} archives[] = {{"good.ipk3", true, false}, {"none.zip", false, false}, {"x.zip", false, true},
		{"cut.ipk3", false, true}};
	for (const auto& row : archives)
	{
		model.selectedIWAD.set(documentsFile(row.base));
		said.take();
		EXPECT_EQ(model.validate(), row.answer) << row.base;
		const Words lines = said.take();
		const std::string verdict =
			std::string("validate: is zip or ipk3 and found iwadinfo: ") + (row.answer ? "true" : "false");
		if (row.openError)
		{
			ASSERT_EQ(lines.size(), 2u) << row.base;
			EXPECT_EQ(lines[0].rfind("validate: archive create error: ", 0), 0u) << lines[0];
			EXPECT_GT(lines[0].size(), std::string("validate: archive create error: ").size());
			EXPECT_EQ(lines[1], verdict);
		}
		else
			EXPECT_EQ(lines, Words{verdict}) << row.base;
	}
	model.selectedIWAD.set(documentsFile("x.zip"));
	said.take();
	model.validate();
	EXPECT_EQ(said.take()[0], "validate: archive create error: Not a zip archive");
}

TEST_F(LauncherViewModelTest, BundleBaseGameIsFoundInTheWorkingFolder)
{
	put(bundle, "b.wad");
	LauncherViewModel& model = viewModel();
	model.loadFiles();
	ASSERT_EQ(pathsOf(model.iWadFiles.get()), (Words{"b.wad"}));
	model.selectedIWAD.set(model.iWadFiles.get()[0]);
	const auto before = std::filesystem::current_path();
	std::filesystem::current_path(bundle);
	const bool answer = model.validate();
	std::filesystem::current_path(before);
	EXPECT_TRUE(answer);
}

TEST_F(LauncherViewModelTest, SavedConfigurationsAreOrderedReplacedAndDeletedByValue)
{
	LauncherViewModel& model = viewModel();
	for (const char* name : {"b", "A", "c"})
		model.saveConfig(name, documentsFile("doom.wad"), {}, Date{1});
	const auto names = [&model]() {
		Words result;
		for (const LauncherConfig& config : model.savedConfigs.get())
			result.push_back(config.name);
		return result;
	};
	EXPECT_EQ(names(), (Words{"A", "b", "c"}));

	model.saveConfig("Doom", documentsFile("doom2.wad"), {documentsFile("m.pk3")}, Date{2});
	model.saveConfig("Doom", documentsFile("tnt.wad"), {}, Date{3});
	EXPECT_EQ(names(), (Words{"A", "b", "c", "Doom"}));
	model.saveConfig("doom", documentsFile("plutonia.wad"), {}, Date{4});
	EXPECT_EQ(names(), (Words{"A", "b", "c", "Doom", "doom"}));
	EXPECT_EQ(model.savedConfigs.get()[3], (LauncherConfig{"Doom", "tnt.wad", {}, Date{3}}));
	EXPECT_EQ(model.loadConfigs(), model.savedConfigs.get());

	// A configuration launched since it was listed is not the one to delete.
	LauncherConfig listed = model.savedConfigs.get()[0];
	model.saveConfig("A", documentsFile("doom.wad"), {}, Date{99});
	model.deleteConfigs({listed});
	EXPECT_EQ(names(), (Words{"A", "b", "c", "Doom", "doom"}));
	model.deleteConfigs({model.savedConfigs.get()[0], model.savedConfigs.get()[4]});
	EXPECT_EQ(names(), (Words{"b", "c", "Doom"}));

	// Unicode names sort by their lower-cased form.
	model.saveConfig("\xc3\x89tude", documentsFile("doom.wad"), {}, std::nullopt);
	model.saveConfig("zeta", documentsFile("doom.wad"), {}, std::nullopt);
	EXPECT_EQ(names(), (Words{"b", "c", "Doom", "zeta", "\xc3\x89tude"}));
}

TEST_F(LauncherViewModelTest, ADateThatIsNoNumberReadsAsNeverRunAndTheConfigurationCanBeDeleted)
{
	// The stored list of a fuzzing campaign: one configuration, "Coop", last
	// run at NaN.
	const auto found = testsupport::readFile(
		std::filesystem::path(VELMOR_SOURCE_DIR) / "tests/fuzz/corpus/binary_property_list/config-nan-last-ran-date");
	ASSERT_FALSE(found.empty());
	std::vector<PropertyValue::Data> stored = {PropertyValue::Data(found.begin(), found.end())};
	for (const double date : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
		stored.push_back(*EncodeLauncherConfigs({LauncherConfig{"Coop", "freedoom2.wad", {}, Date{date}}}));
	LauncherViewModel& model = viewModel();
	for (const PropertyValue::Data& bytes : stored)
	{
		defaults.set(LauncherViewModel::userDefaultsKey, bytes);
		model.loadFiles();
		ASSERT_EQ(model.savedConfigs.get(), (std::vector<LauncherConfig>{{"Coop", "freedoom2.wad", {}, std::nullopt}}));
		model.deleteConfigs(model.savedConfigs.get());
		EXPECT_TRUE(model.savedConfigs.get().empty());
		EXPECT_TRUE(model.loadConfigs().empty());
	}
}

TEST_F(LauncherViewModelTest, UndecodableConfigurationsAreKeptAsideAndTheListStartsEmpty)
{
	std::mt19937 random(184);
	PropertyValue::Data noise(16);
	for (uint8_t& byte : noise)
		byte = uint8_t(random());
	defaults.set(LauncherViewModel::userDefaultsKey, noise);
	LauncherViewModel& model = viewModel();
	said.take();
	model.loadFiles();
	EXPECT_TRUE(model.savedConfigs.get().empty());
	EXPECT_FALSE(defaults.data(LauncherViewModel::userDefaultsKey));
	EXPECT_EQ(defaults.data(LauncherViewModel::corruptConfigsKey), noise);
	const Words lines = said.take();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1].rfind("Kept the saved configurations that could not be decoded under configs.corrupt: "
							 "unreadable property list: ",
				  0),
		0u)
		<< lines[1];

	model.saveConfig("Doom", documentsFile("doom.wad"), {}, std::nullopt);
	EXPECT_EQ(defaults.data(LauncherViewModel::corruptConfigsKey), noise);
	EXPECT_EQ(model.savedConfigs.get().size(), 1u);

	// A save over undecodable data keeps it aside before replacing it.
	const PropertyValue::Data other = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
	defaults.set(LauncherViewModel::userDefaultsKey, other);
	model.saveConfig("Doom II", documentsFile("doom2.wad"), {}, std::nullopt);
	EXPECT_EQ(defaults.data(LauncherViewModel::corruptConfigsKey), other);
	EXPECT_EQ(model.savedConfigs.get().size(), 1u);
}

TEST_F(LauncherViewModelTest, ConfigurationSelectsDocumentsFilesOrTheBundlesOwn)
{
	put(documents, "doom2.wad");
	put(bundle, "extra.pk3");
	put(bundle, "lights.pk3");
	LauncherViewModel& model = viewModel();
	int told = 0;
	Cancellable token = model.selectedIWAD.sink([&](const std::optional<VelmorFile>&) { told++; });
	model.setCurrentConfig(LauncherConfig{"Run", "doom2.wad", {"extra.pk3", "lights.pk3", "gone.pk3"}, std::nullopt});
	EXPECT_EQ(told, 1);
	ASSERT_TRUE(model.selectedIWAD.get());
	EXPECT_EQ(model.selectedIWAD.get()->fullPath(), inDocuments("doom2.wad"));
	// The engine's own archives are never the bundle's offer.
	EXPECT_EQ(pathsOf(model.selectedExternalFiles.get()),
		(Words{"extra.pk3", inDocuments("lights.pk3"), inDocuments("gone.pk3")}));
	ASSERT_TRUE(model.currentConfig());
	EXPECT_EQ(model.currentConfig()->name, "Run");

	model.setCurrentConfig(std::nullopt);
	EXPECT_FALSE(model.currentConfig());
	EXPECT_TRUE(model.selectedIWAD.get()) << "clearing the configuration keeps the selection";
	EXPECT_EQ(told, 1);
}

TEST_F(LauncherViewModelTest, SavedCategoriesApplyByDisplayName)
{
	for (const char* name : {"x.pk3", "y.pk3", "DOOM2.WAD"})
		put(documents, name);
	const std::string stored = R"([{"maps":{}},[{"fullPath":"/old/x.pk3"},{"fullPath":"/old/missing.pk3"}],)"
							   R"({"unknown":{"_0":"Foo"}},[{"fullPath":"/old/y.pk3"}],)"
							   R"({"graphics":{}},[{"fullPath":"/old/doom2.wad"}]])";
	defaults.set(FileCategoryManager::userDefaultsKey, PropertyValue::Data(stored.begin(), stored.end()));
	LauncherViewModel& model = viewModel();
	model.loadFiles();
	std::vector<std::pair<std::string, std::string>> categories;
	for (const VelmorFile& file : model.externalFiles.get())
		categories.emplace_back(file.fullPath(), file.category->displayName());
	EXPECT_EQ(categories, (std::vector<std::pair<std::string, std::string>>{
							  {inDocuments("DOOM2.WAD"), "Graphics"}, {inDocuments("x.pk3"), "Maps"},
							  {inDocuments("y.pk3"), "Add-Ons"}}));
	EXPECT_EQ(model.categoryManager.categoryMap().find(FileCategory::maps)->size(), 2u) << "the map is not changed";
}

TEST_F(LauncherViewModelTest, CategoriesAreSetThroughTheStoreAndSavedLater)
{
	for (const char* name : {"a.pk3", "b.pk3", "c.pk3"})
		put(documents, name);
	LauncherViewModel& model = viewModel();
	model.loadFiles();
	int told = 0;
	Cancellable token = model.externalFiles.sink([&](const std::vector<VelmorFile>&) { told++; });

	model.setCategory(VelmorFile::decoded("/elsewhere/b.pk3"), FileCategory::weapons);
	EXPECT_EQ(model.externalFiles.get()[1].category, FileCategory(FileCategory::weapons));
	EXPECT_EQ(told, 1);
	model.setCategory(VelmorFile::decoded("/d/none.pk3"), FileCategory::weapons);
	EXPECT_EQ(told, 1);

	model.selectedExternalFiles.set({documentsFile("a.pk3"), documentsFile("c.pk3")});
	model.setCategoryForSelectedFiles(FileCategory::music);
	EXPECT_EQ(told, 3) << "published after each file";
	std::vector<std::string> names;
	for (const VelmorFile& file : model.externalFiles.get())
		names.push_back(file.category->displayName());
	EXPECT_EQ(names, (Words{"Audio", "Weapons", "Audio"}));
	EXPECT_EQ(model.selectedExternalFiles.get()[0].category, FileCategory(FileCategory::addOns));

	settle();
	const auto saved = defaults.data(FileCategoryManager::userDefaultsKey);
	ASSERT_TRUE(saved);
	EXPECT_EQ(std::string(saved->begin(), saved->end()),
		"[{\"weapons\":{}},[{\"fullPath\":\"" + inDocuments("b.pk3") + "\"}],{\"music\":{}},[{\"fullPath\":\"" +
			inDocuments("a.pk3") + "\"},{\"fullPath\":\"" + inDocuments("c.pk3") + "\"}]]");
}

}
