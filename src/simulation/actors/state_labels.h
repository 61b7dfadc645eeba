#pragma once
// The named entry points ("Spawn", "Idle", "Yes"...) of actor classes. A
// class sees the labels of its ancestors unless it defines its own.

#include "simulation/actors/info.h"
#include "utility/name.h"

void SetStateLabel(PClassActor* cls, FName label, FState* state);
void ClearStateLabels();
// Null when neither the class nor an ancestor has the label.
FState* FindState(const PClassActor* cls, FName label);

// Whether state lies in the run of consecutive states that starts at base,
// following NextState only while it points at the next array element.
bool InStateSequence(const FState* state, const FState* base);
