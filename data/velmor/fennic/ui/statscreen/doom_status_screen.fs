// The single player's intermission: kills, items and secrets count up to
// their percentages, then the level's time against its par time, each
// stage with its sounds; a key shows the totals at once, another turns to
// the level ahead.

class DoomStatusScreen : StatusScreen
{
	// The stages: odd ones pause, even ones count.
	enum EStage
	{
		Stage_Kills = 2,
		Stage_Items = 4,
		Stage_Secrets = 6,
		Stage_Time = 8,
		Stage_Done = 10,
	};

	// Where the table stands in the 320x200 frame.
	const STATSX = 50;
	const STATSY = 50;
	const TIMEX = 16;
	const TIMEY = 168;
	const BOTTOMMARGIN = 2;

	int sp_state;
	int cnt_pause;
	int cnt_kills;
	int cnt_items;
	int cnt_secret;
	int cnt_time;
	int cnt_total_time;
	int cnt_par;

	override void InitStats()
	{
		sp_state = 1;
		cnt_kills = -1;
		cnt_items = -1;
		cnt_secret = -1;
		cnt_time = -1;
		cnt_total_time = -1;
		cnt_par = -1;
		cnt_pause = GameTicRate;
	}

	int KillsPercent() { return Percent(plrskills[me], maxkills); }
	int ItemsPercent() { return Percent(plritems[me], maxitems); }
	int SecretPercent() { return Percent(plrsecret[me], maxsecret); }

	// Every count at its end, as a key press asks.
	protected void ShowTotals()
	{
		cnt_kills = KillsPercent();
		cnt_items = ItemsPercent();
		cnt_secret = SecretPercent();
		cnt_time = plrtime[me] / GameTicRate;
		cnt_total_time = totaltime / GameTicRate;
		cnt_par = partime / GameTicRate;
		sp_state = Stage_Done;
		PlaySound("intermission/nextstage");
	}

	override void UpdateStats()
	{
		if (acceleratestage && sp_state != Stage_Done)
		{
			acceleratestage = 0;
			pagetics = 0;
			ShowTotals();
		}

		switch (sp_state)
		{
		case Stage_Kills:
			cnt_kills = CountUp(cnt_kills, 2, KillsPercent());
			break;
		case Stage_Items:
			cnt_items = CountUp(cnt_items, 2, ItemsPercent());
			break;
		case Stage_Secrets:
			cnt_secret = CountUp(cnt_secret, 2, SecretPercent());
			break;
		case Stage_Time:
			CountTimes();
			break;
		case Stage_Done:
			if (acceleratestage)
			{
				PlaySound("intermission/paststats");
				InitShowNextLoc();
			}
			break;
		default:
			// The pauses between the stages.
			if (--cnt_pause <= 0)
			{
				sp_state++;
				cnt_pause = GameTicRate;
			}
			break;
		}
	}

	// One step of a counter towards its end: a tick every third tic, and
	// the next stage's sound and the stage change on reaching it.
	protected int CountUp(int value, int step, int target)
	{
		value = max(value, 0) + step;
		if (!(bcnt & 3))
		{
			PlaySound("intermission/tick");
		}
		if (value >= target)
		{
			value = target;
			PlaySound("intermission/nextstage");
			sp_state++;
		}
		return value;
	}

	// The level's time, the game's total and the par time run together,
	// three seconds a tic; the stage ends when all three are there.
	protected void CountTimes()
	{
		if (!(bcnt & 3))
		{
			PlaySound("intermission/tick");
		}
		int time = plrtime[me] / GameTicRate;
		int total = totaltime / GameTicRate;
		int par = partime / GameTicRate;
		cnt_time = min(max(cnt_time, 0) + 3, time);
		cnt_total_time = min(max(cnt_total_time, 0) + 3, total);
		cnt_par = min(max(cnt_par, 0) + 3, par);
		if (cnt_time >= time && cnt_total_time >= total && cnt_par >= par)
		{
			PlaySound("intermission/nextstage");
			sp_state++;
		}
	}

	override void DrawStats()
	{
		DrawFinished();

		let setting = CVar.FindCVar('wi_percents');
		bool percents = setting == null || setting.GetInt() != 0;
		int lineheight = numberfont != null ? numberfont.GetHeight() * 3 / 2 : 18;

		DrawLabel("WIOSTK", "$TXT_IMKILLS", STATSX, STATSY);
		DrawLabel("WIOSTI", "$TXT_IMITEMS", STATSX, STATSY + lineheight);
		DrawLabel("WISCRT2", "$TXT_IMSECRETS", STATSX, STATSY + 2 * lineheight);
		DrawCount(cnt_kills, plrskills[me], maxkills, percents, cwidth - STATSX, STATSY);
		DrawCount(cnt_items, plritems[me], maxitems, percents, cwidth - STATSX, STATSY + lineheight);
		DrawCount(cnt_secret, plrsecret[me], maxsecret, percents, cwidth - STATSX, STATSY + 2 * lineheight);

		// The time rows stand where the classic screen has its one row,
		// raised as far as the total's row under it needs to end inside the
		// frame.
		let totalSetting = CVar.FindCVar('wi_showtotaltime');
		bool showTotal = totalSetting == null || totalSetting.GetInt() != 0;
		int rowheight = numberfont != null ? numberfont.GetHeight() : 0;
		rowheight = max(rowheight, LabelHeight(showTotal ? "WIMSTT" : "WITIME"));
		int timey = min(TIMEY, cheight - BOTTOMMARGIN - rowheight - (showTotal ? lineheight : 0));

		DrawLabel("WITIME", "$TXT_IMTIME", TIMEX, timey);
		if (cnt_time >= 0)
		{
			DrawSeconds(cnt_time, sucktime, cwidth / 2 - TIMEX, timey);
		}
		if (showTotal && cnt_total_time >= 0)
		{
			DrawLabel("WIMSTT", "$SCORE_TOTAL", TIMEX, timey + lineheight);
			DrawSeconds(cnt_total_time, 0, cwidth / 2 - TIMEX, timey + lineheight);
		}
		if (partime > 0)
		{
			DrawLabel("WIPAR", "$TXT_IMPAR", cwidth / 2 + TIMEX, timey);
			if (cnt_par >= 0)
			{
				DrawSeconds(cnt_par, 0, cwidth - TIMEX, timey);
			}
		}
	}

	// A count as a percentage, or as "found/total" when percentages are off.
	protected void DrawCount(int shown, int found, int total, bool percents, double x, double y)
	{
		if (shown < 0)
		{
			return;
		}
		if (percents)
		{
			DrawNumber(shown, x, y, true);
			return;
		}
		// The count runs in percent; shown as a part of the total.
		int part = total > 0 ? min(found, shown * total / 100) : found;
		if (numberfont != null)
		{
			String text = String.Format("%d/%d", part, total);
			DrawText(numberfont, Font.CR_UNTRANSLATED, x - numberfont.StringWidth(text), y, text);
		}
	}

	// A time in seconds; past the game's limit in hours the picture that
	// says so instead.
	protected void DrawSeconds(int seconds, int limitHours, double x, double y)
	{
		if (limitHours > 0 && seconds / 3600 >= limitHours)
		{
			TextureID sucks = TexMan.CheckForTexture("WISUCKS", TexMan.Type_MiscPatch);
			if (sucks.IsValid())
			{
				Vector2 size = TexMan.GetScaledSize(sucks);
				DrawPicture(sucks, x - size.X, y);
				return;
			}
		}
		DrawTime(seconds * GameTicRate, x, y);
	}
}

// The Raven games' screen counts the same way; their pictures and fonts
// are the game's own.
class RavenStatusScreen : DoomStatusScreen
{
}
