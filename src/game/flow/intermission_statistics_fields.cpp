// The intermission statistics as the status screen's scripts read them
// ("WBStartStruct" and its players' "WBPlayerStruct").

#include "level/hub_statistics.h"
#include "scripting/vm/natives.h"

// The script declares the player record with this size, so that the array
// of eight steps through the engine's records.
static_assert(sizeof(wbplayerstruct_t) == 52 && alignof(wbplayerstruct_t) == 4,
	"the script's WBPlayerStruct is registered as 52 bytes aligned to 4");

VELMOR_NATIVE_FIELD_AS(wbplayerstruct_t, _WBPlayerStruct, skills, skills)
VELMOR_NATIVE_FIELD_AS(wbplayerstruct_t, _WBPlayerStruct, sitems, sitems)
VELMOR_NATIVE_FIELD_AS(wbplayerstruct_t, _WBPlayerStruct, ssecret, ssecret)
VELMOR_NATIVE_FIELD_AS(wbplayerstruct_t, _WBPlayerStruct, stime, stime)
VELMOR_NATIVE_FIELD_AS(wbplayerstruct_t, _WBPlayerStruct, frags, frags)
VELMOR_NATIVE_FIELD_AS(wbplayerstruct_t, _WBPlayerStruct, fragcount, fragcount)

VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, finished_ep, finished_ep)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, next_ep, next_ep)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, current, current)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, next, next)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, nextname, nextname)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, thisname, thisname)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, nextauthor, nextauthor)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, thisauthor, thisauthor)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, LName0, LName0)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, LName1, LName1)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, totalkills, totalkills)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, maxkills, maxkills)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, maxitems, maxitems)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, maxsecret, maxsecret)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, maxfrags, maxfrags)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, partime, partime)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, sucktime, sucktime)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, totaltime, totaltime)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, pnum, pnum)
VELMOR_NATIVE_FIELD_AS(wbstartstruct_t, _WBStartStruct, plyr, plyr)
