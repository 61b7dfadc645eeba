// The engine's global variables as scripts see them. Only the engine's own
// archive may declare members here, and only natives.

struct _ native
{
	native readonly int GameTicRate;
	native readonly @GameInfoStruct gameinfo;
	native int validcount;
	// Every Service subclass, made once at start-up, by class name.
	native readonly Map<Name, Service> AllServices;
}
