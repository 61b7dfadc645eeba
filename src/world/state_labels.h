#pragma once
// The named entry points ("Spawn", "Idle", "Yes"...) of actor classes. A
// class sees the labels of its ancestors unless it defines its own.

#include "world/states.h"
#include "utility/name.h"

// Labels set one by one, for classes built without the state builder
// (fixtures); a class with an installed label tree ignores them.
void SetStateLabel(PClassActor* cls, FName label, FState* state);
void ClearStateLabels();
// The one-name lookup: in the class's installed label tree when it has one,
// else null when neither the class nor an ancestor has the label set above.
FState* FindState(const PClassActor* cls, FName label);

// Whether state lies in the run of consecutive states that starts at base,
// following NextState only while it points at the next array element.
bool InStateSequence(const FState* state, const FState* base);
