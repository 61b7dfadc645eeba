// The load and save menus: the savegames of the running game in a list,
// with the picture and comment of the highlighted one beside it. The engine
// keeps the list; these menus only show it and ask for what the player does.

// One savegame of the list.
struct SaveGameNode native
{
	native String SaveTitle;
	native readonly String Filename;
	native bool bOldVersion;
	native bool bMissingWads;
	native bool bNoDelete;
}

// The one list of savegames, read from the savegame folder when a menu first
// asks and kept current as games are saved and deleted. Not of the interface
// scope alone: a menu's destruction, which runs outside it, tidies it up.
struct SavegameManager native
{
	native int WindowSize;
	native SaveGameNode quickSaveSlot;
	native readonly String SaveCommentString;

	native static SavegameManager GetManager();
	native void ReadSaveStrings();
	native int SavegameCount();
	native SaveGameNode GetSavegame(int index);
	native void InsertNewSaveNode();
	native bool RemoveNewSaveNode();
	native int ExtractSaveData(int index);
	native void UnloadSaveData();
	native void ClearSaveStuff();
	native bool DrawSavePic(int x, int y, int w, int h);
	native void SetFileInfo(int index);
	native int RemoveSaveSlot(int index);
	native void LoadSavegame(int index);
	native void DoSave(int index, String description);
}

class LoadSaveMenu : ListMenu
{
	// The layout in the menus' 320 x 200 units: the list on the left, the
	// picture (the saved 4:3 shape) and its comment on the right.
	const ListLeft = 8;
	const ListTop = 36;
	const ListWidth = 160;
	const ListBottom = 194;
	const PictureLeft = 176;
	const PictureTop = 36;
	const PictureWidth = 136;
	const PictureHeight = 102;
	const CommentTop = 142;
	// The longest name a save may be given, in characters.
	const NameLength = 32;
	// How far the further lines of a name too wide for the list stand in.
	const WrapIndent = 6;

	SavegameManager manager;
	Font mListFont;
	int Selected;
	int TopItem;
	int RowHeight;
	// The rows of text the list has room for; an entry takes one per line.
	int Rows;
	BrokenLines mComment;
	// Each entry's text broken at the list's width, and the text it was
	// broken from: a name wider than the list goes on in the rows below
	// (two autosaves differ only in their time at the end).
	Array<BrokenLines> mEntryLines;
	Array<String> mEntryTexts;

	override void Init(Menu parent, ListMenuDescriptor desc)
	{
		Super.Init(parent, desc);
		manager = SavegameManager.GetManager();
		manager.ReadSaveStrings();
		mListFont = SmallFont != null ? SmallFont : NewSmallFont;
		RowHeight = mListFont.GetHeight() + 1;
		Rows = max(1, (ListBottom - ListTop) / RowHeight);
		manager.WindowSize = Rows;
		TopItem = 0;
		Selected = -1;
	}

	override void OnDestroy()
	{
		SavegameManager.GetManager().ClearSaveStuff();
		Super.OnDestroy();
	}

	int Count()
	{
		return manager.SavegameCount();
	}

	// Highlights the entry, reads its picture and comment, and scrolls the
	// list so that it shows.
	void Select(int index)
	{
		int count = Count();
		if (count == 0)
		{
			Selected = -1;
			manager.UnloadSaveData();
			mComment = null;
			return;
		}
		Selected = clamp(index, 0, count - 1);
		manager.ExtractSaveData(Selected);
		if (manager.SaveCommentString.Length() == 0)
		{
			// Without a readable comment (an old save) the file at least
			// says which one it is.
			manager.SetFileInfo(Selected);
		}
		mComment = manager.SaveCommentString.Length() > 0 ? mListFont.BreakLines(manager.SaveCommentString, PictureWidth) : null;
		if (Selected < TopItem)
		{
			TopItem = Selected;
		}
		while (TopItem < Selected && RowsBetween(TopItem, Selected) > Rows)
		{
			TopItem++;
		}
	}

	// The lines the entry is drawn in.
	BrokenLines EntryLines(int index)
	{
		String text = LineText(index);
		while (mEntryLines.Size() <= index)
		{
			mEntryLines.Push(null);
			mEntryTexts.Push("");
		}
		if (mEntryLines[index] == null || !(mEntryTexts[index] == text))
		{
			mEntryLines[index] = mListFont.BreakLines(text, ListWidth);
			mEntryTexts[index] = text;
		}
		return mEntryLines[index];
	}

	// The rows the entries from the first through the last take.
	int RowsBetween(int first, int last)
	{
		int rows = 0;
		for (int i = first; i <= last; i++)
		{
			rows += max(1, EntryLines(i).Count());
		}
		return rows;
	}

	// The entry the menu opens on: the one saved or loaded last.
	void SelectFirst()
	{
		Select(Count() > 0 ? manager.ExtractSaveData(-1) : -1);
	}

	// The title the line shows; the save menu shows the name being typed.
	virtual String LineText(int index)
	{
		return manager.GetSavegame(index).SaveTitle;
	}

	override void Drawer()
	{
		Super.Drawer();
		DrawPicture();
		DrawList();
	}

	void DrawPicture()
	{
		int x = CleanScreenX(PictureLeft);
		int y = CleanScreenY(PictureTop);
		int w = PictureWidth * CleanXfac;
		int h = PictureHeight * CleanYfac;
		Screen.DrawLineFrame(0xffa0a0a0, x - 1, y - 1, w + 2, h + 2);
		if (!manager.DrawSavePic(x, y, w, h))
		{
			Screen.Dim(0xff000000, 0.6, x, y, w, h);
		}
		if (mComment == null)
		{
			return;
		}
		int lineY = CommentTop;
		for (int i = 0; i < mComment.Count() && lineY + mListFont.GetHeight() <= 200; i++)
		{
			Screen.DrawText(mListFont, Font.CR_GOLD, PictureLeft, lineY, mComment.StringAt(i), Screen.DrawTag_CleanScale, true);
			lineY += RowHeight;
		}
	}

	void DrawList()
	{
		int count = Count();
		if (count == 0)
		{
			String text = StringTable.Localize("$MNU_NOFILES");
			Screen.DrawText(mListFont, Font.CR_GRAY, ListLeft + (ListWidth - mListFont.StringWidth(text)) / 2, ListTop, text, Screen.DrawTag_CleanScale, true);
			return;
		}
		int row = 0;
		for (int i = TopItem; i < count && row < Rows; i++)
		{
			let node = manager.GetSavegame(i);
			int textColor = Font.CR_UNTRANSLATED;
			if (node.bOldVersion || node.bMissingWads)
			{
				textColor = Font.CR_DARKGRAY;
			}
			if (i == Selected)
			{
				textColor = OptionMenuSettings.mFontColorSelection;
			}
			// An entry is shown whole or left for the rows below the list.
			let lines = EntryLines(i);
			int lineCount = max(1, lines.Count());
			if (row > 0 && row + lineCount > Rows)
			{
				break;
			}
			for (int j = 0; j < lines.Count() && row + j < Rows; j++)
			{
				Screen.DrawText(mListFont, textColor, ListLeft + (j > 0 ? WrapIndent : 0), ListTop + (row + j) * RowHeight, lines.StringAt(j), Screen.DrawTag_CleanScale, true);
			}
			row += lineCount;
		}
	}

	// The highlight drawn by the list itself; the skull has no place here.
	override void DrawSelector() {}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		int count = Count();
		switch (mkey)
		{
		case MKEY_Up:
			if (count > 0)
			{
				Select(Selected > 0 ? Selected - 1 : count - 1);
				MenuSound('menu/cursor');
			}
			return true;
		case MKEY_Down:
			if (count > 0)
			{
				Select(Selected < count - 1 ? Selected + 1 : 0);
				MenuSound('menu/cursor');
			}
			return true;
		case MKEY_PageUp:
			if (count > 0)
			{
				TopItem = max(0, TopItem - Rows);
				Select(max(0, Selected - Rows));
				MenuSound('menu/cursor');
			}
			return true;
		case MKEY_PageDown:
			if (count > 0)
			{
				TopItem = max(0, min(TopItem + Rows, count - Rows));
				Select(min(count - 1, Selected + Rows));
				MenuSound('menu/cursor');
			}
			return true;
		case MKEY_Clear:
			AskDelete();
			return true;
		case MKEY_MBYes:
			DeleteSelected();
			return true;
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}

	override bool OnUIEvent(UiEvent ev)
	{
		if (ev.Type == UiEvent_KeyDown && ev.KeyChar == 26)
		{
			AskDelete();
			return true;
		}
		return false;
	}

	// Asks before the highlighted savegame is deleted; the new-save line
	// has no file to delete.
	void AskDelete()
	{
		if (Selected < 0 || Selected >= Count() || manager.GetSavegame(Selected).bNoDelete)
		{
			return;
		}
		String text = StringTable.Localize("$MNU_DELETESG");
		text.Substitute("%s", manager.GetSavegame(Selected).SaveTitle);
		Menu.StartMessage(text, 0);
	}

	void DeleteSelected()
	{
		if (Selected < 0 || Selected >= Count() || manager.GetSavegame(Selected).bNoDelete)
		{
			return;
		}
		int next = manager.RemoveSaveSlot(Selected);
		TopItem = clamp(TopItem, 0, max(0, Count() - Rows));
		Select(next);
		MenuSound('menu/dismiss');
	}
}

class LoadMenu : LoadSaveMenu
{
	override void Init(Menu parent, ListMenuDescriptor desc)
	{
		Super.Init(parent, desc);
		SelectFirst();
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == MKEY_Enter)
		{
			if (Selected < 0 || Selected >= Count() || manager.GetSavegame(Selected).bOldVersion)
			{
				MenuSound('menu/invalid');
				return true;
			}
			MenuSound('menu/choose');
			manager.LoadSavegame(Selected);
			return true;
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}
}

class SaveMenu : LoadSaveMenu
{
	bool mEntering;
	String mInput;

	override void Init(Menu parent, ListMenuDescriptor desc)
	{
		Super.Init(parent, desc);
		manager.InsertNewSaveNode();
		SelectFirst();
		mEntering = false;
	}

	override void OnDestroy()
	{
		SavegameManager.GetManager().RemoveNewSaveNode();
		Super.OnDestroy();
	}

	override String LineText(int index)
	{
		if (mEntering && index == Selected)
		{
			return mInput .. ((MenuTime() % 16) < 8 ? mListFont.GetCursor() : " ");
		}
		return Super.LineText(index);
	}

	// While a name is typed, keys are characters, not menu commands.
	override bool TranslateKeyboardEvents()
	{
		return !mEntering;
	}

	void StartEntering()
	{
		let node = manager.GetSavegame(Selected);
		mInput = node.bNoDelete ? "" : node.SaveTitle;
		mEntering = true;
	}

	void FinishEntering()
	{
		mEntering = false;
		String title = mInput;
		title.StripLeftRight();
		if (title.Length() == 0)
		{
			MenuSound('menu/invalid');
			return;
		}
		MenuSound('menu/choose');
		manager.DoSave(Selected, title);
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == MKEY_Enter)
		{
			if (Selected >= 0 && Selected < Count())
			{
				StartEntering();
				MenuSound('menu/choose');
			}
			return true;
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}

	override bool OnUIEvent(UiEvent ev)
	{
		if (!mEntering)
		{
			return Super.OnUIEvent(ev);
		}
		if (ev.Type == UiEvent_Char)
		{
			if (ev.KeyChar >= 32 && mInput.CodePointCount() < NameLength && mListFont.CanPrint(ev.KeyString, false))
			{
				mInput.AppendCharacter(ev.KeyChar);
			}
			return true;
		}
		if (ev.Type == UiEvent_KeyDown || ev.Type == UiEvent_KeyRepeat)
		{
			switch (ev.KeyChar)
			{
			case 8:
				mInput.DeleteLastCharacter();
				break;
			case 13:
				FinishEntering();
				break;
			case 27:
				mEntering = false;
				MenuSound('menu/backup');
				break;
			}
		}
		return true;
	}
}
