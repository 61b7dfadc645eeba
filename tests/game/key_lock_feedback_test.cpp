// What a shut lock shows: only the console player's view gets the message.

#include <gtest/gtest.h>

#include "game/network/network.h"
#include "level/gamedefs/key_locks.h"
#include "world/player.h"

TEST(KeyLockFeedback, OnlyWhatTheConsolePlayerSeesGetsTheMessage)
{
	EXPECT_NE(KeyLockFeedback.ShowMessage, nullptr);
	// Stand-ins: only their addresses are compared.
	auto* watched = reinterpret_cast<AActor*>(&players[3]);
	auto* other = reinterpret_cast<AActor*>(&players[4]);
	const int savedConsole = consoleplayer;
	consoleplayer = 2;
	players[2].camera = watched;
	players[3].camera = other;
	EXPECT_TRUE(P_IsConsoleView(watched));
	EXPECT_FALSE(P_IsConsoleView(other));
	EXPECT_FALSE(P_IsConsoleView(nullptr));
	consoleplayer = -1;
	EXPECT_FALSE(P_IsConsoleView(watched));
	consoleplayer = savedConsole;
	players[2].camera = nullptr;
	players[3].camera = nullptr;
}
