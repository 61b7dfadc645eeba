#pragma once
// The natives through which actor scripts change and test flags by name.

class AActor;

void A_ChangeFlag(AActor* self, const char* flagName, bool value);
// selector: the pointer selector of the actor whose flag is tested.
bool CheckFlag(AActor* self, const char* flagName, int selector);
