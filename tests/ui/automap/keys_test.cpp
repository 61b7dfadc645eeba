// Keys on the automap: a key among the things is drawn as the key shape in
// its lock's colour, a DeHackEd pickup counts as the key it replaces, and
// with the easy-key markers the things leave keys out.

#include <vector>

#include "scripting/frontend/actor_world.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "level/gamedefs/key_locks.h"
#include "support/level_builder.h"
#include "ui/automap/automap.h"
#include "world/actor_flag_bits.h"

namespace
{

class AutomapKeys : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		inventory = Derive("Inventory");
		key = Derive("Key", inventory);
		red = Derive("RedCard", key);
		PClassActor* pickup = Derive("DehackedPickup", inventory);
		patched = Derive("PatchedRedCard", pickup);
		AddActorInfo(patched);
		ActorInfo(patched)->Replacee = red;
		lamp = Derive("Lamp");
		LockTable[1].KeyGroups.Resize(1);
		LockTable[1].KeyGroups[0].AnyKeys.Push(red);
		LockTable[1].MapColor = 0xcc0000;

		level.Box(0, 0, 640, 400, level.AddSector(0, 128));
		level.Finish();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		automap = new DAutomap;
		automap->Level = &level.level;
		automap->scale_mtof = automap->scale_ftom = 1;
		automap->win_w = automap->win_x2 = 640;
		automap->win_h = automap->win_y2 = 400;
		automap->frame_w = 640;
		automap->frame_h = 400;
		savedArrows[0] = CheatKey;
		savedArrows[1] = EasyKey;
		CheatKey.Clear();
		CheatKey.Push({ { 0, 0 }, { 10, 0 } });
		CheatKey.Push({ { 10, 0 }, { 10, 10 } });
		am_colorset = 0;
		AM_SetColors(false);
	}

	void TearDown() override
	{
		CheatKey = savedArrows[0];
		EasyKey = savedArrows[1];
		for (const char* name : { "am_showkeys", "am_showkeys_always", "am_cheat", "am_colorset" })
			FindCVar(name, nullptr)->ResetToDefault();
		level.level.sectors[0].thinglist = nullptr;
		drawer2D = savedDrawer;
		automap->Release();
		delete automap;
		LockTable.Clear();
		ActorWorld::TearDown();
	}

	// The thing, lying in the level, and the colours of the lines drawn for it.
	std::vector<uint32_t> DrawThing(PClassActor* cls, uint32_t flags)
	{
		AActor* thing = Spawn(cls);
		thing->pos = thing->Prev = { 320, 200, 0 };
		thing->flags = flags;
		thing->Sector = &level.level.sectors[0];
		thing->snext = nullptr;
		level.level.sectors[0].thinglist = thing;
		drawer.Clear();
		automap->drawThings();
		std::vector<uint32_t> colors;
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.drawType != RenderCommand::DrawLines) continue;
			for (int i = 0; i < command.vertexCount; i += 2)
				colors.push_back(uint32_t(drawer.vertices[unsigned(command.firstVertex + i)].color));
		}
		return colors;
	}

	AActor* Spawn(PClassActor* cls) { return static_cast<AActor*>(cls->CreateNew()); }

	PClassActor *inventory = nullptr, *key = nullptr, *red = nullptr, *patched = nullptr, *lamp = nullptr;
	testsupport::LevelBuilder level;
	F2DDrawer drawer { 640, 400 };
	DAutomap* automap = nullptr;

private:
	F2DDrawer* savedDrawer = nullptr;
	TArray<mline_t> savedArrows[2];
};

} // namespace

TEST_F(AutomapKeys, KeysAmongTheThings)
{
	am_cheat = 2;
	const uint32_t keyColor = 0xffcc0000u;
	struct Case
	{
		const char* what;
		PClassActor* cls;
		bool showKeys, always;
		std::vector<uint32_t> expected;
	};
	const uint32_t item = ActiveColors[AMC_ThingColor_Item];
	const uint32_t plain = ActiveColors[AMC_ThingColor];
	const Case cases[] = {
		{ "key shape in the lock's colour", red, true, false, { keyColor, keyColor } },
		{ "a DeHackEd pickup as the key it replaces", patched, true, false, { keyColor, keyColor } },
		{ "key as an item without key shapes", red, false, false, { item, item, item } },
		{ "left to the easy-key markers", red, true, true, {} },
		{ "not a key", lamp, true, false, { plain, plain, plain } },
	};
	for (const Case& c : cases)
	{
		am_showkeys = c.showKeys;
		am_showkeys_always = c.always;
		EXPECT_EQ(DrawThing(c.cls, c.cls == lamp ? 0u : uint32_t(MF_SPECIAL)), c.expected) << c.what;
	}
}
