// The engine's services that scripts call: lumps, textures, sound and music,
// time, translations, the string table, text scanning and 2D shapes.

// The lumps of the loaded archives.
struct Wads native
{
	enum WadNamespace
	{
		ns_hidden = -1,
		ns_global = 0,
		ns_sprites,
		ns_flats,
		ns_colormaps,
		ns_acslibrary,
		ns_newtextures,
		ns_bloodraw,
		ns_bloodsfx,
		ns_bloodmisc,
		ns_strifevoices,
		ns_hires,
		ns_voxels,
		ns_specialzipdirectory,
		ns_sounds,
		ns_patches,
		ns_graphics,
		ns_music,
		ns_firstskin,
	};

	enum FindLumpNamespace
	{
		GlobalNamespace = 0,
		AnyNamespace = 1,
	};

	native static int GetNumLumps();
	native static int CheckNumForName(String name, int ns, int wadnum = -1, bool exact = false);
	native static int CheckNumForFullName(String name);
	native static int FindLump(String name, int startlump = 0, int ns = GlobalNamespace);
	native static int FindLumpFullName(String name, int startlump = 0, bool noext = false);
	native static String ReadLump(int lump);
	native static int GetLumpContainer(int lump);
	native static String GetContainerName(int wadnum);
	native static String GetLumpName(int lump);
	native static String GetLumpFullName(int lump);
	native static String GetLumpFullPath(int lump);
	native static int GetLumpNamespace(int lump);
	native static int GetLumpLength(int lump);
}

// The texture table.
struct TexMan native
{
	enum EUseTypes
	{
		Type_Any = 0,
		Type_Wall = 1,
		Type_Flat = 2,
		Type_Sprite = 3,
		Type_WallPatch = 4,
		Type_Build = 5,
		Type_SkinSprite = 6,
		Type_Decal = 7,
		Type_MiscPatch = 8,
		Type_FontChar = 9,
		Type_Override = 10,
		Type_Autopage = 11,
		Type_SkinGraphic = 12,
		Type_Null = 13,
		Type_FirstDefined = 14,
	};

	enum EFlags
	{
		TryAny = 1,
		Overridable = 2,
		ReturnFirst = 4,
		AllowSkins = 8,
		ShortNameOnly = 16,
		DontCreate = 32,
		Localize = 64,
		ForceLookup = 128,
		NoAlias = 256,
	};

	native static TextureID CheckForTexture(String name, int usetype = Type_Any, int flags = TryAny);
	native static String GetName(TextureID tex);
	// The texture shows what the viewpoint sees, with that field of view.
	native static void SetCameraToTexture(Actor viewpoint, String texture, double fov);
	// The shape of the camera's view: aspect, times the texture's own width
	// over height when asked.
	native static void SetCameraTextureAspectRatio(String texture, double aspectScale, bool useTextureRatio = true);
	native static int, int GetSize(TextureID tex);
	native static Vector2 GetScaledSize(TextureID tex);
	native static Vector2 GetScaledOffset(TextureID tex);
	native static int CheckRealHeight(TextureID tex);
	native static bool OkForLocalization(TextureID patch, String textSubstitute);
	native static bool UseGamePalette(TextureID tex);
}

// Sound and music as a whole, and the frame clock.
struct System native
{
	native static void StopMusic();
	native static void StopAllSounds();
	native static bool SoundEnabled();
	native static bool MusicEnabled();
	native static double GetTimeFrac();
	native static bool PlayMusic(String name, int order = 0, bool looping = true);
}

// The wall clock, for save names and the like.
struct SystemTime native
{
	native static int Now();
	native static String Format(String timeForm, int timeVal);
}

// Colour translations by name and by group and number.
struct Translation native
{
	Color colors[256];

	native static int GetID(Name transname);
	native static int MakeID(int group, int num);
	// Rebuilds a player's colours for a class into any table position.
	native static bool SetPlayerTranslation(int group, int num, int plrnum, readonly<PlayerClass> pclass);
	// Adds the colours above as a translation; the same colours give the
	// same translation.
	native int AddTranslation();
}

// The texts of the string table by their labels.
struct StringTable native
{
	native static String Localize(String val, bool prefixed = true);
}

// Rotations as quaternions.
struct QuatStruct native
{
	native static Quat SLerp(Quat from, Quat to, double t);
	native static Quat NLerp(Quat from, Quat to, double t);
	native static Quat FromAngles(double yaw, double pitch, double roll);
	native static Quat AxisAngle(Vector3 xyz, double angle);
}

// Which damage types armour does not stop.
struct DamageTypeDefinition native
{
	native static bool IgnoreArmor(Name type);
}

// A place in a scanned text to come back to, laid out as the scanner's own
// record: the place in the text and its line.
struct ScriptSavedPos
{
	voidptr SavedScriptPtr;
	int SavedScriptLine;
}

// The text scanner the engine reads its own definitions with.
class ScriptScanner native
{
	native void SavePos(out ScriptSavedPos pos);
	native void RestorePos(ScriptSavedPos pos);
	native void StartBraces(out ScriptSavedPos braceend);
	native bool FoundEndBrace(ScriptSavedPos braceend);
	native void OpenString(String name, String script);
	native void OpenLumpNum(int lump);
	native void Close();
	native void SetCMode(bool cmode);
	native void SetNoOctals(bool cmode);
	native void SetEscape(bool esc);
	native void SetNoFatalErrors(bool cmode);
	native void SetPrependMessage(String message);
	native void SkipToEndOfBlock();
	native void AddSymbol(String name, int value);
	native void AddSymbolUnsigned(String name, uint value);
	native void AddSymbolFloat(String name, double value);
	native int GetMessageLine();
	native bool GetString();
	native String GetStringContents();
	native void MustGetString();
	native void MustGetStringName(String name);
	native bool CheckString(String name);
	native bool GetNumber();
	native void MustGetNumber(bool evaluate = false);
	native bool CheckNumber(bool evaluate = false);
	native bool GetFloat(bool evaluate = false);
	native void MustGetFloat(bool evaluate = false);
	native bool CheckFloat(bool evaluate = false);
	native bool CheckValue(bool allowFloat, bool evaluate = true);
	native void MustGetValue(bool allowFloat, bool evaluate = true);
	native bool CheckBoolToken();
	native void MustGetBoolToken();
	native bool isText();
	native void UnGet();
	native vararg void ScriptError(String fmt, ...);
	native vararg void ScriptMessage(String fmt, ...);
}

// The placement of a 2D shape on the screen.
class Shape2DTransform native
{
	native void Clear();
	native void Rotate(double angle);
	native void Scale(Vector2 scaleVec);
	native void Translate(Vector2 translateVec);
	native void From2D(double m00, double m01, double m10, double m11, double vx, double vy);
}

// A 2D shape of textured triangles.
class Shape2D native
{
	enum EClearWhich
	{
		C_Verts = 1,
		C_Coords = 2,
		C_Indices = 4,
	};

	native void SetTransform(Shape2DTransform transform);
	native void Clear(int which = C_Verts | C_Coords | C_Indices);
	native void PushVertex(Vector2 v);
	native void PushCoord(Vector2 c);
	native void PushTriangle(int a, int b, int c);
}

// A table of key bindings. Changing one is for menu code only.
// Post-process shaders that add-ons define in GLDEFS, switched on and off
// and given uniform values by their names.
struct _PPShader native
{
	native clearscope static void SetEnabled(string shaderName, bool enable);
	native clearscope static void SetUniform1f(string shaderName, string uniformName, double value);
	native clearscope static void SetUniform2f(string shaderName, string uniformName, double x, double y);
	native clearscope static void SetUniform3f(string shaderName, string uniformName, double x, double y, double z);
	native clearscope static void SetUniform4f(string shaderName, string uniformName, double x, double y, double z, double w);
	native clearscope static void SetUniform1i(string shaderName, string uniformName, int value);
}

struct KeyBindings native
{
	native static String NameKeys(int k1, int k2);
	native static String NameAllKeys(Array<int> list, bool colors = true);
	native int, int GetKeysForCommand(String cmd);
	native void GetAllKeysForCommand(out Array<int> list, String cmd);
	native String GetBinding(int key);
	native void SetBind(int key, String cmd);
	native void UnbindACommand(String str);
}
