// The engine archive's Doom items touched by an actor in a small level: what
// each gives, what a full holder leaves lying, and how ammunition boxes,
// backpacks, weapons and armour add to what is held.

#include <gtest/gtest.h>

#include <string>

#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/world_state.h"

namespace
{

const char* const PickupScript = R"(version "4.14"
class PickupTaker : Actor
{
	Default
	{
		Health 100;
		Radius 16;
		Height 56;
		+SHOOTABLE
	}
}

class PickupUser play
{
	static Actor Taker()
	{
		return Actor.Spawn("PickupTaker", (64, 64, 0));
	}

	static Inventory Item(class<Inventory> type)
	{
		return Inventory(Actor.Spawn(type, (64, 64, 0)));
	}

	static String Healing()
	{
		let taker = Taker();
		taker.health = 50;
		let stim = Item("Stimpack");
		stim.Touch(taker);
		String text = String.Format("%d %d ", taker.health, stim.bDestroyed);
		taker.health = 95;
		Item("Stimpack").Touch(taker);
		text.AppendFormat("%d ", taker.health);
		let full = Item("Stimpack");
		full.Touch(taker);
		text.AppendFormat("%d %d ", taker.health, full.bDestroyed);
		let bonus = Item("HealthBonus");
		bonus.Touch(taker);
		text.AppendFormat("%d %d ", taker.health, bonus.bDestroyed);
		let medikit = Health(Item("Medikit"));
		medikit.PrevHealth = 10;
		text.AppendFormat("%s ", medikit.PickupMessage());
		medikit.PrevHealth = 30;
		text.AppendFormat("%s", medikit.PickupMessage());
		return text;
	}

	static String Ammunition()
	{
		let taker = Taker();
		Item("ClipBox").Touch(taker);
		let clip = taker.FindInventory("Clip");
		if (clip == null)
		{
			return "no clip from the box";
		}
		String text = String.Format("%d %d ", clip.Amount, taker.FindInventory("ClipBox") == null);
		Item("Clip").Touch(taker);
		text.AppendFormat("%d ", clip.Amount);
		Item("Backpack").Touch(taker);
		let shells = taker.FindInventory("Shell");
		if (shells == null)
		{
			return text .. "no shells from the backpack";
		}
		text.AppendFormat("%d %d %d ", clip.Amount, clip.MaxAmount, shells.Amount);
		Item("Shotgun").Touch(taker);
		text.AppendFormat("%d %d ", shells.Amount, taker.FindInventory("Shotgun") != null);
		let second = Item("Shotgun");
		second.Touch(taker);
		text.AppendFormat("%d %d ", shells.Amount, second.bDestroyed);
		clip.Amount = clip.MaxAmount;
		let left = Item("Clip");
		left.Touch(taker);
		text.AppendFormat("%d", left.bDestroyed);
		return text;
	}

	static String Armour()
	{
		let taker = Taker();
		Item("ArmorBonus").Touch(taker);
		let worn = BasicArmor(taker.FindInventory("BasicArmor"));
		if (worn == null)
		{
			return "no armour from the bonus";
		}
		String text = String.Format("%d ", worn.Amount);
		Item("GreenArmor").Touch(taker);
		text.AppendFormat("%d %.3f ", worn.Amount, worn.SavePercent);
		let second = Item("GreenArmor");
		second.Touch(taker);
		text.AppendFormat("%d ", second.bDestroyed);
		Item("BlueArmor").Touch(taker);
		text.AppendFormat("%d %.1f ", worn.Amount, worn.SavePercent);
		Item("BlueCard").Touch(taker);
		text.AppendFormat("%d", taker.FindInventory("BlueCard") != null);
		return text;
	}

	// A holder of the heavy armour, for the engine's damage code.
	static Actor Armoured()
	{
		let taker = Taker();
		Item("BlueArmor").Touch(taker);
		return taker;
	}

	// The same question asked by a script, through the virtual's out
	// argument.
	static String AbsorbedByScript()
	{
		let armor = Armoured().FindInventory("BasicArmor");
		if (armor == null)
		{
			return "no armour";
		}
		int newdamage = 100;
		armor.AbsorbDamage(100, 'None', newdamage);
		return String.Format("%d", newdamage);
	}
}
)";

class PickupsTest : public testsupport::EngineScriptSetTest
{
protected:
	static PFunction* Function(const char* name)
	{
		return dynamic_cast<PFunction*>(PClass::FindClass("PickupUser")->FindSymbol(FName(name), true));
	}

	static std::string Call(const char* name)
	{
		PFunction* function = Function(name);
		EXPECT_NE(function, nullptr) << name;
		if (function == nullptr)
		{
			return "";
		}
		FString result;
		VMReturn ret(&result);
		VMCall(function->Variants[0].Implementation, nullptr, 0, &ret, 1);
		return result.GetChars();
	}
};

} // namespace

TEST_F(PickupsTest, DoomItemsGiveWhatTheyHold)
{
	CompileEngineSet({{"fennic.txt", PickupScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	PrintCapture capture;
	try
	{
		// Ten health up to the full hundred; a full taker leaves the pack
		// lying; the bonus is taken even so (only a player's maximum
		// rises past the spawn health); the medikit's low-health text.
		EXPECT_EQ(Call("Healing"), "60 1 100 100 0 100 1 $GOTMEDINEED $GOTMEDIKIT");
		// A box held as clips; the backpack doubles the maximum and gives a
		// little of each; a second shotgun gives only its shells; a full
		// holder leaves ammunition lying.
		EXPECT_EQ(Call("Ammunition"), "50 1 60 70 400 4 12 1 20 1 0");
		// A bonus point of armour, replaced by the vest; the same vest is not
		// taken again; keys are kept.
		EXPECT_EQ(Call("Armour"), "1 100 0.333 0 200 0.5 1");
		// The heavy armour takes half of a hit, as the engine's damage code
		// asks the items.
		AActor* armoured = nullptr;
		VMReturn ret(reinterpret_cast<void**>(&armoured));
		VMCall(Function("Armoured")->Variants[0].Implementation, nullptr, 0, &ret, 1);
		ASSERT_NE(armoured, nullptr);
		EXPECT_EQ(armoured->AbsorbDamage(100, NAME_None, nullptr, nullptr, 0), 50);
		EXPECT_EQ(*static_cast<int*>(armoured->Inv->ScriptVar(FName("Amount"), nullptr)), 150);
		EXPECT_EQ(Call("AbsorbedByScript"), "50");
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}
