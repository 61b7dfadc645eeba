// MUSINFO: each map's numbered songs in its MAPINFO record, later lumps and
// pairs replacing earlier ones, numbers below 1 and unknown maps skipped.
#include "mapinfo_support.h"

#include "level/mapinfo/music_info.h"
#include "support/print_capture.h"

namespace mapinfotest
{
namespace
{

using MusicInfo = MapInfoTest;

TEST_F(MusicInfo, NumberedSongsPerMap)
{
	Mount(std::vector<Lumps>{
		{ { "MAPINFO", "map MAP01 \"One\" {}\nmap MAP02 \"Two\" {}\n" },
			{ "MUSINFO", "MAP01\n1 D_RUNNIN\n2 D_STALKS\n0 D_NONE\n-3 D_NEG\nMAP02 5 D_DEAD\n" } },
		{ { "MUSINFO", "map01\n2 D_BETWEE\nNOMAP\n7 D_LOST\n" } } });
	ASSERT_EQ(Parse("MAPINFO"), "");
	PrintCapture capture;
	S_ParseMusInfo();
	const TMap<int, FName>& one = Map("MAP01").MusicMap;
	EXPECT_EQ(one.CountUsed(), 2u) << "0 and -3 change nothing";
	ASSERT_NE(one.CheckKey(1), nullptr);
	EXPECT_EQ(*one.CheckKey(1), FName("D_RUNNIN"));
	ASSERT_NE(one.CheckKey(2), nullptr);
	EXPECT_EQ(*one.CheckKey(2), FName("D_BETWEE")) << "the later lump's pair replaces";
	ASSERT_NE(Map("MAP02").MusicMap.CheckKey(5), nullptr);
	EXPECT_EQ(Map("MAP02").MusicMap.CountUsed(), 1u);
	EXPECT_EQ(DefaultLevelInfo.MusicMap.CountUsed(), 0u) << "an unknown map's songs go nowhere";
	EXPECT_NE(capture.Text().find("Unknown map 'NOMAP'"), std::string::npos) << capture.Text();
}

}
} // namespace mapinfotest
