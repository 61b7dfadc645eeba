#include "hud/status_bar.h"

#include <algorithm>
#include <cstdlib>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "hud/hud_messages.h"
#include "hud/script_virtual.h"
#include "level/events.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "world/actor_info.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/demo_version.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "textures/palette.h"
#include "world/world_state.h"
#include "utility/printf.h"
#include "hud/status_bar_core.h"

IMPLEMENT_CLASS(DBaseStatusBar, false, true)

IMPLEMENT_POINTERS_START(DBaseStatusBar)
IMPLEMENT_POINTER(AltHudObject)
IMPLEMENT_POINTER(MessageLayers[0])
IMPLEMENT_POINTER(MessageLayers[1])
IMPLEMENT_POINTER(MessageLayers[2])
IMPLEMENT_POINTERS_END

DBaseStatusBar* StatusBar = nullptr;

CVAR(Bool, hud_oldscale, true, Archived)
CVAR(Int, hud_scale, 0, Archived)
CUSTOM_CVAR(Int, st_scale, 0, Archived)
{
	if (self < -1)
	{
		self = -1;
		return;
	}
	if (StatusBar != nullptr)
	{
		StatusBar->SetScale();
	}
	viewSizeChanged = true;
}
CVAR(Bool, crosshairon, true, Archived)
CVAR(Int, crosshair, 0, Archived)
CVAR(Bool, crosshairforce, false, Archived)
CVAR(Bool, idmypos, false, 0)
CVAR(Bool, inter_subtitles, false, Archived)

// Read by the script side of the status bars and HUDs.
CVAR(Bool, map_point_coordinates, true, Archived | GlobalSection)
CVAR(Int, paletteflash, 0, Archived)
FLAGCVAR(pf_hexenweaps, paletteflash, 0x1)
FLAGCVAR(pf_poison, paletteflash, 0x2)
FLAGCVAR(pf_ice, paletteflash, 0x4)
FLAGCVAR(pf_hazard, paletteflash, 0x8)
CVAR(Bool, hud_showsecrets, true, Archived)
CVAR(Bool, hud_showmonsters, true, Archived)
CVAR(Bool, hud_showitems, false, Archived)
CVAR(Bool, hud_showstats, false, Archived)
CVAR(Bool, hud_showscore, false, Archived)
CVAR(Bool, hud_showweapons, true, Archived)
CVAR(Bool, am_showepisode, false, Archived)
CVAR(Bool, am_showcluster, false, Archived)
CVAR(Bool, hud_swaphealtharmor, false, Archived)
CVAR(Bool, hud_berserk_health, true, Archived)
CVAR(Bool, hud_showangles, false, Archived)
CVAR(Int, hud_showammo, 2, Archived)
CVAR(Int, hud_showtime, 0, Archived)
CVAR(Int, hud_showtimestat, 0, Archived)
CVAR(Int, hud_timecolor, 5, Archived)
CVAR(Int, hud_showlag, 0, Archived)
CVAR(Int, hud_ammo_order, 0, Archived)
CVAR(Int, hud_ammo_red, 25, Archived)
CVAR(Int, hud_ammo_yellow, 50, Archived)
CVAR(Int, hud_health_red, 25, Archived)
CVAR(Int, hud_health_yellow, 50, Archived)
CVAR(Int, hud_health_green, 100, Archived)
CVAR(Int, hud_armor_red, 25, Archived)
CVAR(Int, hud_armor_yellow, 50, Archived)
CVAR(Int, hud_armor_green, 100, Archived)
CVAR(Int, hudcolor_titl, 10, Archived)
CVAR(Int, hudcolor_time, 6, Archived)
CVAR(Int, hudcolor_ltim, 8, Archived)
CVAR(Int, hudcolor_ttim, 5, Archived)
CVAR(Int, hudcolor_xyco, 3, Archived)
CVAR(Int, hudcolor_statnames, 6, Archived)
CVAR(Int, hudcolor_stats, 3, Archived)

namespace
{

FScriptVirtual InitVirtual("Init");
FScriptVirtual AttachToPlayerVirtual("AttachToPlayer");
FScriptVirtual NewGameVirtual("NewGame");
FScriptVirtual TickVirtual("Tick");
FScriptVirtual DrawVirtual("Draw");
FScriptVirtual ScreenSizeChangedVirtual("ScreenSizeChanged");
FScriptVirtual DrawMyPosVirtual("DrawMyPos");
FScriptVirtual DrawAutomapHUDVirtual("DrawAutomapHUD");
FScriptVirtual DrawPowerupsVirtual("DrawPowerups");
FScriptVirtual MustDrawLogVirtual("MustDrawLog");
FScriptVirtual SetMugShotStateVirtual("SetMugShotState");
FScriptVirtual ShowPopVirtual("ShowPop");
FScriptVirtual ValidateInvFirstVirtual("ValidateInvFirst");
FScriptVirtual GetProtrusionVirtual("GetProtrusion");
FScriptVirtual FlashCrosshairVirtual("FlashCrosshair");
FScriptVirtual DrawChatVirtual("DrawChat");

PClass* StatusBarClass()
{
	return RUNTIME_CLASS(DBaseStatusBar);
}

// Runs the script override of a virtual with the bar and the arguments; false
// when the class has none, and the caller then runs the native form.
template<class... Arguments>
bool CallScriptVirtual(FScriptVirtual& virtualFunction, DBaseStatusBar* bar, VMReturn* result, Arguments... arguments)
{
	VMFunction* function = virtualFunction.Find(bar, StatusBarClass(), true);
	if (function == nullptr)
	{
		return false;
	}
	VMValue values[] = {VMValue(static_cast<DObject*>(bar)), VMValue(arguments)...};
	VMCall(function, values, int(sizeof...(Arguments)) + 1, result, result != nullptr ? 1 : 0);
	return true;
}

// The event handlers that draw around the status bar: the level's, or the
// static ones between levels.
EventManager& RenderEvents()
{
	return Level != nullptr ? Level->localEventManager : staticEventManager;
}

void MarkStatusBar()
{
	GC::Mark(StatusBar);
}

}

// ---------------------------------------------------------------------------
// Creation

void ST_ShowStatusBar(DBaseStatusBar* bar)
{
	static bool rootAdded = false;
	if (!rootAdded)
	{
		GC::AddMarkerFunc(&MarkStatusBar);
		rootAdded = true;
	}
	StatusBar = bar;
	CallScriptVirtual(InitVirtual, bar, nullptr);
	GC::WriteBarrier(bar);
	bar->AttachToPlayer(&players[ST_ConsolePlayer()]);
	bar->NewGame();
}

int ST_ConsolePlayer()
{
	return consoleplayer >= 0 && consoleplayer < MAXPLAYERS ? consoleplayer : 0;
}

void ST_Clear()
{
	if (StatusBar != nullptr)
	{
		StatusBar->Destroy();
		StatusBar = nullptr;
	}
	ST_UnloadCrosshair();
}

void ST_HUDScaleChanged()
{
	if (StatusBar != nullptr)
	{
		StatusBar->SetScale();
	}
	viewSizeChanged = true;
}

// ---------------------------------------------------------------------------
// The object

DBaseStatusBar::DBaseStatusBar()
{
	defaultScale = {double(CleanXfac), double(CleanYfac)};
	SetSize(0, 320, 200, -1, -1);
	CreateAltHUD();
}

DBaseStatusBar::~DBaseStatusBar()
{
	if (StatusBar == this)
	{
		StatusBar = nullptr;
	}
}

void DBaseStatusBar::OnDestroy()
{
	for (DHUDMessageBase*& head : MessageLayers)
	{
		while (DHUDMessageBase* message = head)
		{
			head = message->next;
			message->next = nullptr;
			message->Destroy();
		}
	}
	if (AltHudObject != nullptr)
	{
		AltHudObject->Destroy();
		AltHudObject = nullptr;
	}
	Super::OnDestroy();
}

void DBaseStatusBar::SetScale()
{
	if (!hud_oldscale)
	{
		Super::SetScale();
		return;
	}
	ValidateResolution(HorizontalResolution, VerticalResolution);
	if (drawer2D == nullptr)
	{
		return;
	}
	const int screenWidth = drawer2D->GetWidth();
	const int screenHeight = drawer2D->GetHeight();
	if (screenWidth <= 0 || screenHeight <= 0)
	{
		return;
	}
	if (st_scale < 0 || ForceVirtualScale)
	{
		// Stretched over the screen through the drawer's virtual mapping.
		const float ratio = ActiveRatio(screenWidth, screenHeight);
		if (AspectTallerThanWide(ratio))
		{
			BarOriginX = 0;
			const float height43 = ratio * float(screenHeight) / 1.333f;
			BarTop = int((screenHeight - height43) + height43 * (VerticalResolution - RelTop) / VerticalResolution);
		}
		else
		{
			BarTop = int(int64_t(VerticalResolution - RelTop) * screenHeight / VerticalResolution);
			BarOriginX = int((screenWidth - screenWidth * 1.333 / ratio) * 0.5);
		}
		Displacement = 0;
		BarScale.X = -1;
		BarOriginY = 0;
		return;
	}
	const int uiScale = GetUIScale(drawer2D, st_scale);
	int scale = 320 * uiScale / HorizontalResolution;
	scale = scale >= 1 ? std::min(screenWidth / HorizontalResolution, scale) : 1;
	const double scaleY = hud_aspectscale ? scale * 1.2 : double(scale);
	BarOriginX = (screenWidth - scale * HorizontalResolution) / 2;
	BarTop = int(screenHeight - scaleY * RelTop);
	if (RelTop >= 1)
	{
		Displacement = ((RelTop - VerticalResolution) + BarTop * VerticalResolution / screenHeight) /
			double(RelTop) / scaleY;
	}
	else
	{
		Displacement = 0;
	}
	BarScale = {double(scale), scaleY};
	BarOriginY = int(screenHeight - scaleY * VerticalResolution);
}

TVector2<double> DBaseStatusBar::GetHUDScale()
{
	if (!hud_oldscale)
	{
		return Super::GetHUDScale();
	}
	if (hud_scale < 0 || ForceVirtualScale)
	{
		return defaultScale;
	}
	int width = HorizontalResolution;
	int height = VerticalResolution;
	ValidateResolution(width, height);
	const int uiScale = GetUIScale(drawer2D, hud_scale);
	const int scale = std::max(1, 320 * uiScale / width);
	return {double(scale), hud_aspectscale ? scale * 1.2 : double(scale)};
}

int DBaseStatusBar::GetTranslation() const
{
	const int number = GetPlayer();
	if (number < 0)
	{
		return 0;
	}
	// The second player table holds the colours of the games whose player
	// sprites use another colour range.
	const int table = (gameinfo.gametype & (GAME_Heretic | GAME_Hexen)) != 0 ? 2 : TTABLE_Players;
	return FTranslationID::Make(table, number).index();
}

int DBaseStatusBar::GetPlayer() const
{
	return CPlayer != nullptr ? PlayerSlotNumber(CPlayer) : -1;
}

void DBaseStatusBar::AttachToPlayer(player_t* player)
{
	CallScriptVirtual(AttachToPlayerVirtual, this, nullptr, static_cast<void*>(player));
}

void DBaseStatusBar::NewGame()
{
	CallScriptVirtual(NewGameVirtual, this, nullptr);
	MugShot.Reset();
}

// ---------------------------------------------------------------------------
// Tick

void DBaseStatusBar::Tick()
{
	LastTicCrosshairSize = CrosshairSize;
	for (int layer = 0; layer < NUM_HUDMSGLAYERS; layer++)
	{
		DHUDMessageBase** link = &MessageLayers[layer];
		while (DHUDMessageBase* message = *link)
		{
			if (message->CallTick())
			{
				// The tick may have detached or replaced messages; unlink
				// this one wherever it now is.
				DetachMessage(message);
				message->Destroy();
				link = &MessageLayers[layer];
				continue;
			}
			link = &message->next;
		}
		if (CrosshairSize > 1)
		{
			CrosshairSize -= 0.05555555555555555;
			if (CrosshairSize < 1)
			{
				CrosshairSize = 1;
			}
		}
	}
	if (artiflashTick > 0)
	{
		artiflashTick--;
	}
	if (itemflashFade > 0)
	{
		itemflashFade -= 0.07142857142857142;
		if (itemflashFade < 0)
		{
			itemflashFade = 0;
		}
	}
}

void DBaseStatusBar::CallTick()
{
	if (!CallScriptVirtual(TickVirtual, this, nullptr))
	{
		Tick();
	}
	MugShot.Tick(CPlayer);
}

void DBaseStatusBar::FlashCrosshair()
{
	CrosshairSize = 2.0555555555555554;
}

void DBaseStatusBar::CallFlashCrosshair()
{
	if (!CallScriptVirtual(FlashCrosshairVirtual, this, nullptr))
	{
		FlashCrosshair();
	}
}

// ---------------------------------------------------------------------------
// Drawing

void DBaseStatusBar::Draw(EHudState state, double ticFrac)
{
	if (state == HUD_AltHud)
	{
		return;
	}
	if (state == HUD_StatusBar)
	{
		RefreshBackground();
	}
	if (idmypos)
	{
		CallScriptVirtual(DrawMyPosVirtual, this, nullptr);
	}
	if (viewactive)
	{
		if (CPlayer != nullptr && CPlayer->camera != nullptr && CPlayer->camera->player != nullptr)
		{
			DrawCrosshair(ticFrac);
		}
	}
	else if (automapactive)
	{
		CallScriptVirtual(DrawAutomapHUDVirtual, this, nullptr, ticFrac);
	}
}

void DBaseStatusBar::CallDraw(EHudState state, double ticFrac)
{
	if (!CallScriptVirtual(DrawVirtual, this, nullptr, int(state), ticFrac))
	{
		Draw(state, ticFrac);
	}
	if (drawer2D != nullptr)
	{
		drawer2D->ClearClipRect();
	}
	BeginStatusBar(DefaultBarWidth, DefaultBarHeight, DefaultRelTop, false);
}

void DBaseStatusBar::DrawBottomStuff(EHudState state)
{
	RenderEvents().RenderUnderlay(state);
	const int bottom = state == HUD_StatusBar || drawer2D == nullptr ? BarTop : drawer2D->GetHeight();
	DrawMessages(HUDMSGLayer_UnderHUD, bottom);
}

void DBaseStatusBar::DrawTopStuff(EHudState state)
{
	const int bottom = state == HUD_StatusBar || drawer2D == nullptr ? BarTop : drawer2D->GetHeight();
	if (demoplayback && demover != DEMOGAMEVERSION && SmallFont != nullptr)
	{
		DrawText(drawer2D, SmallFont, CR_TAN, 0, BarTop - 40 * CleanYfac,
			"Demo was recorded with a different version\nof Velmor. Expect it to go out of sync.",
			DrawTag_CleanSizeOnly, true, DrawTag_End);
	}
	if (state != HUD_AltHud)
	{
		const bool savedOffsets = fullscreenOffsets;
		fullscreenOffsets = true;
		CallScriptVirtual(DrawPowerupsVirtual, this, nullptr);
		fullscreenOffsets = savedOffsets;
	}
	if (automapactive && !viewactive)
	{
		DrawMessages(HUDMSGLayer_OverMap, bottom);
	}
	DrawMessages(HUDMSGLayer_OverHUD, bottom);
	RenderEvents().RenderOverlay(state);
	DrawConsistancy();
	DrawWaiting();
	if ((ShowLog && MustDrawLog(state)) ||
		(inter_subtitles && CPlayer != nullptr && CPlayer->SubtitleCounter > 0))
	{
		DrawLog();
	}
}

void DBaseStatusBar::DrawCrosshair(double ticFrac)
{
	if (!crosshairon)
	{
		return;
	}
	const player_t& console = players[ST_ConsolePlayer()];
	// The chase camera shows the player's own body instead.
	if ((console.cheats & 0x20) != 0)
	{
		return;
	}
	ST_LoadCrosshair(false);
	if (gamestate == GS_TITLELEVEL || CPlayer == nullptr || console.camera == nullptr || console.camera->health <= 0)
	{
		return;
	}
	int health = 0;
	if (CPlayer->mo != nullptr)
	{
		const AActor* defaults = GetDefaultByType(CPlayer->mo->GetClass());
		if (defaults != nullptr && defaults->health != 0)
		{
			health = CPlayer->health * 100 / defaults->health;
		}
	}
	const double scale = LastTicCrosshairSize * (1 - ticFrac) + CrosshairSize * ticFrac;
	ST_DrawCrosshair(health, ViewWindowX + ViewWidth / 2, ViewWindowY + ViewHeight / 2, scale, 0);
}

void DBaseStatusBar::ShowPlayerName()
{
	if (CPlayer == nullptr)
	{
		return;
	}
	const EColorRange color = CPlayer == &players[ST_ConsolePlayer()] ? CR_GOLD : CR_GREEN;
	AttachMessage(new DHUDMessageFadeOut(nullptr, CPlayer->userinfo.GetName(), 1.5f, 0.92f, 0, 0, color, 2.f,
					  0.35f),
		PlayerNameMessageId, HUDMSGLayer_OverHUD);
}

// ---------------------------------------------------------------------------
// Script calls with results

void DBaseStatusBar::ScreenSizeChanged()
{
	SetSize(RelTop, HorizontalResolution, VerticalResolution, -1, -1);
	for (DHUDMessageBase* head : MessageLayers)
	{
		for (DHUDMessageBase* message = head; message != nullptr; message = message->next)
		{
			message->CallScreenSizeChanged();
		}
	}
}

void DBaseStatusBar::CallScreenSizeChanged()
{
	if (!CallScriptVirtual(ScreenSizeChangedVirtual, this, nullptr))
	{
		ScreenSizeChanged();
	}
}

bool DBaseStatusBar::MustDrawLog(EHudState state)
{
	int result = 1;
	VMReturn ret(&result);
	CallScriptVirtual(MustDrawLogVirtual, this, &ret, int(state));
	return result != 0;
}

void DBaseStatusBar::SetMugShotState(const char* stateName, bool waitTillDone, bool reset)
{
	const FString name = stateName;
	if (!CallScriptVirtual(SetMugShotStateVirtual, this, nullptr, &name, int(waitTillDone), int(reset)))
	{
		MugShot.SetState(stateName, waitTillDone, reset);
	}
}

void DBaseStatusBar::ShowPop(int popnum)
{
	CallScriptVirtual(ShowPopVirtual, this, nullptr, popnum);
}

int DBaseStatusBar::ValidateInvFirst(int numVisible)
{
	int result = 0;
	VMReturn ret(&result);
	CallScriptVirtual(ValidateInvFirstVirtual, this, &ret, numVisible);
	return result;
}

int DBaseStatusBar::GetProtrusion(double widthFraction)
{
	int result = 0;
	VMReturn ret(&result);
	CallScriptVirtual(GetProtrusionVirtual, this, &ret, widthFraction);
	return result;
}

bool DBaseStatusBar::DrawChat(const FString& typed)
{
	int drawn = 0;
	VMReturn ret(&drawn);
	CallScriptVirtual(DrawChatVirtual, this, &ret, &typed);
	return drawn != 0;
}

// ---------------------------------------------------------------------------
// Message layers

namespace
{
// Messages added in the tic MessageTic; counted in the game's tics, which a
// message's own timing follows.
int MessageTic = -1;
int MessagesInTic = 0;
int MessageLimitReportedAt = -1;
} // namespace

bool DBaseStatusBar::MessageRoomLeft()
{
	if (MessageTic != gametic)
	{
		MessageTic = gametic;
		MessagesInTic = 0;
	}
	if (MessagesInTic < MaxMessagesPerTic)
	{
		return true;
	}
	// Once every ten seconds at most: the refused messages come in floods.
	if (MessageLimitReportedAt < 0 || gametic < MessageLimitReportedAt || gametic - MessageLimitReportedAt >= 350)
	{
		MessageLimitReportedAt = gametic;
		Printf(PRINT_BOLD, "More than %d HUD messages in one tic, the limit: the rest of the tic's are dropped\n",
			MaxMessagesPerTic);
	}
	return false;
}

void DBaseStatusBar::AttachMessage(DHUDMessageBase* message, uint32_t id, int layer)
{
	if (message == nullptr)
	{
		return;
	}
	if (!MessageRoomLeft())
	{
		message->Destroy();
		return;
	}
	MessagesInTic++;
	if (id != 0 && id != 0xFFFFFFFFu)
	{
		if (DHUDMessageBase* old = DetachMessage(id))
		{
			old->Destroy();
		}
	}
	if (unsigned(layer) >= unsigned(NUM_HUDMSGLAYERS))
	{
		layer = HUDMSGLayer_Default;
	}
	DHUDMessageBase** link = &MessageLayers[layer];
	while (*link != nullptr && (*link)->sbarid > id)
	{
		link = &(*link)->next;
	}
	message->next = *link;
	*link = message;
	message->sbarid = id;
	GC::WriteBarrier(this, message);
	GC::WriteBarrier(message, message->next);
}

DHUDMessageBase* DBaseStatusBar::DetachMessage(DHUDMessageBase* message)
{
	if (message == nullptr)
	{
		return nullptr;
	}
	for (DHUDMessageBase*& head : MessageLayers)
	{
		for (DHUDMessageBase** link = &head; *link != nullptr; link = &(*link)->next)
		{
			if (*link == message)
			{
				*link = message->next;
				GC::WriteBarrier(*link);
				message->next = nullptr;
				return message;
			}
		}
	}
	return nullptr;
}

DHUDMessageBase* DBaseStatusBar::DetachMessage(uint32_t id)
{
	for (DHUDMessageBase*& head : MessageLayers)
	{
		for (DHUDMessageBase** link = &head; *link != nullptr; link = &(*link)->next)
		{
			DHUDMessageBase* message = *link;
			if (message->sbarid == id)
			{
				*link = message->next;
				GC::WriteBarrier(*link);
				message->next = nullptr;
				return message;
			}
		}
	}
	return nullptr;
}

void DBaseStatusBar::DetachAllMessages()
{
	for (DHUDMessageBase*& head : MessageLayers)
	{
		while (DHUDMessageBase* message = head)
		{
			head = message->next;
			message->next = nullptr;
			message->Destroy();
		}
	}
}

void DBaseStatusBar::DrawMessages(int layer, int bottom)
{
	if (unsigned(layer) >= unsigned(NUM_HUDMSGLAYERS))
	{
		return;
	}
	int visibility = 0;
	if (viewactive)
	{
		visibility |= 1;
	}
	if (automapactive)
	{
		visibility |= viewactive ? 4 : 2;
	}
	for (DHUDMessageBase* message = MessageLayers[layer]; message != nullptr;)
	{
		// A script Draw may detach its own message.
		DHUDMessageBase* next = message->next;
		message->CallDraw(bottom, visibility);
		message = next;
	}
}

void DBaseStatusBar::SerializeMessages(FSerializer& arc)
{
	if (arc.isWriting())
	{
		if (MessageLayers[0] == nullptr && MessageLayers[1] == nullptr && MessageLayers[2] == nullptr &&
			arc.canSkip())
		{
			return;
		}
		if (arc.BeginArray("hudmessages"))
		{
			for (DHUDMessageBase* head : MessageLayers)
			{
				DObject* object = head;
				::Serialize(arc, nullptr, object, nullptr);
			}
			arc.EndArray();
		}
		return;
	}
	DetachAllMessages();
	if (!arc.BeginArray("hudmessages"))
	{
		return;
	}
	const unsigned count = std::min(arc.ArraySize(), unsigned(NUM_HUDMSGLAYERS));
	for (unsigned i = 0; i < count; i++)
	{
		DObject* object = nullptr;
		::Serialize(arc, nullptr, object, nullptr);
		MessageLayers[i] = dynamic_cast<DHUDMessageBase*>(object);
		GC::WriteBarrier(this, MessageLayers[i]);
	}
	arc.EndArray();
}

// ---------------------------------------------------------------------------

CCMD(showpop)
{
	if (argv.argc() != 2)
	{
		Printf("Usage: showpop <popnumber>\n");
		return;
	}
	if (StatusBar != nullptr)
	{
		StatusBar->ShowPop(std::max(0, atoi(argv[1])));
	}
}
