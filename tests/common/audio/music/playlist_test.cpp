// Playlists: reading M3U and PLS files, moving through the list, and playing
// it in place of the game's music.

#include <gtest/gtest.h>

#include "common/audio/music/music_test_support.h"
#include "common/audio/music/playlist.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

using namespace musictest;

namespace
{

class Playlists : public MusicFixture
{
protected:
	std::string Dir() const { return dir.path().string() + "/"; }
};

}

TEST_F(Playlists, ReadingTheTwoForms)
{
	struct Case
	{
		const char* what;
		const char* text;
		std::vector<std::string> songs; // "<dir>" is the playlist's folder
	};
	const Case cases[] = {
		{ "PLS", "[playlist]\nFile1=x\nTitle1=A title\nLength1=-1\nNumberOfEntries=1\n", { "<dir>x" } },
		{ "PLS numbers and none", "[playlist]\nFile=a.ogg\nFile12=/abs/b.ogg\nFileX=c\n", { "<dir>a.ogg", "/abs/b.ogg" } },
		{ "M3U", "#EXTM3U\n  C:\\m\\a.mid\r\n\n# a comment\nhttp://h/x\n/root/song.mod\nsub/dir/y.it\n",
			{ "<dir>C:/m/a.mid", "http://h/x", "/root/song.mod", "<dir>sub/dir/y.it" } },
		{ "not a URL", "a/b://c\n", { "<dir>a/b://c" } },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.what);
		const std::string path = dir.write("list.m3u", test.text).string();
		FPlayList list;
		ASSERT_TRUE(list.ChangeList(path.c_str()));
		ASSERT_EQ(list.GetNumSongs(), int(test.songs.size()));
		for (size_t i = 0; i < test.songs.size(); i++)
		{
			std::string expected = test.songs[i];
			if (expected.rfind("<dir>", 0) == 0) expected = Dir() + expected.substr(5);
			EXPECT_EQ(list.GetSong(int(i)), expected);
		}
		EXPECT_EQ(list.GetSong(int(test.songs.size())), nullptr);
		EXPECT_EQ(list.GetSong(-1), nullptr);
	}
	FPlayList list;
	ASSERT_TRUE(list.ChangeList(dir.write("one.m3u", "a\nb\nc\n").string().c_str()));
	EXPECT_FALSE(list.ChangeList((Dir() + "missing.m3u").c_str()));
	EXPECT_EQ(list.GetNumSongs(), 3) << "a file that does not open keeps the old list";
	EXPECT_FALSE(list.ChangeList(dir.write("empty.pls", "[playlist]\nTitle1=t\n").string().c_str()));
	EXPECT_EQ(list.GetNumSongs(), 0) << "a file without songs empties the list";
}

TEST_F(Playlists, MovingThroughTheList)
{
	FPlayList list;
	ASSERT_TRUE(list.ChangeList(dir.write("list.m3u", "a\nb\nc\n").string().c_str()));
	const std::pair<int, int> positions[] = { { 2, 2 }, { 3, 0 }, { -1, 0 }, { 1, 1 } };
	for (const auto& [asked, given] : positions) EXPECT_EQ(list.SetPosition(asked), given) << asked;
	EXPECT_EQ(list.Advance(), 2);
	EXPECT_EQ(list.Advance(), 0);
	EXPECT_EQ(list.Backup(), 2);
	list.Shuffle();
	EXPECT_EQ(list.GetPosition(), 0);
	std::vector<std::string> songs;
	for (int i = 0; i < 3; i++) songs.push_back(list.GetSong(i));
	std::sort(songs.begin(), songs.end());
	EXPECT_EQ(songs, std::vector<std::string>({ Dir() + "a", Dir() + "b", Dir() + "c" }));
}

TEST_F(Playlists, APlaylistOwnsTheMusic)
{
	dir.write("one.mid", MidiFile());
	dir.write("two.mid", MidiFile());
	dir.write("three.mid", MidiFile());
	const std::string path = dir.write("list.m3u", "one.mid\ntwo.mid\nthree.mid\n").string();
	PrintCapture capture;
	testsupport::RunCommand(("playlist " + path).c_str());
	ASSERT_EQ(PlayList.GetNumSongs(), 3);
	EXPECT_EQ(mus_playing.name, FString((Dir() + "one.mid").c_str()));
	EXPECT_NE(mus_playing.handle.load(), nullptr);

	EXPECT_TRUE(S_ChangeMusic("D_OTHER", 0, true, false)) << "the game's music waits";
	S_StopMusic(false);
	EXPECT_EQ(mus_playing.name, FString((Dir() + "one.mid").c_str()));

	testsupport::RunCommand("playlistprev");
	EXPECT_EQ(PlayList.GetPosition(), 2) << "back from the first is the last";
	EXPECT_EQ(mus_playing.name, FString((Dir() + "three.mid").c_str()));
	testsupport::RunCommand("playlistpos 0");
	EXPECT_EQ(PlayList.GetPosition(), 0);
	testsupport::RunCommand("playlistnext");
	EXPECT_EQ(PlayList.GetPosition(), 1);
	capture.Take();
	testsupport::RunCommand("playliststatus");
	EXPECT_EQ(capture.Take(), "Song 2 of 3:\n" + Dir() + "two.mid\n");

	// The song's end moves on to the next.
	std::vector<float> buffer(8192);
	while (S_FillMusicStream(nullptr, buffer.data(), int(buffer.size() * 4), nullptr))
	{
	}
	S_UpdateMusic();
	EXPECT_EQ(PlayList.GetPosition(), 2);
	EXPECT_EQ(mus_playing.name, FString((Dir() + "three.mid").c_str()));

	testsupport::RunCommand("stopmus");
	EXPECT_EQ(PlayList.GetNumSongs(), 0);
	for (const char* command : { "playlistnext", "playlistprev", "playliststatus", "playlistpos 1" })
	{
		testsupport::RunCommand(command);
		EXPECT_EQ(capture.Take(), "No playlist is playing.\n") << command;
	}
	testsupport::RunCommand("playlist");
	EXPECT_EQ(capture.Take(), "playlist <playlist.m3u> [<position>|shuffle]\n");
	testsupport::RunCommand(("playlist " + Dir() + "missing.m3u").c_str());
	EXPECT_EQ(capture.Take(), "Could not open \x1c+" + Dir() + "missing.m3u\x1c-: No such file or directory\n");
}

TEST_F(Playlists, SongsThatAllFail)
{
	const std::string path = dir.write("list.m3u", "nothing.mid\nnone.mid\n").string();
	PrintCapture capture;
	testsupport::RunCommand(("playlist " + path + " 1").c_str());
	const std::string text = capture.Take();
	EXPECT_EQ(PlayList.GetNumSongs(), 0);
	const std::string message = "Cannot play anything in the playlist.\n";
	ASSERT_NE(text.find(message), std::string::npos) << text;
	EXPECT_EQ(text.find(message), text.rfind(message)) << "said once";
	EXPECT_EQ(text.find("Music \"" + Dir() + "none.mid\" not found\n"), 0u) << "tried from the given position";
}
