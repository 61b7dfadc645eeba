// The root of every script class, with the natives the engine gives every
// object and the built-in functions the compiler calls for random numbers,
// casts, 'new', translations and line specials called by name.

class Object native
{
	// Set once Destroy ran: the object is about to go, though a script may
	// still hold it.
	native readonly bool bDestroyed;

	native void Destroy();
	native uint GetNetworkID();
	native void EnableNetworking(bool enable);
	native static Object GetNetworkEntity(uint id);

	native static uint MSTime();
	native static double MSTimef();
	native static vararg void ThrowAbortException(string fmt, ...);
	native static Function<void> FindFunction(class<Object> cls, Name fn);
	native static Name ValidateNameIndex(int index);

	native static int G_SkillPropertyInt(int property);
	native static double G_SkillPropertyFloat(int property);
	native static string G_SkillName();

	// Sounds that play nowhere in particular; S_Sound packs the channel in
	// the low three bits of its flags.
	native static void S_Sound(sound whattoplay, int channel, double volume = 1.0, double attenuation = 1.0, double pitch = 0.0, double startTime = 0.0);
	native static void S_StartSound(sound whattoplay, int channel, int flags = 0, double volume = 1.0, double attenuation = 1.0, double pitch = 0.0, double startTime = 0.0);
	native static double S_GetLength(sound whattoplay);
	native static void MarkSound(sound whattoplay);
	native static void S_PauseSound(bool notmusic, bool notsfx);
	native static void S_ResumeSound(bool notsfx);
	// The level's music volume factor, kept within 0 .. 2.
	native static void SetMusicVolume(float vol);
	native static bool S_ChangeMusic(String music_name, int order = 0, bool looping = true, bool force = false);

	// The compiler emits calls of these for random[...], casts, 'new',
	// translation lookups and map specials called by name.
	private native static Object BuiltinNew(class<Object> cls, int outerclass, int compatibility);
	private native static Object BuiltinNewDoom(class<Object> cls, int outerclass, int compatibility);
	private native static int BuiltinRandom(voidptr rng, int min, int max);
	private native static double BuiltinFRandom(voidptr rng, double min, double max);
	private native static int BuiltinRandom2(voidptr rng, int mask);
	private native static void BuiltinRandomSeed(voidptr rng, int seed);
	private native static class<Object> BuiltinNameToClass(Name nm, class<Object> filter);
	private native static class<Object> BuiltinClassCast(class<Object> inptr, class<Object> filter);
	private native static voidptr BuiltinFunctionPtrCast(voidptr inptr, voidptr newtype);
	private native static int BuiltinFindTranslation(Name nm);
	private native static int BuiltinCallLineSpecial(int special, Object activator, int arg1, int arg2, int arg3, int arg4, int arg5);
	// Deprecated actor flags that have no bit of their own any more are
	// read and written through these.
	private native static void HandleDeprecatedFlags(Object obj, bool set, int index);
	private native static bool CheckDeprecatedFlags(Object obj, int index);

	// A binary angle from degrees, as the 32-bit angles of old map data.
	native static int BAM(double angle);

	virtual void OnDestroy() {}
}
