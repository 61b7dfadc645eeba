// The brain of a bot: the thinker that plays a player slot through its tic
// commands.
class Bot : Thinker native
{
	// Where the bot is going: an item, a player or its enemy.
	native Actor dest;
}

// The invisible helpers of the bots' aim. A body node marks where a bot or
// its enemy will be; bots move the same two nodes about instead of spawning
// new ones.
class CajunBodyNode : Actor
{
	Default
	{
		+NOSECTOR
		+NOBLOCKMAP
		+NOGRAVITY
		+INVISIBLE
		+DONTSPLASH
		+NOTONAUTOMAP
		RenderStyle "None";
	}
	States
	{
	Spawn:
		TNT1 A -1;
		Stop;
	}
}

// A test shot a bot sends along its line of fire, step by step, before it
// fires a weapon that would hurt itself; it never ticks and hurts nothing.
// Its speed is the length of each step.
class CajunTrace : Actor
{
	Default
	{
		Speed 12;
		Radius 6;
		Height 8;
		Damage 0;
		+NOBLOCKMAP
		+NOGRAVITY
		+DROPOFF
		+MISSILE
		+NOTELEPORT
		+INVISIBLE
		+DONTSPLASH
		RenderStyle "None";
	}
	States
	{
	Spawn:
		TNT1 A -1;
		Stop;
	}
}
