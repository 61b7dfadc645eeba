// The player tables of the status screen ask the score board for their
// widths, order and row colours.

#include <algorithm>

#include "hud/score_board.h"
#include "scripting/vm/natives.h"
#include "utility/tarray.h"
#include "world/player.h"

VELMOR_NATIVE(DStatusScreen, GetPlayerWidths)
{
	int widths[3];
	HU_GetPlayerWidths(widths[0], widths[1], widths[2]);
	const int count = std::min(returnCount, 3);
	for (int i = 0; i < count; i++)
	{
		ret[i].SetInt(widths[i]);
	}
	return count;
}

VELMOR_NATIVE(DStatusScreen, GetRowColor)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("player");
	}
	const auto* player = static_cast<const player_t*>(param[0].a);
	return NativeReturnInt(ret, returnCount, HU_GetRowColor(player, paramCount > 1 && param[1].i != 0));
}

VELMOR_NATIVE(DStatusScreen, GetSortedPlayers)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("sorted");
	}
	auto& sorted = *static_cast<TArray<int>*>(param[0].a);
	const bool byTeams = paramCount > 1 && param[1].i != 0;
	sorted.Resize(MAXPLAYERS);
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		sorted[unsigned(i)] = i;
	}
	std::stable_sort(&sorted[0], &sorted[0] + MAXPLAYERS, [byTeams](int a, int b) {
		return byTeams ? compareteams(&players[a], &players[b]) : comparepoints(&players[a], &players[b]);
	});
	return 0;
}
