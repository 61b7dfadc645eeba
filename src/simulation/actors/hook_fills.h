#pragma once
// What the actors do when movement or a special reaches them: their part of
// movement's table (ContactCalls: damage, pickups, missile impacts) and the
// specials' table (SpecialActorCalls). Called once at start-up with the
// other folders' installers, in layer order (main/program_hooks.cpp, or a
// test program's set-up).

void InstallActorHooks();
