// The things that stand, hang and burn about the levels. Most only block
// the way; their frames follow the game's frame table.

class TechLamp : Actor
{
	Default
	{
		Radius 16;
		Height 80;
		+SOLID
	}
	States
	{
	Spawn:
		TLMP ABCD 4 Bright;
		Loop;
	}
}

class TechLamp2 : Actor
{
	Default
	{
		Radius 16;
		Height 60;
		+SOLID
	}
	States
	{
	Spawn:
		TLP2 ABCD 4 Bright;
		Loop;
	}
}

class Column : Actor
{
	Default
	{
		Radius 16;
		Height 48;
		+SOLID
	}
	States
	{
	Spawn:
		COLU A -1 Bright;
		Stop;
	}
}

class TallGreenColumn : Actor
{
	Default
	{
		Radius 16;
		Height 52;
		+SOLID
	}
	States
	{
	Spawn:
		COL1 A -1;
		Stop;
	}
}

class ShortGreenColumn : Actor
{
	Default
	{
		Radius 16;
		Height 40;
		+SOLID
	}
	States
	{
	Spawn:
		COL2 A -1;
		Stop;
	}
}

class TallRedColumn : Actor
{
	Default
	{
		Radius 16;
		Height 52;
		+SOLID
	}
	States
	{
	Spawn:
		COL3 A -1;
		Stop;
	}
}

class ShortRedColumn : Actor
{
	Default
	{
		Radius 16;
		Height 40;
		+SOLID
	}
	States
	{
	Spawn:
		COL4 A -1;
		Stop;
	}
}

class SkullColumn : Actor
{
	Default
	{
		Radius 16;
		Height 40;
		+SOLID
	}
	States
	{
	Spawn:
		COL6 A -1;
		Stop;
	}
}

class HeartColumn : Actor
{
	Default
	{
		Radius 16;
		Height 40;
		+SOLID
	}
	States
	{
	Spawn:
		COL5 AB 14;
		Loop;
	}
}

class EvilEye : Actor
{
	Default
	{
		Radius 16;
		Height 54;
		+SOLID
	}
	States
	{
	Spawn:
		CEYE ABCB 6 Bright;
		Loop;
	}
}

class FloatingSkull : Actor
{
	Default
	{
		Radius 16;
		Height 26;
		+SOLID
	}
	States
	{
	Spawn:
		FSKU ABC 6 Bright;
		Loop;
	}
}

class TorchTree : Actor
{
	Default
	{
		Radius 16;
		Height 56;
		+SOLID
	}
	States
	{
	Spawn:
		TRE1 A -1;
		Stop;
	}
}

class BlueTorch : Actor
{
	Default
	{
		Radius 16;
		Height 68;
		+SOLID
	}
	States
	{
	Spawn:
		TBLU ABCD 4 Bright;
		Loop;
	}
}

class GreenTorch : Actor
{
	Default
	{
		Radius 16;
		Height 68;
		+SOLID
	}
	States
	{
	Spawn:
		TGRN ABCD 4 Bright;
		Loop;
	}
}

class RedTorch : Actor
{
	Default
	{
		Radius 16;
		Height 68;
		+SOLID
	}
	States
	{
	Spawn:
		TRED ABCD 4 Bright;
		Loop;
	}
}

class ShortBlueTorch : Actor
{
	Default
	{
		Radius 16;
		Height 37;
		+SOLID
	}
	States
	{
	Spawn:
		SMBT ABCD 4 Bright;
		Loop;
	}
}

class ShortGreenTorch : Actor
{
	Default
	{
		Radius 16;
		Height 37;
		+SOLID
	}
	States
	{
	Spawn:
		SMGT ABCD 4 Bright;
		Loop;
	}
}

class ShortRedTorch : Actor
{
	Default
	{
		Radius 16;
		Height 37;
		+SOLID
	}
	States
	{
	Spawn:
		SMRT ABCD 4 Bright;
		Loop;
	}
}

class Stalagtite : Actor
{
	Default
	{
		Radius 16;
		Height 40;
		+SOLID
	}
	States
	{
	Spawn:
		SMIT A -1;
		Stop;
	}
}

// The grey stalagmite: no map of the Doom games places it, but patch files
// number its frame among the others.
class Stalagmite : Actor
{
	Default
	{
		Radius 16;
		Height 48;
		+SOLID
	}
	States
	{
	Spawn:
		SMT2 A -1;
		Stop;
	}
}

class TechPillar : Actor
{
	Default
	{
		Radius 16;
		Height 128;
		+SOLID
	}
	States
	{
	Spawn:
		ELEC A -1;
		Stop;
	}
}

class Candlestick : Actor
{
	Default
	{
		Radius 20;
		Height 14;
	}
	States
	{
	Spawn:
		CAND A -1 Bright;
		Stop;
	}
}

class Candelabra : Actor
{
	Default
	{
		Radius 16;
		Height 60;
		+SOLID
	}
	States
	{
	Spawn:
		CBRA A -1 Bright;
		Stop;
	}
}

class BloodyTwitch : Actor
{
	Default
	{
		Radius 16;
		Height 68;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		GOR1 A 10;
		GOR1 B 15;
		GOR1 C 8;
		GOR1 B 6;
		Loop;
	}
}

class Meat2 : Actor
{
	Default
	{
		Radius 16;
		Height 84;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		GOR2 A -1;
		Stop;
	}
}

class Meat3 : Actor
{
	Default
	{
		Radius 16;
		Height 84;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		GOR3 A -1;
		Stop;
	}
}

class Meat4 : Actor
{
	Default
	{
		Radius 16;
		Height 68;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		GOR4 A -1;
		Stop;
	}
}

class Meat5 : Actor
{
	Default
	{
		Radius 16;
		Height 52;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		GOR5 A -1;
		Stop;
	}
}

class NonsolidMeat2 : Meat2
{
	Default
	{
		-SOLID
		Radius 20;
	}
}

class NonsolidMeat3 : Meat3
{
	Default
	{
		-SOLID
		Radius 20;
	}
}

class NonsolidMeat4 : Meat4
{
	Default
	{
		-SOLID
		Radius 20;
	}
}

class NonsolidMeat5 : Meat5
{
	Default
	{
		-SOLID
		Radius 20;
	}
}

class NonsolidTwitch : BloodyTwitch
{
	Default
	{
		-SOLID
		Radius 20;
	}
}

// Gore on the floor and bodies hung from the ceiling.

class HeadsOnAStick : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
	}
	States
	{
	Spawn:
		POL2 A -1;
		Stop;
	}
}

class HeadOnAStick : Actor
{
	Default
	{
		Radius 16;
		Height 56;
		+SOLID
	}
	States
	{
	Spawn:
		POL4 A -1;
		Stop;
	}
}

class HeadCandles : Actor
{
	Default
	{
		Radius 16;
		Height 42;
		+SOLID
	}
	States
	{
	Spawn:
		POL3 AB 6 Bright;
		Loop;
	}
}

class DeadStick : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
	}
	States
	{
	Spawn:
		POL1 A -1;
		Stop;
	}
}

class LiveStick : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
	}
	States
	{
	Spawn:
		POL6 A 6;
		POL6 B 8;
		Loop;
	}
}

class BigTree : Actor
{
	Default
	{
		Radius 32;
		Height 108;
		+SOLID
	}
	States
	{
	Spawn:
		TRE2 A -1;
		Stop;
	}
}

class BurningBarrel : Actor
{
	Default
	{
		Radius 16;
		Height 32;
		+SOLID
	}
	States
	{
	Spawn:
		FCAN ABC 4 Bright;
		Loop;
	}
}

class HangNoGuts : Actor
{
	Default
	{
		Radius 16;
		Height 88;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		HDB1 A -1;
		Stop;
	}
}

class HangBNoBrain : Actor
{
	Default
	{
		Radius 16;
		Height 88;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		HDB2 A -1;
		Stop;
	}
}

class HangTLookingDown : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		HDB3 A -1;
		Stop;
	}
}

class HangTSkull : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		HDB4 A -1;
		Stop;
	}
}

class HangTLookingUp : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		HDB5 A -1;
		Stop;
	}
}

class HangTNoBrain : Actor
{
	Default
	{
		Radius 16;
		Height 64;
		+SOLID
		+SPAWNCEILING
		+NOGRAVITY
	}
	States
	{
	Spawn:
		HDB6 A -1;
		Stop;
	}
}

class ColonGibs : Actor
{
	Default
	{
		Radius 20;
		Height 4;
		+NOBLOCKMAP
		+MOVEWITHSECTOR
	}
	States
	{
	Spawn:
		POB1 A -1;
		Stop;
	}
}

class SmallBloodPool : Actor
{
	Default
	{
		Radius 20;
		Height 1;
		+NOBLOCKMAP
		+MOVEWITHSECTOR
	}
	States
	{
	Spawn:
		POB2 A -1;
		Stop;
	}
}

class BrainStem : Actor
{
	Default
	{
		Radius 20;
		Height 4;
		+NOBLOCKMAP
		+MOVEWITHSECTOR
	}
	States
	{
	Spawn:
		BRS1 A -1;
		Stop;
	}
}
