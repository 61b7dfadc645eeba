// Damage, death and who fights whom. The engine calls the virtuals here by
// name for every hit; a class overrides them to change how it is hurt, and
// the native bodies are what happens without an override.

extend class Actor
{
	// The damage actually done, never negative.
	native virtual int DamageMobj(Actor inflictor, Actor source, int damage, Name mod, int flags = 0, double angle = 0);
	native virtual void Die(Actor source, Actor inflictor, int dmgflags = 0, Name MeansOfDeath = 'none');
	native virtual bool OkayToSwitchTarget(Actor other);
	// A missile's own rule for the damage it deals, and a target's for the
	// damage it takes; -1 from either cancels the hit.
	native virtual int DoSpecialDamage(Actor target, int damage, Name damagetype);
	native virtual int TakeSpecialDamage(Actor inflictor, Actor source, int damage, Name damagetype);
	// Under a crusher: true when the actor holds the sector up.
	native virtual bool Grind(bool items);
	// A charging actor hit something: true when it keeps going.
	native virtual bool Slam(Actor victim);

	native bool TriggerPainChance(Name mod, bool forcedPain = false);
	native void PoisonMobj(Actor inflictor, Actor source, int damage, int duration, int period, Name type);
	native int GetModifiedDamage(Name damagetype, int damage, bool passive, Actor inflictor = null, Actor source = null, int flags = 0);
	native int ApplyDamageFactor(Name damagetype, int damage);
	native bool GiveBody(int num, int max = 0);
	// True when the actor died of it.
	native bool Massacre();

	native clearscope bool IsFriend(Actor other) const;
	native clearscope bool IsHostile(Actor other) const;
	native clearscope bool IsTeammate(Actor other) const;
	native clearscope Name GetSpecies() const;
	native void CopyFriendliness(Actor other, bool changeTarget, bool resetHealth = true);
	native bool IsOkayToAttack(Actor link);

	// Corpses brought back, and items back where the map put them.
	native State GetRaiseState();
	native void Revive();
	native void RestoreSpecialPosition();
}

// Flags of DamageMobj and the attacks that end in it.
enum EDamageFlags
{
	DMG_NO_ARMOR = 1,
	DMG_INFLICTOR_IS_PUFF = 2,
	DMG_THRUSTLESS = 4,
	DMG_FORCED = 8,
	DMG_NO_FACTOR = 16,
	DMG_PLAYERATTACK = 32,
	DMG_FOILINVUL = 64,
	DMG_FOILBUDDHA = 128,
	DMG_NO_PROTECT = 256,
	DMG_USEANGLE = 512,
	DMG_NO_PAIN = 1024,
	DMG_EXPLOSION = 2048,
	DMG_NO_ENHANCE = 4096,
};
