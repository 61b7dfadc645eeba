// The marines that map scripts arm and dress (ScriptUtil.SetMarineWeapon and
// SetMarineSprite). The game's marine classes derive from this one and give
// each weapon its attack.

class ScriptedMarine : Actor
{
	enum EMarineWeapon
	{
		WEAPON_Dummy,
		WEAPON_Fist,
		WEAPON_BerserkFist,
		WEAPON_Chainsaw,
		WEAPON_Pistol,
		WEAPON_Shotgun,
		WEAPON_SuperShotgun,
		WEAPON_Chaingun,
		WEAPON_RocketLauncher,
		WEAPON_PlasmaRifle,
		WEAPON_Railgun,
		WEAPON_BFG,
	};

	int CurrentWeapon;
	// The class whose look the marine wears; null for its own.
	class<Actor> SpriteSource;

	// A number outside the weapons leaves the marine as it is: the number
	// comes from a map script.
	virtual void SetWeapon(int type)
	{
		if (type >= WEAPON_Dummy && type <= WEAPON_BFG)
		{
			CurrentWeapon = type;
		}
	}

	virtual void SetSprite(class<Actor> source)
	{
		SpriteSource = source;
	}
}
