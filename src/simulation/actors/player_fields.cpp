// The player records as scripts see them: the fields of the script struct
// PlayerInfo and the globals players, playeringame and consoleplayer.

#include <cstddef>

#include "game/network.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/player.h"

VELMOR_NATIVE_GLOBAL(players, players)
VELMOR_NATIVE_GLOBAL(playeringame, playeringame)
VELMOR_NATIVE_GLOBAL(consoleplayer, consoleplayer)

VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, mo, mo)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, camera, camera)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, playerstate, playerstate)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, health, health)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, killcount, killcount)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, itemcount, itemcount)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, secretcount, secretcount)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, viewheight, viewheight)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, cheats, cheats)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, settings_controller, settings_controller)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, DesiredFOV, DesiredFOV)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, FOV, FOV)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, MinPitch, MinPitch)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, MaxPitch, MaxPitch)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, centering, centering)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, crouching, crouching)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, crouchdir, crouchdir)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, ConversationNPC, ConversationNPC)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, ConversationPC, ConversationPC)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, poisoner, poisoner)
VELMOR_NATIVE_FIELD_AS(player_t, _PlayerInfo, attacker, attacker)
