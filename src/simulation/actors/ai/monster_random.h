#pragma once
// The named generators of monster behaviour. Recorded games and network
// games replay only when every draw comes in the same order, so each draw
// can be reported to an observer that logs it by name.

#include "utility/random.h"

class FMonsterRandom
{
public:
	explicit FMonsterRandom(const char* name) : Name(name), Generator(name) {}

	// 0 to 255
	int operator()();
	// -255 to 255: the difference of two draws.
	int Random2()
	{
		const int first = (*this)();
		return first - (*this)();
	}

	const char* const Name;
	FRandom Generator;
};

// Sees every draw of the monster generators; null when nobody watches.
extern void (*MonsterDrawObserver)(const char* name, int value);

extern FMonsterRandom pr_checkmissilerange;
extern FMonsterRandom pr_opendoor;
extern FMonsterRandom pr_trywalk;
extern FMonsterRandom pr_newchasedir;
extern FMonsterRandom pr_lookformonsters;
extern FMonsterRandom pr_lookforplayers;
extern FMonsterRandom pr_scaredycat;
extern FMonsterRandom pr_chase;
extern FMonsterRandom pr_facetarget;
extern FMonsterRandom pr_railface;
extern FMonsterRandom pr_look2;
extern FMonsterRandom pr_look3;
extern FMonsterRandom pr_slook;
extern FMonsterRandom pr_dropoff;
extern FMonsterRandom pr_defect;
extern FMonsterRandom pr_avoidcrush;
extern FMonsterRandom pr_stayonlift;
extern FMonsterRandom pr_skiptarget;
extern FMonsterRandom pr_enemystrafe;

// The generators in the order they are made at start-up.
extern FMonsterRandom* const MonsterGenerators[19];
