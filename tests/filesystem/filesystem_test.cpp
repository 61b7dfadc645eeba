#include "archive_test_helpers.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace archivetest;
using FileSys::FileSystem;
using FileSys::FolderEntry;
using testsupport::TempDir;
using testsupport::WadBuilder;
using testsupport::ZipBuilder;

namespace
{

std::filesystem::path FreedoomPath(const char* name)
{
	return std::filesystem::path(VELMOR_FREEDOOM_DIR) / name;
}

// A directory over fixture files written to a temporary folder.
class Directory
{
public:
	std::string add(const std::string& name, const std::vector<uint8_t>& bytes)
	{
		paths.push_back(dir.write(name, bytes).string());
		return paths.back();
	}
	bool load(FileSys::LumpFilterInfo* filter = nullptr)
	{
		std::vector<std::string> names = paths;
		return lumps->InitMultipleFiles(names, filter, RecordMessage);
	}

	TempDir dir;
	std::vector<std::string> paths;
	std::unique_ptr<FileSystem> lumps = std::make_unique<FileSystem>();
};

std::string FullName(const FileSystem& lumps, int lump)
{
	const char* name = lumps.GetFileFullName(lump, false);
	return name != nullptr ? name : "(null)";
}

std::vector<uint8_t> NestedZip(int depth)
{
	ZipBuilder zip;
	zip.member("level" + std::to_string(depth) + ".txt", "depth " + std::to_string(depth));
	if (depth > 0) zip.member("n.wad", NestedZip(depth - 1));
	return zip.build();
}

}

// The engine archive is the file start-up named, wherever it stands in the
// load order; a file of the same name from elsewhere, or whatever loads
// first, is not it.
TEST(FileSystem, EngineArchiveIsTheFileStartUpNamed)
{
	TempDir dir;
	const std::string engine = dir.write("engine/velmor.pk3", ZipBuilder().member("engine/a.txt", "a").build()).string();
	const std::string imitation = dir.write("mods/velmor.pk3", ZipBuilder().member("engine/a.txt", "b").build()).string();
	const std::string mod = dir.write("mods/mod.wad", WadBuilder().lump("DATA", "x").build()).string();
	// Its nested WAD takes a file number of its own.
	const std::string nesting = dir.write("mods/nest.pk3", ZipBuilder().member("n.wad", WadBuilder().lump("N", "n").build()).build()).string();
	const std::string nested = nesting + ":n.wad";
	struct Case
	{
		const char* label;
		const char* engineName;
		std::vector<std::string> order;
		int expected;
	};
	const Case cases[] = {
		{ "engine first", engine.c_str(), { engine, mod }, 0 },
		{ "engine after a mod", engine.c_str(), { mod, engine }, 1 },
		{ "engine after a nesting mod", engine.c_str(), { nesting, engine }, 2 },
		{ "name-alike first", engine.c_str(), { imitation, engine }, 1 },
		{ "engine missing", engine.c_str(), { mod, imitation }, -1 },
		{ "none named", nullptr, { engine, mod }, -1 },
		{ "a nested file's name", nested.c_str(), { nesting }, -1 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.label);
		FileSystem lumps;
		lumps.SetEngineArchiveName(c.engineName);
		std::vector<std::string> names = c.order;
		// Nested archives are opened only under a filter.
		FileSys::LumpFilterInfo filter;
		ASSERT_TRUE(lumps.InitMultipleFiles(names, &filter));
		EXPECT_EQ(lumps.GetEngineArchive(), c.expected);
		for (int file = -1; file <= lumps.GetNumFiles(); file++)
		{
			EXPECT_EQ(lumps.IsEngineArchive(file), file == c.expected && c.expected >= 0) << file;
		}
		lumps.DeleteAll();
		EXPECT_EQ(lumps.GetEngineArchive(), -1) << "the mark goes with the files";
	}
}

TEST(FileSystem, FreedoomLoadsAndFindsPlaypal)
{
	auto path = FreedoomPath("freedoom2.wad");
	if (!std::filesystem::exists(path)) GTEST_SKIP() << "freedoom is not installed";
	// What to expect comes from the file's own directory, so a new release
	// of the package does not break the test.
	const auto directory = testsupport::ReadWadDirectory(path);
	const int playpal = testsupport::FindWadEntry(directory, "PLAYPAL");
	ASSERT_GE(playpal, 0);
	ASSERT_EQ(testsupport::FindWadEntry(directory, "PLAYPAL", playpal + 1), -1);
	MessageLog log;
	FileSystem lumps;
	std::vector<std::string> names { path.string() };
	ASSERT_TRUE(lumps.InitMultipleFiles(names, nullptr, RecordMessage));
	EXPECT_EQ(log.count(4, "adding " + path.string() + ", " + std::to_string(directory.size()) + " lumps\n"), 1);
	ASSERT_EQ(lumps.CheckNumForName("PLAYPAL"), playpal);
	EXPECT_EQ(lumps.FileLength(playpal), int64_t(directory[size_t(playpal)].size));
	EXPECT_EQ(lumps.GetFileFullPath(playpal), "freedoom2.wad:PLAYPAL");
	EXPECT_EQ(lumps.GetNumForName("playpal"), playpal);
	EXPECT_EQ(lumps.FileLength(int(lumps.lumpCount)), -1);
}

TEST(FileSystem, FolderNamespacesAndShortNames)
{
	Directory d;
	d.add("sounds.wad", WadBuilder().lump("DSPISTOL", "wad pistol").lump("PLAYPAL", "wad palette").build());
	d.add("root.pk3", ZipBuilder().member("dspistol.lmp", "root pistol").member("dsroot.lmp", "root only").build());
	d.add("mod.pk3", ZipBuilder()
						 .member("sounds/dsfoo.{42}.ogg", "resource")
						 .member("sounds/x.{4a}.ogg", "no id")
						 .member("sounds/dsbar.lmp", "sound")
						 .member("sprites/troo^1.png", "sprite")
						 .member("scripts/foo.txt", "hidden")
						 .member("textures/wall.png", "wall")
						 .build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;

	// A WAD lump counts as a sound; a file at an archive's root does not.
	int wadPistol = lumps.CheckNumForName("DSPISTOL", FileSys::ns_sounds);
	EXPECT_EQ(lumps.GetFileContainer(wadPistol), 0);
	EXPECT_EQ(lumps.CheckNumForName("DSROOT", FileSys::ns_sounds), -1);
	EXPECT_EQ(lumps.GetFileNamespace(lumps.CheckNumForName("DSROOT")), FileSys::ns_global);
	int bar = lumps.CheckNumForName("DSBAR", FileSys::ns_sounds);
	EXPECT_EQ(FullName(lumps, bar), "sounds/dsbar.lmp");

	int foo = lumps.CheckNumForFullName("sounds/dsfoo.ogg");
	ASSERT_GE(foo, 0);
	EXPECT_EQ(lumps.GetResourceId(foo), 42);
	EXPECT_STREQ(lumps.GetFileShortName(foo), "DSFOO");
	EXPECT_EQ(lumps.FindResource(42, "OGG"), foo);
	EXPECT_EQ(lumps.FindResource(42, "wav"), -1);
	EXPECT_THROW(lumps.GetResource(43, "ogg"), FileSys::FileSystemException);

	int x = lumps.CheckNumForFullName("sounds/x.{4a}.ogg");
	ASSERT_GE(x, 0);
	EXPECT_EQ(lumps.GetResourceId(x), -1);

	int troo = lumps.CheckNumForName("TROO\\1", FileSys::ns_sprites);
	EXPECT_EQ(FullName(lumps, troo), "sprites/troo^1.png");

	int hidden = lumps.CheckNumForFullName("scripts/foo.txt");
	ASSERT_GE(hidden, 0);
	EXPECT_EQ(lumps.GetFileNamespace(hidden), FileSys::ns_hidden);
	EXPECT_STREQ(lumps.GetFileShortName(hidden), "FOO");
	for (int ns = 0; ns <= 20; ns++) EXPECT_EQ(lumps.CheckNumForName("FOO", ns), -1) << ns;
	int last = 0;
	EXPECT_EQ(lumps.FindLump("FOO", &last, false), -1);
	last = 0;
	EXPECT_EQ(lumps.FindLump("FOO", &last, true), hidden);

	EXPECT_STREQ(lumps.GetResourceType(lumps.CheckNumForFullName("textures/wall.png")), "png");
	EXPECT_STREQ(lumps.GetResourceType(wadPistol), "");
}

TEST(FileSystem, ZipSoundFolderIsFoundByShortName)
{
	Directory d;
	d.add("a.pk3", ZipBuilder().member("sounds/dspistol.lmp", "pistol").build());
	ASSERT_TRUE(d.load());
	int lump = d.lumps->CheckNumForName("DSPISTOL", FileSys::ns_sounds);
	ASSERT_GE(lump, 0);
	EXPECT_EQ(d.lumps->GetFileNamespace(lump), FileSys::ns_sounds);
	EXPECT_EQ(d.lumps->CheckNumForName("DSPISTOL", FileSys::ns_global), -1);

	// A lump moved to another namespace after loading is looked up there.
	d.lumps->SetFileNamespace(lump, FileSys::ns_voices);
	EXPECT_EQ(d.lumps->CheckNumForName("dspistol", FileSys::ns_voices), lump);
	EXPECT_EQ(d.lumps->CheckNumForName("DSPISTOL", FileSys::ns_sounds), -1);
	EXPECT_EQ(d.lumps->CheckNumForName("DSPISTOL", FileSys::ns_voices, 0, true), lump);
}

TEST(FileSystem, FullNameLookups)
{
	Directory d;
	d.add("base.wad", WadBuilder().lump("PLAYPAL", "palette").build());
	d.add("mod.pk3", ZipBuilder().member("textures/wall.png", "wall").member("graphics/title", "no extension").build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	int wall = lumps.CheckNumForFullName("textures/wall.png");
	ASSERT_GE(wall, 0);

	struct Case
	{
		const char* name;
		bool trySN;
		bool ignoreExtension;
		int expected;
	};
	const int playpal = lumps.CheckNumForName("PLAYPAL");
	const int title = lumps.CheckNumForFullName("graphics/title");
	ASSERT_GE(playpal, 0);
	ASSERT_GE(title, 0);
	const Case cases[] = {
		{ "/textures/wall.png", false, false, wall },
		{ "TEXTURES/WALL.PNG", false, false, wall },
		{ "textures/wall", false, true, wall },
		{ "textures/wall.png", false, true, -1 },
		{ "textures/wall", false, false, -1 },
		{ "graphics/title", false, true, title },
		{ "PLAYPAL", true, false, playpal },
		{ "PLAYPAL", false, false, -1 },
		{ "playpal.lmp", true, false, -1 },
		{ "", true, false, -1 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(lumps.CheckNumForFullName(c.name, c.trySN, FileSys::ns_global, c.ignoreExtension), c.expected)
			<< c.name << " trySN " << c.trySN << " ignoreExtension " << c.ignoreExtension;
	}

	const char* extensions[] = { "jpg", "PNG" };
	EXPECT_EQ(lumps.FindFileWithExtensions("textures/wall", extensions, 2), wall);
	EXPECT_EQ(lumps.FindFileWithExtensions("textures/wall", extensions, 1), -1);
	EXPECT_EQ(lumps.FindFileWithExtensions("textures/wall", extensions, 0), -1);

	EXPECT_EQ(lumps.CheckNumForFullName("textures/wall.png", 1), wall);
	EXPECT_EQ(lumps.CheckNumForFullName("textures/wall.png", 0), -1);
	EXPECT_EQ(lumps.GetNumForFullName("textures/wall.png"), wall);
	EXPECT_THROW(lumps.GetNumForFullName("textures/none.png"), FileSys::FileSystemException);

	int running = 0;
	EXPECT_EQ(lumps.FindLumpFullName("textures/wall", &running, true), wall);
	EXPECT_EQ(running, wall + 1);
	EXPECT_EQ(lumps.FindLumpFullName("textures/wall", &running, true), -1);
	EXPECT_EQ(running, int(lumps.lumpCount));
}

// Buckets are taken modulo the number of lumps, so whether two names share a
// bucket depends on the directory's size. The answer must not.
TEST(FileSystem, LookupWithoutExtensionDoesNotDependOnBucketCollisions)
{
	for (int fillers = 0; fillers < 24; fillers++)
	{
		Directory d;
		ZipBuilder zip;
		zip.member("textures/wall.png", "wall");
		for (int i = 0; i < fillers; i++) zip.member("misc/f" + std::to_string(i) + ".txt", "x");
		d.add("mod.pk3", zip.build());
		ASSERT_TRUE(d.load());
		EXPECT_EQ(d.lumps->CheckNumForFullName("textures/wall.png", false, 0, true), -1) << fillers;
		EXPECT_GE(d.lumps->CheckNumForFullName("textures/wall", false, 0, true), 0) << fillers;
	}
}

// Short names fold ASCII letters only, as the C locale's toupper does: a
// byte above 0x7F is kept as it stands, so Latin-1 'e' with acute (0xE9)
// and its capital (0xC9) stay two names. Checked in directories whose hash
// tables have from one to many buckets, and for names of eight characters,
// which fill the whole hashed value, and longer names cut to eight.
TEST(FileSystem, ShortNamesFoldAsciiCaseOnlyInTablesOfEverySize)
{
	for (int fillers : { 0, 1, 2, 7, 64, 1000 })
	{
		SCOPED_TRACE(fillers);
		WadBuilder wad;
		wad.lump("ab\xE9" "cd", "accent").lump("Mixed_8c", "eight").lump("[z]{z}", "punct");
		for (int i = 0; i < fillers; i++) wad.lump("F" + std::to_string(i), "x");
		Directory d;
		d.add("names.wad", wad.build());
		ASSERT_TRUE(d.load());
		FileSystem& lumps = *d.lumps;
		EXPECT_EQ(lumps.CheckNumForName("AB\xE9" "CD"), 0);
		EXPECT_EQ(lumps.CheckNumForName("ab\xe9" "cd"), 0);
		EXPECT_EQ(lumps.CheckNumForName("AB\xC9" "CD"), -1) << "a high byte has no case";
		EXPECT_EQ(lumps.CheckNumForName("mIXED_8C"), 1);
		EXPECT_EQ(lumps.CheckNumForName("MIXED_8CX"), 1) << "a longer name is cut to eight";
		EXPECT_EQ(lumps.CheckNumForName("MIXED_8"), -1);
		EXPECT_EQ(lumps.CheckNumForName("[Z]{Z}"), 2);
		EXPECT_EQ(lumps.CheckNumForName("{z}[z]"), -1) << "punctuation is not folded";
		EXPECT_STREQ(lumps.GetFileShortName(0), "AB\xE9" "CD");
		for (int i = 0; i < fillers; i++) ASSERT_EQ(lumps.CheckNumForName(("f" + std::to_string(i)).c_str()), 3 + i);
		EXPECT_EQ(lumps.CheckNumForName("F1000000"), -1);
	}
}

TEST(FileSystem, ShortNamesOfEveryLengthFoldEachPlaceAlone)
{
	// Lumps "A", "AA" ... "ZZZZZZZZ"; a lookup that puts any byte in one place
	// of such a name finds it exactly when that byte is the letter in either
	// case (the bytes are not folded one by one).
	WadBuilder wad;
	for (char letter = 'A'; letter <= 'Z'; letter++)
	{
		for (size_t length = 1; length <= 8; length++) wad.lump(std::string(length, letter), "x");
	}
	Directory d;
	d.add("letters.wad", wad.build());
	ASSERT_TRUE(d.load());
	for (char letter = 'A'; letter <= 'Z'; letter++)
	{
		for (size_t length = 1; length <= 8; length++)
		{
			const int lump = (letter - 'A') * 8 + int(length) - 1;
			for (size_t place = 0; place < length; place++)
			{
				for (int byte = 1; byte < 256; byte++)
				{
					std::string name(length, letter);
					name[place] = char(byte);
					const int folded = byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
					// A one-letter name changed to another letter names that lump.
					const int expected = folded == letter ? lump
						: length == 1 && folded >= 'A' && folded <= 'Z' ? (folded - 'A') * 8
																		 : -1;
					ASSERT_EQ(d.lumps->CheckNumForName(name.c_str()), expected) << name << " " << byte;
				}
			}
		}
	}
}

TEST(FileSystem, LaterFilesWinAndFindLumpWalksInOrder)
{
	Directory d;
	d.add("a.wad", WadBuilder().lump("PLAYPAL", "first").lump("COLORMAP", "c").build());
	d.add("b.wad", WadBuilder().lump("PLAYPAL", "second").build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	EXPECT_EQ(lumps.CheckNumForName("PLAYPAL"), 2);
	EXPECT_EQ(lumps.CheckNumForName("PLAYPAL", 0, 0, true), 0);
	EXPECT_EQ(lumps.CheckNumForName("PLAYPAL", 0, 1, false), 2);
	EXPECT_EQ(lumps.CheckNumForName("COLORMAP", 0, 1, true), -1);
	EXPECT_EQ(lumps.CheckNumForName("COLORMAP", 0, 1, false), 1);

	int last = 0;
	EXPECT_EQ(lumps.FindLump("playpal", &last), 0);
	EXPECT_EQ(lumps.FindLump("playpal", &last), 2);
	EXPECT_EQ(lumps.FindLump("playpal", &last), -1);
	EXPECT_EQ(last, 3);
	EXPECT_EQ(lumps.FindLump("playpal", &last), -1);

	const char* names[] = { "NOTHERE", "COLORMAP", nullptr };
	int index = -1;
	last = 0;
	EXPECT_EQ(lumps.FindLumpMulti(names, &last, false, &index), 1);
	EXPECT_EQ(index, 1);
	EXPECT_EQ(lumps.FindLumpMulti(names, &last, false, &index), -1);

	EXPECT_TRUE(lumps.CheckFileName(2, "playpal"));
	EXPECT_FALSE(lumps.CheckFileName(3, "playpal"));
	EXPECT_EQ(lumps.CheckIfResourceFileLoaded("b.wad"), 1);
	EXPECT_EQ(lumps.CheckIfResourceFileLoaded(d.paths[0].c_str()), 0);
	EXPECT_EQ(lumps.CheckIfResourceFileLoaded("c.wad"), -1);
	EXPECT_STREQ(lumps.GetResourceFileName(1), "b.wad");
	EXPECT_EQ(lumps.GetFirstEntry(1), 2);
	EXPECT_EQ(lumps.GetLastEntry(0), 1);
	EXPECT_EQ(lumps.GetEntryCount(0), 2);
	EXPECT_NE(lumps.GetFileReader(0), nullptr);
}

TEST(FileSystem, DuplicateNamesAreLoadedOnce)
{
	Directory d;
	std::string a = d.add("a.wad", WadBuilder().lump("ONE", "1").build());
	std::string b = d.add("b.wad", WadBuilder().lump("TWO", "2").build());
	std::vector<std::string> names { a, b, a };
	ASSERT_TRUE(d.lumps->InitMultipleFiles(names));
	EXPECT_EQ(d.lumps->GetNumFiles(), 2);
	EXPECT_EQ(names, (std::vector<std::string> { a, b }));

	names = { a, b, a };
	ASSERT_TRUE(d.lumps->InitMultipleFiles(names, nullptr, nullptr, true));
	EXPECT_EQ(d.lumps->GetNumFiles(), 3);
}

TEST(FileSystem, FolderListingKeepsOnlyTheWinningLump)
{
	Directory d;
	d.add("a.pk3", ZipBuilder().member("fonts/big/a.png", "old").member("fonts/big/b.png", "b").build());
	d.add("b.pk3", ZipBuilder().member("fonts/big/a.png", "new").member("fonts/bigger.png", "x").build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	std::vector<FolderEntry> result;
	ASSERT_EQ(lumps.GetFilesInFolder("Fonts\\Big", result, false), 2u);
	EXPECT_STREQ(result[0].name, "fonts/big/a.png");
	EXPECT_EQ(int(result[0].lumpnum), lumps.CheckNumForFullName("fonts/big/a.png"));
	EXPECT_EQ(lumps.GetFileContainer(int(result[0].lumpnum)), 1);
	EXPECT_STREQ(result[1].name, "fonts/big/b.png");

	ASSERT_EQ(lumps.GetFilesInFolder("fonts/big/", result, true), 1u);
	EXPECT_STREQ(result[0].name, "fonts/big/a.png");
}

TEST(FileSystem, EmptyAndMissingInput)
{
	MessageLog log;
	FileSystem lumps;
	// Nothing loaded: no lookup may index the chains.
	EXPECT_EQ(lumps.CheckNumForName("PLAYPAL"), -1);
	EXPECT_EQ(lumps.CheckNumForName("PLAYPAL", 0, 0, true), -1);
	EXPECT_EQ(lumps.CheckNumForFullName("a/b.png", true, 0, true), -1);
	EXPECT_EQ(lumps.CheckNumForFullName("a/b.png", 0), -1);
	const char* extensions[] = { "png" };
	EXPECT_EQ(lumps.FindFileWithExtensions("a/b", extensions, 1), -1);
	EXPECT_EQ(lumps.FindResource(1, "ogg"), -1);
	int last = 0;
	EXPECT_EQ(lumps.FindLump("PLAYPAL", &last), -1);
	std::vector<FolderEntry> result;
	EXPECT_EQ(lumps.GetFilesInFolder("a", result, true), 0u);
	EXPECT_FALSE(lumps.OpenFileReader("a/b.png").isOpen());

	TempDir dir;
	std::string missing = (dir.path() / "missing.wad").string();
	std::vector<std::string> names { missing };
	EXPECT_FALSE(lumps.InitMultipleFiles(names, nullptr, RecordMessage));
	EXPECT_EQ(log.count(1, missing + ": File or Directory not found\n"), 1);
	EXPECT_EQ(log.count(1, "  No such file or directory\n"), 1);
	EXPECT_EQ(lumps.CheckNumForName("PLAYPAL"), -1);
}

TEST(FileSystem, InvalidNumbersGiveNeutralValues)
{
	Directory d;
	d.add("a.wad", WadBuilder().lump("ONE", "1").build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	for (int lump : { -1, 1, 1000 })
	{
		EXPECT_EQ(lumps.FileLength(lump), -1);
		EXPECT_EQ(lumps.GetFileFlags(lump), 0);
		EXPECT_EQ(lumps.GetFileShortName(lump), nullptr);
		EXPECT_EQ(lumps.GetFileFullName(lump), nullptr);
		EXPECT_EQ(lumps.GetFileFullPath(lump), "");
		EXPECT_EQ(lumps.GetFileNamespace(lump), 0);
		EXPECT_EQ(lumps.GetResourceId(lump), -1);
		EXPECT_EQ(lumps.GetResourceType(lump), nullptr);
		EXPECT_EQ(lumps.GetFileContainer(lump), -1);
		EXPECT_THROW(lumps.GetShortName(lump), FileSys::FileSystemException);
		EXPECT_THROW(lumps.RenameFile(lump, "x"), FileSys::FileSystemException);
		EXPECT_THROW(lumps.ReadFile(lump), FileSys::FileSystemException);
		EXPECT_THROW(lumps.OpenFileReader(lump, 0, 0), FileSys::FileSystemException);
	}
	for (int file : { -1, 1 })
	{
		EXPECT_EQ(lumps.GetResourceFileName(file), nullptr);
		EXPECT_EQ(lumps.GetResourceFileFullName(file), nullptr);
		EXPECT_EQ(lumps.GetFileReader(file), nullptr);
		EXPECT_EQ(lumps.GetFirstEntry(file), 0);
		EXPECT_EQ(lumps.GetLastEntry(file), 0);
		EXPECT_EQ(lumps.GetEntryCount(file), 0);
	}
}

TEST(FileSystem, ReadIntoBufferChecksTheDestinationSize)
{
	Directory d;
	std::string text = "deflated text, deflated text, deflated text";
	d.add("a.pk3", ZipBuilder()
					   .member("packed.txt", text, ZipBuilder::Deflated)
					   .member("stored.txt", "stored")
					   .member("empty.txt", "")
					   .build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	int packed = lumps.CheckNumForFullName("packed.txt");
	int stored = lumps.CheckNumForFullName("stored.txt");
	int empty = lumps.CheckNumForFullName("empty.txt");

	std::vector<char> buffer(text.size(), '#');
	lumps.ReadFile(packed, buffer.data(), buffer.size());
	EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);

	std::vector<char> small(5, '#');
	try
	{
		lumps.ReadFile(stored, small.data(), small.size());
		ADD_FAILURE() << "a 6-byte lump went into a 5-byte buffer";
	}
	catch (const FileSys::FileSystemException& error)
	{
		EXPECT_NE(strstr(error.what(), "stored.txt"), nullptr) << error.what();
	}
	EXPECT_EQ(std::string(small.begin(), small.end()), "#####");
	EXPECT_THROW(lumps.ReadFile(packed, small.data(), small.size()), FileSys::FileSystemException);

	lumps.ReadFile(empty, nullptr, 0);
	try
	{
		lumps.ReadFile(99, buffer.data(), buffer.size());
		ADD_FAILURE() << "an invalid lump was read";
	}
	catch (const FileSys::FileSystemException& error)
	{
		EXPECT_STREQ(error.what(), "OpenFileReader: 99 >= NumEntries");
	}

	EXPECT_EQ(Text(lumps.ReadFile(packed)), text);
	EXPECT_EQ(Text(lumps.OpenFileReader("stored.txt").Read(uint64_t(6))), "stored");
	EXPECT_EQ(Text(lumps.ReopenFileReader("packed.txt", true).Read(uint64_t(text.size()))), text);
	EXPECT_EQ(Text(lumps.ReopenFileReader("stored.txt", false).Read(uint64_t(6))), "stored");
}

// A packed lump goes straight into the caller's buffer, without a whole
// copy of its own on the way.
TEST(FileSystem, ReadIntoBufferHoldsNoSecondCopy)
{
	constexpr size_t size = size_t(1) << 20;
	const std::string text(size, 'd');
	Directory d;
	d.add("a.pk3", ZipBuilder().member("packed.txt", text, ZipBuilder::Deflated).build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	std::vector<char> buffer(size);
	const int copies = LargeAllocationsDuring(size, [&] { lumps.ReadFile(0, buffer.data(), buffer.size()); });
	if (copies < 0) GTEST_SKIP() << "allocations are only counted under the sanitizer runtime";
	EXPECT_EQ(copies, 0);
	EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);
}

TEST(FileSystem, NestedArchivesStopFourLevelsDown)
{
	MessageLog log;
	Directory d;
	std::string top = d.add("top.pk3", NestedZip(6));
	FileSys::LumpFilterInfo filter;
	ASSERT_TRUE(d.load(&filter));
	FileSystem& lumps = *d.lumps;
	ASSERT_EQ(lumps.GetNumFiles(), 5);
	EXPECT_STREQ(lumps.GetResourceFileFullName(1), (top + ":n.wad").c_str());
	// Nested lumps follow all of their container's lumps.
	int nested = lumps.CheckNumForFullName("level5.txt");
	EXPECT_EQ(lumps.GetFileContainer(nested), 1);
	EXPECT_GT(nested, lumps.GetLastEntry(0));
	EXPECT_GE(lumps.CheckNumForFullName("level2.txt"), 0);
	EXPECT_EQ(lumps.CheckNumForFullName("level1.txt"), -1);

	std::string tooDeep = top;
	for (int i = 0; i < 5; i++) tooDeep += ":n.wad";
	EXPECT_EQ(log.count(2, tooDeep + ": nested more than 4 archives deep, not opened\n"), 1);
	EXPECT_EQ(log.countLevel(1), 0);
}

// A member that no archive reader takes is one of its container's lumps
// already: opened as a file of one lump, it held a second copy of its bytes
// for the whole session.
TEST(FileSystem, NestedMembersThatAreNoArchiveAreLeftOut)
{
	MessageLog log;
	Directory d;
	std::string mod = d.add("mod.pk3", ZipBuilder()
										.member("notes.wad", "only text", ZipBuilder::Deflated)
										.member("level.wad", WadBuilder().lump("MAP01", "").build())
										.build());
	FileSys::LumpFilterInfo filter;
	ASSERT_TRUE(d.load(&filter));
	FileSystem& lumps = *d.lumps;
	ASSERT_EQ(lumps.GetNumFiles(), 2);
	EXPECT_STREQ(lumps.GetResourceFileFullName(1), (mod + ":level.wad").c_str());
	EXPECT_EQ(lumps.GetNumEntries(), 3);
	EXPECT_EQ(log.count(2, mod + ":notes.wad: no archive reader accepts it; left out\n"), 1);
}

// A file no archive reader accepts is one lump; one whose name says it is an
// archive is said once, to the callback and to the player, and a loose lump
// by its own name (a DEHACKED text) or a real archive is not.
TEST(FileSystem, AFileNamedAsAnArchiveThatIsNoneIsOneLumpAndSaidOnce)
{
	const std::vector<uint8_t> text = Bytes("no archive here, only text\n");
	const struct
	{
		const char* name;
		std::vector<uint8_t> bytes;
		const char* said;
	} cases[] = {
		{"garbage.pk3", text, "garbage.pk3 is not a ZIP archive: loaded as one lump"},
		{"Garbage.ZIP", text, "Garbage.ZIP is not a ZIP archive: loaded as one lump"},
		{"garbage.pk7", text, "garbage.pk7 is not a 7z archive: loaded as one lump"},
		{"garbage.7z", text, "garbage.7z is not a 7z archive: loaded as one lump"},
		{"garbage.wad", text, "garbage.wad is not a WAD file: loaded as one lump"},
		{"patch.deh", text, nullptr},
		{"real.pk3", ZipBuilder().member("mapinfo.txt", "map MAP01 \"x\" {}").build(), nullptr},
	};
	for (const auto& file : cases)
	{
		MessageLog log;
		Directory d;
		d.add(file.name, file.bytes);
		ASSERT_TRUE(d.load()) << file.name;
		const std::vector<std::string> expected = file.said ? std::vector<std::string>{file.said} : std::vector<std::string>{};
		EXPECT_EQ(d.lumps->PlayerNotices(), expected) << file.name;
		if (file.said)
		{
			EXPECT_EQ(log.count(FileSys::FSMessageLevelWarning, std::string(file.said) + "\n"), 1) << file.name;
			ASSERT_EQ(d.lumps->lumpCount, 1u) << file.name;
			EXPECT_EQ(d.lumps->FileLength(0), int64_t(text.size())) << file.name;
		}
		else
			EXPECT_EQ(log.countLevel(FileSys::FSMessageLevelWarning), 0) << file.name;
	}
	// Loading again starts with no notices of the files loaded before.
	Directory d;
	d.add("garbage.pk3", text);
	ASSERT_TRUE(d.load());
	std::vector<std::string> none = {d.add("patch.deh", text)};
	ASSERT_TRUE(d.lumps->InitMultipleFiles(none, nullptr, RecordMessage));
	EXPECT_TRUE(d.lumps->PlayerNotices().empty());
}

// Start-up opens the add-ons once for their game information and then for
// good: the second load takes the nested archives' bytes from the first.
TEST(FileSystem, NestedArchivesOfAnEarlierLoadAreReadOnce)
{
	// Two versions of the archive that differ only in the nested WAD's bytes,
	// not in what the directories say of them: a load that reads the member
	// again finds the lump of the second.
	auto version = [](const std::string& lumpName) {
		std::vector<uint8_t> wad = WadBuilder().lump(lumpName, "1").build();
		ZipBuilder::RawMember member;
		member.name = "level.wad";
		member.stored = wad;
		member.size = uint32_t(wad.size());
		member.crc = 0x12345678;
		return ZipBuilder().raw(member).member("other.wad", WadBuilder().lump("OTHER", "2").build()).build();
	};
	Directory d;
	const std::string mod = d.add("mod.pk3", version("FIRST"));
	FileSys::LumpFilterInfo filter;
	FileSystem earlier;
	std::vector<std::string> names = d.paths;
	ASSERT_TRUE(earlier.InitMultipleFiles(names, &filter, RecordMessage));
	ASSERT_EQ(earlier.GetNumFiles(), 3);
	const char* firstBytes = earlier.GetFileReader(1)->DirectBuffer();
	d.dir.write("mod.pk3", version("AFTER"));

	FileSystem& lumps = *d.lumps;
	lumps.KeepNestedArchives(earlier);
	EXPECT_EQ(earlier.GetNumFiles(), 0);
	ASSERT_TRUE(d.load(&filter));
	ASSERT_EQ(lumps.GetNumFiles(), 3);
	EXPECT_GE(lumps.CheckNumForName("FIRST"), 0);
	EXPECT_EQ(lumps.CheckNumForName("AFTER"), -1);
	EXPECT_EQ(lumps.GetFileReader(1)->DirectBuffer(), firstBytes);
	EXPECT_GE(lumps.CheckNumForName("OTHER"), 0);

	// What was kept served one load; the next reads the file as it is now.
	ASSERT_TRUE(d.load(&filter));
	EXPECT_EQ(lumps.CheckNumForName("FIRST"), -1);
	EXPECT_GE(lumps.CheckNumForName("AFTER"), 0);
}

TEST(FileSystem, IdentityHashFolderAppliesWhenThatFileLoads)
{
	TempDir scratch;
	auto patched = WadBuilder().lump("MAP01", "map").build();
	ArchivePtr probe = OpenBytes(scratch, "patched.wad", patched);
	ASSERT_NE(probe, nullptr);
	std::string hash = probe->GetHash();
	ASSERT_FALSE(hash.empty());
	std::string folder = "filter/";
	for (char c : hash) folder += char(tolower(uint8_t(c)));

	Directory d;
	d.add("fixes.pk3", ZipBuilder()
						   .member(folder + "/fix.txt", "fix")
						   .member("filter/heretic/other.txt", "other game")
						   .member("filter/doom/doom.txt", "doom content")
						   .build());
	d.add("patched.wad", patched);
	d.add("iwad.wad", WadBuilder(true).lump("PLAYPAL", "palette").build());
	d.lumps->iwadFile = 2;
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "doom.id.doom2" };
	ASSERT_TRUE(d.load(&filter));
	FileSystem& lumps = *d.lumps;

	int fix = lumps.CheckNumForFullName("fix.txt");
	ASSERT_GE(fix, 0);
	EXPECT_EQ(lumps.GetFileContainer(fix), 1);
	EXPECT_EQ(Text(lumps.ReadFile(fix)), "fix");
	EXPECT_EQ(lumps.CheckNumForFullName((folder + "/fix.txt").c_str()), -1);
	EXPECT_EQ(lumps.CheckNumForFullName("other.txt"), -1);
	EXPECT_EQ(lumps.CheckNumForFullName("filter/heretic/other.txt"), -1);
	EXPECT_GE(lumps.CheckNumForFullName("doom.txt"), 0);
}

TEST(FileSystem, IdentityHashFolderStaysWhenItsFileIsMissing)
{
	Directory d;
	d.add("fixes.pk3",
		ZipBuilder().member("filter/0000abcd-0001-0123456789abcdef0123456789abcdef/fix.txt", "fix").build());
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "doom" };
	ASSERT_TRUE(d.load(&filter));
	EXPECT_EQ(d.lumps->CheckNumForFullName("fix.txt"), -1);
	// Not junked as a foreign game's filter, just not applied.
	EXPECT_GE(d.lumps->CheckNumForFullName("filter/0000abcd-0001-0123456789abcdef0123456789abcdef/fix.txt"), 0);
}

TEST(FileSystem, AfterIwadContentOverridesTheBaseGame)
{
	Directory d;
	d.add("early.pk3", ZipBuilder().member("after_iwad/playpal.lmp", "override").member("keep.txt", "k").build());
	d.add("iwad.wad", WadBuilder(true).lump("PLAYPAL", "palette").build());
	d.lumps->iwadFile = 1;
	d.lumps->lastIwadFile = 1;
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	int playpal = lumps.CheckNumForName("PLAYPAL");
	EXPECT_EQ(Text(lumps.ReadFile(playpal)), "override");
	EXPECT_EQ(lumps.GetFileContainer(playpal), 1);
	EXPECT_EQ(lumps.CheckNumForFullName("after_iwad/playpal.lmp"), -1);
	EXPECT_GE(lumps.CheckNumForFullName("keep.txt"), 0);
}

TEST(FileSystem, AfterLoadCanMakePathlessCopies)
{
	Directory d;
	d.add("mod.pk3", ZipBuilder().member("sounds/dsnew.ogg", "new sound").member("textures/wall.png", "w").build());
	FileSys::LumpFilterInfo filter;
	bool copied = false;
	FileSystem* lumps = d.lumps.get();
	filter.afterLoad = [&] { copied = lumps->CreatePathlessCopy("sounds\\dsnew.ogg", 77, 0); };
	ASSERT_TRUE(d.load(&filter));
	EXPECT_TRUE(copied);
	int copy = lumps->CheckNumForFullName("dsnew.ogg");
	ASSERT_GE(copy, 0);
	EXPECT_EQ(lumps->GetResourceId(copy), 77);
	EXPECT_EQ(lumps->CheckNumForName("DSNEW", FileSys::ns_sounds), copy);
	EXPECT_EQ(lumps->GetFileFlags(copy) & FileSys::ENTRYF_PATHNAME, 0);
}

TEST(FileSystem, LateAdditionsAreReachableByNumberOnly)
{
	Directory d;
	d.add("a.wad", WadBuilder().lump("ONE", "1").build());
	ASSERT_TRUE(d.load());
	FileSystem& lumps = *d.lumps;
	int added = lumps.AddFromBuffer("/some/folder/Extra.TXT", "buffered", 8, 0, 0);
	EXPECT_EQ(added, 1);
	EXPECT_EQ(lumps.GetNumFiles(), 2);
	EXPECT_EQ(Text(lumps.ReadFile(added)), "buffered");
	EXPECT_EQ(lumps.GetFileContainer(added), 1);
	EXPECT_STREQ(lumps.lumps[size_t(added)].fullName, "extra.txt");
	EXPECT_EQ(lumps.CheckNumForFullName("extra.txt"), -1);

	int one = lumps.CheckNumForName("ONE");
	lumps.RenameFile(one, "renamed.txt");
	EXPECT_STREQ(lumps.GetFileFullName(one), "renamed.txt");
	EXPECT_EQ(lumps.CheckNumForName("ONE"), one);
}

TEST(FileSystem, DiskFolderLoadsAsAFile)
{
	Directory d;
	d.dir.write("folder/sounds/dsfolder.lmp", "from a folder");
	d.paths.push_back((d.dir.path() / "folder").string());
	ASSERT_TRUE(d.load());
	int lump = d.lumps->CheckNumForName("DSFOLDER", FileSys::ns_sounds);
	ASSERT_GE(lump, 0);
	EXPECT_EQ(Text(d.lumps->ReadFile(lump)), "from a folder");
}

TEST(FileSystem, ProcessWideDirectoryIsReady)
{
	Directory d;
	std::string path = d.add("a.wad", WadBuilder().lump("GLOBAL", "g").build());
	ASSERT_TRUE(fileSystem.InitSingleFile(path.c_str()));
	EXPECT_EQ(fileSystem.CheckNumForName("GLOBAL"), 0);
	fileSystem.DeleteAll();
	EXPECT_EQ(fileSystem.CheckNumForName("GLOBAL"), -1);
	EXPECT_EQ(fileSystem.GetNumFiles(), 0);
}

// Only a folder shaped exactly like an identity hash survives as a leftover
// filter; anything else under "filter/" is another game's content.
TEST(FileSystem, LeftoverFiltersKeepOnlyIdentityHashShapes)
{
	const std::string digest = "0123456789abcdef0123456789ABCDEF";
	struct Case
	{
		std::string name;
		bool kept;
	};
	const Case cases[] = {
		{ "filter/0000ABCD-0001-" + digest + "/a.txt", true },
		{ "filter/0000abcd-00012345-" + digest + "/b.txt", true },
		{ "filter/000abcd-0001-" + digest + "/c.txt", false },
		{ "filter/0000abcd-001-" + digest + "/d.txt", false },
		{ "filter/0000abcd-0001-" + digest.substr(1) + "/e.txt", false },
		{ "filter/0000abcd-0001-" + digest + "0/f.txt", false },
		{ "filter/0000abcg-0001-" + digest + "/g.txt", false },
		{ "filter/0000abcd-0001-" + digest + ".txt", false },
	};
	ZipBuilder zip;
	for (const Case& c : cases) zip.member(c.name, "x");
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "doom" };
	ArchivePtr archive = OpenMemory("filters.pk3", zip.build(), &filter);
	ASSERT_NE(archive, nullptr);
	for (const Case& c : cases) EXPECT_EQ(archive->FindEntry(c.name.c_str()) >= 0, c.kept) << c.name;
}
