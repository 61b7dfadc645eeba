#include "simulation/actors/weapon_layers.h"

#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/actors/actor_hooks.h"
#include "world/player.h"

void P_BringUpWeapon(player_t* player)
{
	static FActorHook hook("BringUpWeapon", "PlayerPawn");
	if (player->mo != nullptr)
	{
		hook.Call(player->mo, nullptr, 0, nullptr, 0);
	}
}

void P_SetupPsprites(player_t* player, bool startWeaponUp)
{
	player->DestroyPSprites();
	player->PendingWeapon = startWeaponUp ? WP_NOCHANGE : static_cast<DObject*>(player->ReadyWeapon);
	P_BringUpWeapon(player);
}
