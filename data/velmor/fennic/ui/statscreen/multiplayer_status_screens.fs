// The intermissions of network games: a row per player with the
// cooperative score (kills, items, secrets) or the frags of a deathmatch.
// The rows appear after a pause, or at once with a key; another key turns
// the page.

// The pacing both screens share; each draws its own table.
class PlayerTableStatusScreen : StatusScreen
{
	const ROWSY = 50;
	const ROWHEIGHT = 16;

	// Tics before the scores show.
	int cnt_pause;
	bool shown;

	override void InitStats()
	{
		cnt_pause = GameTicRate;
		shown = false;
	}

	protected virtual Sound ShownSound() { return "intermission/nextstage"; }
	protected virtual Sound LeaveSound() { return "intermission/paststats"; }

	override void UpdateStats()
	{
		if (!shown)
		{
			if (acceleratestage || --cnt_pause <= 0)
			{
				acceleratestage = 0;
				pagetics = 0;
				shown = true;
				PlaySound(ShownSound());
			}
			return;
		}
		if (acceleratestage)
		{
			PlaySound(LeaveSound());
			InitShowNextLoc();
		}
	}
}

class CoopStatusScreen : PlayerTableStatusScreen
{
	override Sound ShownSound() { return "intermission/cooptotal"; }
	override Sound LeaveSound() { return "intermission/pastcoopstats"; }

	override void DrawStats()
	{
		int y = max(DrawFinished(), ROWSY - ROWHEIGHT);
		DrawLabel("WIOSTK", "$TXT_IMKILLS", 96, y);
		DrawLabel("WIOSTI", "$TXT_IMITEMS", 176, y);
		DrawLabel("WIOSTS", "$TXT_IMSECRETS", 256, y);
		if (!shown)
		{
			return;
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (!playeringame[i])
			{
				continue;
			}
			y += ROWHEIGHT;
			DrawText(SmallFont, GetRowColor(players[i], i == me), 8, y, players[i].userinfo.GetName(10));
			DrawNumber(Percent(plrskills[i], maxkills), 136, y, true);
			DrawNumber(Percent(plritems[i], maxitems), 216, y, true);
			DrawNumber(Percent(plrsecret[i], maxsecret), 296, y, true);
		}
	}
}

class DeathmatchStatusScreen : PlayerTableStatusScreen
{
	override Sound LeaveSound() { return "intermission/pastdmstats"; }

	override void DrawStats()
	{
		int y = max(DrawFinished(), ROWSY - ROWHEIGHT);
		DrawLabel("WIFRGS", "$SCORE_FRAGS", 200, y);
		if (!shown)
		{
			return;
		}
		// As the score board lists them: by team in team games, else
		// highest score first.
		let teams = CVar.FindCVar('teamplay');
		Array<int> sorted;
		GetSortedPlayers(sorted, teams != null && teams.GetInt() != 0);
		for (int row = 0; row < sorted.Size(); row++)
		{
			int i = sorted[row];
			if (!playeringame[i])
			{
				continue;
			}
			y += ROWHEIGHT;
			DrawText(SmallFont, GetRowColor(players[i], i == me), 32, y, players[i].userinfo.GetName(10));
			DrawNumber(plrfragcount[i], 260, y);
		}
	}
}
