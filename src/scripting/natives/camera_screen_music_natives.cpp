// The script natives of camera textures, the 3D view window, centred
// prints, console variables by player, the network latency and music.

#include <algorithm>

#include "common/audio/music/music.h"
#include "console/cvars.h"
#include "draw2d/font.h"
#include "hud/hud_messages.h"
#include "level/camera_textures.h"
#include "level/level_locals.h"
#include "scripting/natives/native_adapter.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/player_net_state.h"
#include "world/player.h"
#include "world/viewpoint.h"


namespace camerascreennatives
{

// The level's camera textures take a null viewpoint quietly (a camera that
// went away); a script that passes one has a fault worth stopping for.
void SetCameraToTexture(AActor* viewpoint, FString texture, double fov)
{
	if (viewpoint == nullptr) NullParam("\"viewpoint\"");
	::SetCameraToTexture(viewpoint, texture, fov);
}

void SetCameraTextureAspectRatio(FString texture, double aspect, bool useTextureRatio)
{
	const FTextureID id = TexMan.CheckForTexture(texture.GetChars(), ETextureType::Wall, TEXMAN_Overridable);
	if (id.GetIndex() <= 0 || id.GetIndex() >= TexMan.NumTextures()) return;
	FGameTexture* game = TexMan.GetGameTexture(id);
	auto* canvas = game != nullptr ? dynamic_cast<FCanvasTexture*>(game->GetTexture()) : nullptr;
	if (canvas == nullptr) return;
	const double height = canvas->GetTexelHeight();
	const double ratio = useTextureRatio && height > 0 ? canvas->GetTexelWidth() / height : 1;
	canvas->aspectRatio = float(aspect * ratio);
}

void MidPrint(FFont* font, FString text, bool bold)
{
	// "$NAME" prints the string table's text of that name.
	if (text.Len() > 0 && text[0] == '$')
	{
		const char* found = LocalStrings.GetString(text.GetChars() + 1);
		text = found != nullptr ? found : text.GetChars() + 1;
	}
	C_MidPrint(font, text.GetChars(), bold);
}

FBaseCVar* GetCVarOf(FName name, player_t* player)
{
	const bool inGame = player != nullptr && player >= players && player < players + MAXPLAYERS;
	const int number = inGame ? int(player - players) : -1;
	return GetCVar(number, name.GetChars());
}

bool ChangeMusic(FString music, int order, bool looping, bool force)
{
	return S_ChangeMusic(music.GetChars(), order, looping, force);
}

}

VELMOR_NATIVE_STATIC(_TexMan, SetCameraToTexture, camerascreennatives::SetCameraToTexture)
VELMOR_NATIVE_STATIC(_TexMan, SetCameraTextureAspectRatio, camerascreennatives::SetCameraTextureAspectRatio)

VELMOR_NATIVE(_Screen, GetViewWindow)
{
	const int window[4] = { ViewWindowX, ViewWindowY, ViewWidth, ViewHeight };
	const int count = std::min(returnCount, 4);
	for (int i = 0; i < count; i++)
	{
		ret[i].SetInt(window[i]);
	}
	return std::max(count, 0);
}

VELMOR_NATIVE(_Console, MidPrint)
{
	auto* font = paramCount > 0 ? static_cast<FFont*>(param[0].a) : nullptr;
	camerascreennatives::MidPrint(font, nativeadapter::Arg<FString>(param, paramCount, 1),
		nativeadapter::Arg<bool>(param, paramCount, 2));
	return 0;
}

VELMOR_NATIVE(_CVar, GetCVar)
{
	FBaseCVar* found = camerascreennatives::GetCVarOf(nativeadapter::Arg<FName>(param, paramCount, 0),
		nativeadapter::Arg<player_t*>(param, paramCount, 1));
	return NativeReturnPointer(ret, returnCount, found);
}

VELMOR_NATIVE(_AltHUD, GetLatency)
{
	int local = 0, arbitrator = 0;
	const int severity = Net_GetLatency(&local, &arbitrator);
	const int results[3] = { severity, local, arbitrator };
	for (int i = 0; i < std::min(returnCount, 3); i++)
	{
		ret[i].SetInt(results[i]);
	}
	return returnCount;
}

VELMOR_NATIVE(DObject, S_ChangeMusic)
{
	return NativeReturnInt(ret, returnCount,
		camerascreennatives::ChangeMusic(nativeadapter::Arg<FString>(param, paramCount, 0),
			nativeadapter::Arg<int>(param, paramCount, 1), nativeadapter::Arg<bool>(param, paramCount, 2),
			nativeadapter::Arg<bool>(param, paramCount, 3)));
}
