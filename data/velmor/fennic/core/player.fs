// The player's body and the classes of the player set-up.

class PlayerPawn : Actor
{
	const CROUCHSPEED = (1. / 12);
	const MAXWEAPONSLOTS = 10;

	int crouchsprite;
	int MaxHealth;
	int BonusHealth;
	int MugShotMaxHealth;
	int RunHealth;
	int PlayerFlags;
	Inventory InvFirst;
	Inventory InvSel;
	Name SoundClass;
	Name Face;
	Name Portrait;
	Name Slot[MAXWEAPONSLOTS];
	double HexenArmor[5];
	int ColorRangeStart;
	int ColorRangeEnd;
	int SpawnMask;
	int DamageFade;
	int ScoreIcon;
	double prevBob;
	double ViewHeight;
	double FlyBob;
	double WaterClimbSpeed;
	double AttackZOffset;
	double UseRange;
	double ForwardMove1;
	double ForwardMove2;
	double SideMove1;
	double SideMove2;
	double JumpZ;
	double GruntSpeed;
	double FallingScreamMinSpeed;
	double FallingScreamMaxSpeed;
	double AirCapacity;
	double ViewBob;
	double ViewBobSpeed;
	class<Inventory> FlechetteType;

	property prefix: Player;
	property MaxHealth: MaxHealth;
	property MugShotMaxHealth: MugShotMaxHealth;
	property RunHealth: RunHealth;
	property ViewHeight: ViewHeight;
	property FlyBob: FlyBob;
	property WaterClimbSpeed: WaterClimbSpeed;
	property AttackZOffset: AttackZOffset;
	property UseRange: UseRange;
	property JumpZ: JumpZ;
	property GruntSpeed: GruntSpeed;
	property AirCapacity: AirCapacity;
	property ViewBob: ViewBob;
	property ViewBobSpeed: ViewBobSpeed;
	property Portrait: Portrait;
	property FlechetteType: FlechetteType;

	// The engine calls these by name; a class that does not change them
	// gets the plain behaviour of a player.
	virtual void PlayIdle() {}
	virtual void PlayRunning() {}
	virtual void PlayAttacking() {}
	virtual void PlayAttacking2() {}
	virtual void PlayDiveOrSurfaceSounds(int oldlevel) {}
	virtual void MorphPlayerThink() {}
	virtual void OnRespawn() {}
	virtual void GiveDefaultInventory() {}
	virtual void FireWeapon(State stat) {}
	virtual void FireWeaponAlt(State stat) {}
	virtual void CheckWeaponChange() {}
	virtual void TickPSprites() {}
	virtual void PlayerThink() {}

	virtual int GetMaxHealth(bool withupgrades = false) const
	{
		int health = MaxHealth > 0 ? MaxHealth : GetSpawnHealth();
		return withupgrades ? health + BonusHealth : health;
	}

	virtual String GetPortrait()
	{
		return Portrait;
	}

}

class DoomPlayer : PlayerPawn
{
	Default
	{
		Speed 1;
		Health 100;
		Radius 16;
		Height 56;
		Mass 100;
		PainChance 255;
		Player.DisplayName "Marine";
		Player.ColorRange 112, 127;
	}

	States
	{
	Spawn:
		PLAY A -1;
		Loop;
	See:
		PLAY ABCD 4;
		Loop;
	Missile:
		PLAY E 12;
		Goto Spawn;
	Melee:
		PLAY F 6 Bright;
		Goto Missile;
	Pain:
		PLAY G 4;
		PLAY G 4;
		Goto Spawn;
	Death:
		PLAY H 10;
		PLAY IJKLM 10;
		PLAY N -1;
		Stop;
	XDeath:
		PLAY O 5;
		PLAY PQRSTUV 5;
		PLAY W -1;
		Stop;
	}
}
