version "4.14"

// The least engine archive the actor-loading tests compile: the root
// classes with the compiler's built-in natives, the native actor class with
// its two fixed state sequences and A_Jump, and the item classes whose
// states the loader checks.

enum EStateUseFlags
{
	SUF_ACTOR = 1,
	SUF_OVERLAY = 2,
	SUF_WEAPON = 4,
	SUF_ITEM = 8,
};

class Object native
{
	native static uint MSTime();
	native static int BuiltinCallLineSpecial(int special, Object activator, int arg1, int arg2, int arg3, int arg4, int arg5);
	native static Object BuiltinNewDoom(Class<Object> cls, int outerclass, int compatibility);
	native static Object BuiltinNew(Class<Object> cls, int outerclass, int compatibility);
	native static Class<Object> BuiltinNameToClass(Name nm, Class<Object> cls);
	native static Class<Object> BuiltinClassCast(Class<Object> from, Class<Object> to);
	native static int BuiltinRandom(voidptr rng, int min, int max);
	native static double BuiltinFRandom(voidptr rng, double min, double max);
	native static int BuiltinRandom2(voidptr rng, int mask);
	native static void BuiltinRandomSeed(voidptr rng, int seed);
}

class Thinker : Object native
{
}

struct FStateParamInfo native
{
}

class Actor : Thinker native
{
	native action state A_Jump(int chance, statelabel label);

	virtual Actor Morph(Actor activator, class<Actor> playerclass, class<Actor> monsterclass, int duration = 0)
	{
		return null;
	}

	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY;
	}

	States
	{
	Spawn:
		TNT1 A -1;
		Stop;
	GenericFreezeDeath:
		#### # 5;
		#### # 1;
		Wait;
	}
}

class Inventory : Actor
{
}

class StateProvider : Inventory
{
}

class CustomInventory : StateProvider
{
	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY|SUF_ITEM;
	}
}

class Weapon : StateProvider
{
	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY|SUF_WEAPON;
	}
}
