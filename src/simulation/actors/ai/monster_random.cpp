#include "simulation/actors/ai/monster_random.h"

void (*MonsterDrawObserver)(const char* name, int value) = nullptr;

int FMonsterRandom::operator()()
{
	const int value = Generator();
	if (MonsterDrawObserver != nullptr)
	{
		MonsterDrawObserver(Name, value);
	}
	return value;
}

// Defined in this order in one unit, so they are also made in this order;
// the generator lists of savegames expect it.
FMonsterRandom pr_checkmissilerange("CheckMissileRange");
FMonsterRandom pr_opendoor("OpenDoor");
FMonsterRandom pr_trywalk("TryWalk");
FMonsterRandom pr_newchasedir("NewChaseDir");
FMonsterRandom pr_lookformonsters("LookForMonsters");
FMonsterRandom pr_lookforplayers("LookForPlayers");
FMonsterRandom pr_scaredycat("Anubis");
FMonsterRandom pr_chase("Chase");
FMonsterRandom pr_facetarget("FaceTarget");
FMonsterRandom pr_railface("RailFace");
FMonsterRandom pr_look2("LookyLooky");
FMonsterRandom pr_look3("IGotHooky");
FMonsterRandom pr_slook("SlooK");
FMonsterRandom pr_dropoff("Dropoff");
FMonsterRandom pr_defect("Defect");
FMonsterRandom pr_avoidcrush("AvoidCrush");
FMonsterRandom pr_stayonlift("StayOnLift");
FMonsterRandom pr_skiptarget("SkipTarget");
FMonsterRandom pr_enemystrafe("EnemyStrafe");

FMonsterRandom* const MonsterGenerators[19] = {
	&pr_checkmissilerange, &pr_opendoor, &pr_trywalk, &pr_newchasedir, &pr_lookformonsters,
	&pr_lookforplayers, &pr_scaredycat, &pr_chase, &pr_facetarget, &pr_railface, &pr_look2,
	&pr_look3, &pr_slook, &pr_dropoff, &pr_defect, &pr_avoidcrush, &pr_stayonlift,
	&pr_skiptarget, &pr_enemystrafe,
};
