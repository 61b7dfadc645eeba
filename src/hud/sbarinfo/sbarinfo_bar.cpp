#include "hud/sbarinfo/sbarinfo_bar.h"

#include <algorithm>
#include <climits>

#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "hud/sbarinfo/custom_status_bar.h"
#include "hud/sbarinfo/command_model.h"
#include "hud/sbarinfo/commands.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/player.h"
#include "textures/palette.h"
#include "world/world_state.h"
#include "utility/utf8.h"

using namespace sbarinfo;

namespace
{
const char* const InventoryBarLumps[] = {
	"ARTIBOX", "SELECTBO", "INVCURS", "INVGEML1", "INVGEMR1", "USEARTIA", "USEARTIB", "USEARTIC", "USEARTID"};

// An edge that no clip value moves.
constexpr double NoClipEdge = 2147483647.;
}

DSBarInfo::DSBarInfo(DBaseStatusBar* wrapper, SBarInfo* script) : wrapper(wrapper), script(script)
{
	TArray<const char*> names;
	for (const FString& name : script->images)
	{
		names.Push(name.GetChars());
	}
	images.Add(names.Data(), int(names.Size()), TexUse_Any);
	invBarOffset = int(script->images.Size());
	images.Add(const_cast<const char**>(InventoryBarLumps), NUM_INVENTORYBAR_IMAGES, TexUse_Any);
}

FGameTexture* DSBarInfo::Image(int index) const
{
	return images[index];
}

int DSBarInfo::PlayerTranslation() const
{
	if (CPlayer == nullptr)
	{
		return 0;
	}
	const int table = (gameinfo.gametype & (GAME_Heretic | GAME_Hexen)) != 0 ? 2 : TTABLE_Players;
	return FTranslationID::Make(table, PlayerSlotNumber(CPlayer)).index();
}

void DSBarInfo::UpdateState()
{
	ammo1 = ammo2 = nullptr;
	ammocount1 = ammocount2 = 0;
	AActor* pawn = PlayerActor(CPlayer);
	if (CPlayer != nullptr && CPlayer->ReadyWeapon != nullptr)
	{
		ammo1 = ActorField(CPlayer->ReadyWeapon, "Ammo1");
		ammo2 = ActorField(CPlayer->ReadyWeapon, "Ammo2");
		if (ammo1 == nullptr)
		{
			ammo1 = ammo2;
			ammo2 = nullptr;
		}
		ammocount1 = Amount(ammo1);
		ammocount2 = Amount(ammo2);
	}
	armor = FindItem(pawn, PClass::FindClass("BasicArmor"), true);
}

void DSBarInfo::Draw(EHudState state)
{
	int hud = SBarInfo::STBAR_NONE;
	if (state == HUD_StatusBar)
	{
		hud = script->automapBar && automapactive ? SBarInfo::STBAR_AUTOMAP : SBarInfo::STBAR_NORMAL;
	}
	else if (state == HUD_Fullscreen)
	{
		hud = SBarInfo::STBAR_FULLSCREEN;
	}
	SBarInfoMainBlock* block = script->huds[hud];
	wrapper->ForceVirtualScale = block->forceScaled;
	UpdateState();
	if (state != HUD_AltHud)
	{
		if (hud != lastHud)
		{
			block->Tick(nullptr, this, true);
		}
		wrapper->ForceVirtualScale = block->forceScaled;
		if (currentPopup == 0 || block->fullScreenOffsets)
		{
			block->xOffset = block->yOffset = 0;
		}
		else
		{
			const Popup& popup = script->popups[currentPopup - 1];
			block->xOffset = popup.getXDisplacement();
			block->yOffset = popup.getYDisplacement();
		}
		block->currentAlpha = block->alpha;
		block->Draw(block, this);
		lastHud = hud;

		if (CPlayer != nullptr && CPlayer->inventorytics >= 1 && (state == HUD_StatusBar || state == HUD_Fullscreen) &&
			!NoInventoryBar())
		{
			SBarInfoMainBlock* inventory =
				script->huds[state == HUD_StatusBar ? SBarInfo::STBAR_INVENTORY : SBarInfo::STBAR_INVENTORYFULLSCREEN];
			if (inventory != lastInventoryBar)
			{
				lastInventoryBar = inventory;
				inventory->Tick(nullptr, this, true);
			}
			if (inventory->HasCommands())
			{
				const bool savedScale = wrapper->ForceVirtualScale;
				wrapper->ForceVirtualScale = inventory->forceScaled;
				inventory->xOffset = inventory->yOffset = 0;
				inventory->currentAlpha = inventory->alpha;
				inventory->Draw(inventory, this);
				wrapper->ForceVirtualScale = savedScale;
			}
			else
			{
				CPlayer->inventorytics = 0;
			}
		}
		wrapper->ForceVirtualScale = false;
	}
	if (currentPopup == 0)
	{
		lastPopup = nullptr;
	}
	else
	{
		SBarInfoMainBlock* popupBlock = script->huds[SBarInfo::STBAR_POPUPLOG + currentPopup - 1];
		if (popupBlock != lastPopup)
		{
			lastPopup = popupBlock;
			popupBlock->Tick(nullptr, this, true);
		}
		const Popup& popup = script->popups[currentPopup - 1];
		popupBlock->DrawAux(this, popup.getXOffset(), popup.getYOffset(), popup.getAlpha());
	}
	ammo1 = ammo2 = armor = nullptr;
}

void DSBarInfo::NewGame()
{
	script->ResetHuds();
	lastHud = -1;
}

bool DSBarInfo::MustDrawLog(EHudState) const
{
	return !script->huds[SBarInfo::STBAR_POPUPLOG]->HasCommands();
}

void DSBarInfo::Tick()
{
	UpdateState();
	if (currentPopup != 0)
	{
		Popup& popup = script->popups[currentPopup - 1];
		popup.tick();
		if (!popup.opened && popup.isDoneMoving())
		{
			currentPopup = pendingPopup;
			if (currentPopup != 0)
			{
				script->popups[currentPopup - 1].open();
			}
		}
		if (lastPopup != nullptr)
		{
			lastPopup->Tick(nullptr, this, false);
		}
	}
	if (lastHud != -1)
	{
		script->huds[lastHud]->Tick(nullptr, this, false);
	}
	if (lastInventoryBar != nullptr && CPlayer != nullptr && CPlayer->inventorytics >= 1)
	{
		lastInventoryBar->Tick(nullptr, this, false);
	}
	ammo1 = ammo2 = armor = nullptr;
}

void DSBarInfo::ShowPop(int popnum)
{
	// Only three popups exist; any other number would index past them.
	if (popnum < 0 || popnum > SBarInfo::NUMPOPUPS)
	{
		return;
	}
	if (popnum == currentPopup)
	{
		popnum = 0;
	}
	pendingPopup = popnum;
	if (currentPopup == 0)
	{
		pendingPopup = 0;
		currentPopup = popnum;
		if (popnum != 0)
		{
			script->popups[popnum - 1].open();
		}
		return;
	}
	script->popups[currentPopup - 1].close();
}

int DSBarInfo::GetProtrusion(double scaleRatio) const
{
	return script->GetProtrusion(scaleRatio);
}

void DSBarInfo::DrawGraphic(FGameTexture* texture, SBarInfoCoordinate xCoordinate, SBarInfoCoordinate yCoordinate,
	int xOffset, int yOffset, bool fullScreenOffsets, bool translate, double alpha, bool dim, int offsetFlags,
	bool alphaMask, int width, int height, double clipLeft, double clipTop, double clipRight, double clipBottom,
	bool clearDontDraw) const
{
	if (texture == nullptr || drawer2D == nullptr)
	{
		return;
	}
	const double leftOffset = texture->GetTexelLeftOffset() / double(texture->GetScaleX());
	const double topOffset = texture->GetTexelTopOffset() / double(texture->GetScaleY());
	const double displayWidth = texture->GetDisplayWidth();
	const double displayHeight = texture->GetDisplayHeight();
	double x = xCoordinate.Value();
	double y = yCoordinate.Value();
	if ((offsetFlags & CommandDrawImage::CENTER) == CommandDrawImage::CENTER)
	{
		x += width < 0 ? leftOffset - displayWidth / 2 : -(0.5 - leftOffset / displayWidth) * width;
		y += height < 0 ? topOffset - displayHeight / 2 : -(0.5 - topOffset / displayHeight) * height;
	}
	x += xOffset;
	y += yOffset;

	double w = width >= 0 ? width : displayWidth;
	double h = height >= 0 ? height : displayHeight;
	double left = 0, top = 0, right = NoClipEdge, bottom = NoClipEdge;
	const int screenWidth = drawer2D->GetWidth();
	const int screenHeight = drawer2D->GetHeight();
	if (!fullScreenOffsets)
	{
		if (clipLeft != 0)
		{
			left = x + clipLeft - leftOffset;
		}
		if (clipTop != 0)
		{
			top = y + clipTop - topOffset;
		}
		if (clipRight != 0)
		{
			right = x + w - clipRight - leftOffset;
		}
		if (clipBottom != 0)
		{
			bottom = y + h - clipBottom - topOffset;
		}
		double unusedW = 0, unusedH = 0;
		if (clipLeft != 0 || clipTop != 0)
		{
			wrapper->StatusbarToRealCoords(left, top, unusedW, unusedH);
			if (clipLeft == 0)
			{
				left = 0;
			}
			if (clipTop == 0)
			{
				top = 0;
			}
		}
		if (clipRight != 0 || clipBottom != 0 || clearDontDraw)
		{
			wrapper->StatusbarToRealCoords(right, bottom, unusedW, unusedH);
		}
		wrapper->StatusbarToRealCoords(x, y, w, h);
	}
	else
	{
		const TVector2<double> scale = wrapper->GetHUDScale();
		if (xCoordinate.RelCenter())
		{
			x += screenWidth / (2 * scale.X);
		}
		if (yCoordinate.RelCenter())
		{
			y += screenHeight / (2 * scale.Y);
		}
		x *= scale.X;
		y *= scale.Y;
		w = scale.X * (width >= 0 ? width : displayWidth);
		h = scale.Y * (height >= 0 ? height : displayHeight);
		if (!xCoordinate.RelCenter() && xCoordinate.Value() < 0)
		{
			x += screenWidth;
		}
		if (!yCoordinate.RelCenter() && yCoordinate.Value() < 0)
		{
			y += screenHeight;
		}
		if (clipLeft != 0)
		{
			left = x + scale.X * (clipLeft - leftOffset);
		}
		if (clipTop != 0)
		{
			top = y + scale.Y * (clipTop - topOffset);
		}
		if (clipRight != 0)
		{
			right = x + w - scale.X * (clipRight + leftOffset);
		}
		if (clipBottom != 0)
		{
			bottom = y + h - scale.Y * (clipBottom + topOffset);
		}
	}
	auto edge = [](double value) { return int(std::clamp(value, double(INT_MIN), double(INT_MAX))); };
	if (clearDontDraw)
	{
		const double clearLeft = std::max(x, left);
		const double clearTop = std::max(y, top);
		ClearRect(drawer2D, edge(clearLeft), edge(clearTop), edge(std::min(clearLeft + w, right)),
			edge(std::min(clearTop + h, bottom)), GPalette.BlackColorIndex, 0);
		return;
	}
	const int translation = translate ? PlayerTranslation() : 0;
	const bool originCenterBottom = (offsetFlags & CommandDrawImage::CENTER_BOTTOM) == CommandDrawImage::CENTER_BOTTOM;
	if (alphaMask)
	{
		DrawTexture(drawer2D, texture, x, y, DrawTag_TargetWidthF, w, DrawTag_TargetHeightF, h, DrawTag_ScissorLeft,
			edge(left), DrawTag_ScissorTop, edge(top), DrawTag_ScissorRight, edge(std::min(right, NoClipEdge)),
			DrawTag_ScissorBottom, edge(std::min(bottom, NoClipEdge)), DrawTag_TranslationRef, translation,
			DrawTag_OverlayColor, dim ? PalEntry(170, 0, 0, 0) : PalEntry(0), DrawTag_OriginCenterBottom,
			originCenterBottom, DrawTag_Opacity, alpha, DrawTag_AlphaMask, true, DrawTag_SolidColor, PalEntry(0),
			DrawTag_End);
		return;
	}
	DrawTexture(drawer2D, texture, x, y, DrawTag_TargetWidthF, w, DrawTag_TargetHeightF, h, DrawTag_ScissorLeft,
		edge(left), DrawTag_ScissorTop, edge(top), DrawTag_ScissorRight, edge(std::min(right, NoClipEdge)),
		DrawTag_ScissorBottom, edge(std::min(bottom, NoClipEdge)), DrawTag_TranslationRef, translation,
		DrawTag_OverlayColor, dim ? PalEntry(170, 0, 0, 0) : PalEntry(0), DrawTag_OriginCenterBottom,
		originCenterBottom, DrawTag_Opacity, alpha, DrawTag_End);
}

void DSBarInfo::DrawString(FFont* font, const char* text, SBarInfoCoordinate xCoordinate,
	SBarInfoCoordinate yCoordinate, int xOffset, int yOffset, double alpha, bool fullScreenOffsets, int translation,
	int spacing, bool shadow, int shadowX, int shadowY) const
{
	if (font == nullptr || text == nullptr || drawer2D == nullptr)
	{
		return;
	}
	double x = xCoordinate.Value() + spacing;
	double y = yCoordinate.Value();
	const int boldColor = translation != 0 ? translation - 1 : numTextColors - 1;
	TVector2<double> scale{1, 1};
	const int screenWidth = drawer2D->GetWidth();
	const int screenHeight = drawer2D->GetHeight();
	if (fullScreenOffsets)
	{
		scale = wrapper->GetHUDScale();
		if (xCoordinate.RelCenter())
		{
			x += screenWidth / (2 * scale.X);
		}
		if (yCoordinate.RelCenter())
		{
			y += screenHeight / (2 * scale.Y);
		}
	}
	const char monospace = script->monospaceCharacter;
	int color = translation;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
	while (int code = GetCharFromString(cursor))
	{
		if (code == 0x1C)
		{
			const int parsed = V_ParseFontColor(cursor, translation, boldColor);
			if (parsed != -1)
			{
				color = parsed;
			}
			continue;
		}
		if (code == ' ')
		{
			x += monospace != 0 ? font->GetCharWidth(uint8_t(monospace)) : font->GetSpaceWidth();
			continue;
		}
		const int cellWidth = font->GetCharWidth(monospace != 0 ? uint8_t(monospace) : code);
		FGameTexture* glyph = font->GetChar(code, color, nullptr);
		if (glyph == nullptr)
		{
			continue;
		}
		const double leftOffset = glyph->GetTexelLeftOffset() / double(glyph->GetScaleX());
		if (monospace == 0)
		{
			x += leftOffset + 1;
		}
		double rx = x + xOffset;
		double ry = y + yOffset;
		double rw = glyph->GetDisplayWidth();
		double rh = glyph->GetDisplayHeight();
		if (monospace != 0)
		{
			if (script->monospaceAlignment == SBarInfo::ALIGN_RIGHT)
			{
				rx += cellWidth - rw;
			}
			else if (script->monospaceAlignment == SBarInfo::ALIGN_CENTER)
			{
				rx += cellWidth / 2 - rw / 2;
			}
		}
		if (fullScreenOffsets)
		{
			const bool fromRight = rx < 0;
			const bool fromBottom = ry < 0;
			rx *= scale.X;
			ry *= scale.Y;
			rw *= scale.X;
			rh *= scale.Y;
			if (fromRight)
			{
				rx += screenWidth;
			}
			if (fromBottom)
			{
				ry += screenHeight;
			}
		}
		else
		{
			wrapper->StatusbarToRealCoords(rx, ry, rw, rh);
		}
		if (shadow)
		{
			DrawChar(drawer2D, font, CR_UNTRANSLATED, rx + scale.X * shadowX, ry + scale.Y * shadowY, code,
				DrawTag_TargetWidthF, rw, DrawTag_TargetHeightF, rh, DrawTag_Opacity, alpha * 0.40625,
				DrawTag_SolidColor, PalEntry(0), DrawTag_End);
		}
		DrawChar(drawer2D, font, color, rx, ry, code, DrawTag_TargetWidthF, rw, DrawTag_TargetHeightF, rh,
			DrawTag_Opacity, alpha, DrawTag_End);
		if (monospace != 0)
		{
			x += cellWidth + spacing;
		}
		else
		{
			x += cellWidth + spacing - (leftOffset + 1);
		}
	}
}

// ---------------------------------------------------------------------------

int CustomStatusBarScript()
{
	if (SBarInfoScript[SCRIPT_CUSTOM] == nullptr)
	{
		return -1;
	}
	return SBarInfoScript[SCRIPT_CUSTOM]->baseGame == 0 ? SCRIPT_CUSTOM : SCRIPT_DEFAULT;
}

DBaseStatusBar* CreateCustomStatusBar(int scriptNumber)
{
	if (scriptNumber < 0 || scriptNumber >= NUM_SCRIPTS || SBarInfoScript[scriptNumber] == nullptr)
	{
		return nullptr;
	}
	SBarInfo* script = SBarInfoScript[scriptNumber];
	PClass* wrapperClass = PClass::FindClass("SBarInfoWrapper");
	if (wrapperClass == nullptr || !wrapperClass->IsDescendantOf(RUNTIME_CLASS(DBaseStatusBar)))
	{
		return nullptr;
	}
	auto* bar = static_cast<DBaseStatusBar*>(wrapperClass->CreateNew());
	auto** core = static_cast<DSBarInfo**>(bar->ScriptVar(FName("core"), nullptr));
	if (core == nullptr)
	{
		bar->Destroy();
		return nullptr;
	}
	*core = new DSBarInfo(bar, script);
	bar->SetSize(script->height, script->resolutionWidth, script->resolutionHeight, -1, -1);
	bar->CompleteBorder = script->completeBorder;
	return bar;
}

// ---------------------------------------------------------------------------
// Natives of the script's "SBarInfo" (the type of SBarInfoWrapper.core).

namespace
{
DSBarInfo* Core(VMValue* param, int paramCount)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("\"self\"");
	}
	return static_cast<DSBarInfo*>(param[0].a);
}
}

VELMOR_NATIVE(DSBarInfo, Destroy)
{
	DSBarInfo* self = Core(param, paramCount);
	self->images.Uninit();
	delete self;
	return 0;
}

VELMOR_NATIVE(DSBarInfo, AttachToPlayer)
{
	Core(param, paramCount)->AttachToPlayer(static_cast<player_t*>(param[1].a));
	return 0;
}

VELMOR_NATIVE(DSBarInfo, Draw)
{
	Core(param, paramCount)->Draw(EHudState(param[1].i));
	return 0;
}

VELMOR_NATIVE(DSBarInfo, NewGame)
{
	Core(param, paramCount)->NewGame();
	return 0;
}

VELMOR_NATIVE(DSBarInfo, MustDrawLog)
{
	return NativeReturnInt(ret, returnCount, Core(param, paramCount)->MustDrawLog(EHudState(param[1].i)));
}

VELMOR_NATIVE(DSBarInfo, Tick)
{
	Core(param, paramCount)->Tick();
	return 0;
}

VELMOR_NATIVE(DSBarInfo, ShowPop)
{
	Core(param, paramCount)->ShowPop(param[1].i);
	return 0;
}

VELMOR_NATIVE(DSBarInfo, GetProtrusion)
{
	return NativeReturnInt(ret, returnCount, Core(param, paramCount)->GetProtrusion(param[1].f));
}
