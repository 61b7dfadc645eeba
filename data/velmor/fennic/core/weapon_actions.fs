// The code pointers every weapon's frames use: raising, lowering, the ready
// frame that lets the player fire or switch, the muzzle flash and holding
// the trigger. They run with the player's body as self and the weapon as
// invoker.

// Flags of A_WeaponReady.
enum EWRF_Options
{
	WRF_NOBOB = 1,
	WRF_NOSWITCH = 2,
	WRF_NOPRIMARY = 4,
	WRF_NOSECONDARY = 8,
	WRF_NOFIRE = WRF_NOPRIMARY | WRF_NOSECONDARY,
	WRF_ALLOWRELOAD = 16,
	WRF_ALLOWZOOM = 32,
	WRF_DISABLESWITCH = 64,
	WRF_ALLOWUSER1 = 128,
};

extend class Weapon
{
	// The weapon waits: the player may fire, switch and walk with it bobbing.
	action void A_WeaponReady(int flags = 0)
	{
		if (player == null)
		{
			return;
		}
		if (!(flags & WRF_NOSWITCH))
		{
			player.WeaponState |= WF_WEAPONSWITCHOK;
		}
		else
		{
			player.WeaponState &= ~WF_WEAPONSWITCHOK;
		}
		let psp = player.FindPSprite(PSP_WEAPON);
		if (invoker.ReadySound && psp != null && psp.CurState == invoker.GetReadyState() &&
			(!invoker.bReadySndHalf || random[WpnReadySnd]() < 128))
		{
			A_PlaySoundEx(invoker.ReadySound, "Weapon");
		}
		if (!(flags & WRF_NOPRIMARY))
		{
			player.WeaponState |= WF_WEAPONREADY;
		}
		if (!(flags & WRF_NOSECONDARY))
		{
			player.WeaponState |= WF_WEAPONREADYALT;
		}
		if (!(flags & WRF_NOBOB))
		{
			player.WeaponState |= WF_WEAPONBOBBING;
		}
		if (flags & WRF_ALLOWRELOAD)
		{
			player.WeaponState |= WF_WEAPONRELOADOK;
		}
		if (flags & WRF_ALLOWZOOM)
		{
			player.WeaponState |= WF_WEAPONZOOMOK;
		}
		if (flags & WRF_DISABLESWITCH)
		{
			player.WeaponState |= WF_DISABLESWITCH;
		}
	}

	// Lowers the weapon; at the bottom the pending one comes up. A dead
	// player's weapon stays down.
	action void A_Lower(double lowerspeed = LOWERSPEED)
	{
		if (player == null)
		{
			return;
		}
		let psp = player.FindPSprite(PSP_WEAPON);
		if (psp == null)
		{
			return;
		}
		psp.y += lowerspeed;
		if (psp.y < WEAPONBOTTOM)
		{
			return;
		}
		psp.y = WEAPONBOTTOM;
		if (Health <= 0)
		{
			// Held at the bottom for good.
			player.SetPSprite(PSP_WEAPON, null);
			return;
		}
		player.mo.BringUpWeapon();
	}

	// Raises the weapon; at the top it is ready.
	action void A_Raise(double raisespeed = RAISESPEED)
	{
		if (player == null)
		{
			return;
		}
		// A weapon chosen meanwhile sends this one down again.
		if (player.PendingWeapon != WP_NOCHANGE)
		{
			player.SetPSprite(PSP_WEAPON, invoker.GetDownState());
			return;
		}
		let psp = player.FindPSprite(PSP_WEAPON);
		if (psp == null)
		{
			return;
		}
		psp.y -= raisespeed;
		if (psp.y > WEAPONTOP)
		{
			return;
		}
		psp.y = WEAPONTOP;
		psp.SetState(invoker.GetReadyState());
	}

	// The muzzle flash layer, and the body's flash frame.
	action void A_GunFlash()
	{
		if (player == null || player.ReadyWeapon == null)
		{
			return;
		}
		if (player.mo != null)
		{
			player.mo.PlayAttacking2();
		}
		State flashstate = invoker.bAltFire ? player.ReadyWeapon.FindState("AltFlash") : null;
		if (flashstate == null)
		{
			flashstate = player.ReadyWeapon.FindState("Flash");
		}
		player.SetSafeFlash(player.ReadyWeapon, flashstate, 0);
	}

	// Fires again while the trigger stays down; the refire count tells
	// the attacks that the shot is not the first.
	action void A_ReFire()
	{
		if (player == null)
		{
			return;
		}
		let weapon = player.ReadyWeapon;
		bool held = weapon != null && player.PendingWeapon == WP_NOCHANGE && player.health > 0;
		if (held && (player.buttons & BT_ATTACK) && !weapon.bAltFire)
		{
			player.refire++;
			player.mo.FireWeapon(null);
		}
		else if (held && (player.buttons & BT_ALTATTACK) && weapon.bAltFire)
		{
			player.refire++;
			player.mo.FireWeaponAlt(null);
		}
		else
		{
			player.refire = 0;
			if (weapon != null)
			{
				weapon.CheckAmmo(weapon.bAltFire ? AltFire : PrimaryFire, true);
			}
		}
	}

	// Switches away when the next shot cannot be paid.
	action void A_CheckReload()
	{
		if (player != null && player.ReadyWeapon != null)
		{
			player.ReadyWeapon.CheckAmmo(player.ReadyWeapon.bAltFire ? AltFire : PrimaryFire, true);
		}
	}

	// The muzzle lights up the player's surroundings.
	action void A_Light(int extra)
	{
		if (player != null)
		{
			player.extralight = max(-20, min(extra, 20));
		}
	}

	action void A_Light0()
	{
		A_Light(0);
	}

	action void A_Light1()
	{
		A_Light(1);
	}

	action void A_Light2()
	{
		A_Light(2);
	}
}
