// The engine's screens between levels and at the end of episodes: the
// status screen's background and the controller of text, picture and
// cast-call sequences, which the game flow's runner ticks and draws.

class InterBackground native ui
{
	// The background of the level change the record describes.
	native static InterBackground Create(WBStartStruct wbs);
	native bool LoadBackground(bool isenterpic);
	native void updateAnimatedBack();
	native void drawBackground(int CurState, bool drawsplat, bool snl_pointeron);
	native bool IsUsingMusic();
}

class IntermissionScreen native ui
{
}

class IntermissionScreenFader : IntermissionScreen native
{
}

class IntermissionScreenText : IntermissionScreen native
{
}

class IntermissionScreenCast : IntermissionScreen native
{
}

class IntermissionScreenScroller : IntermissionScreen native
{
}

class IntermissionScreenCutscene : IntermissionScreen native
{
}

class IntermissionController native ui
{
	native bool Responder(InputEvent ev);
	native bool Ticker();
	native void Start();
	native void Drawer();
	native bool NextPage();
}
