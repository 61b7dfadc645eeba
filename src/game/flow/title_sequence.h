#pragma once
// The title loop: the title map, or the cycle of title page, advisory
// picture, demos and credit pages (Strife has its own intro cycle).

#include "textures/textures.h"

// What the demo screen shows: the page (an invalid id for none), the
// subtitle's string-table key (null for none) and the advisory picture.
extern FTextureID Page;
extern const char* Subtitle;
extern FTextureID AdvisoryPage;

// The next step is due; the tic runner calls D_DoAdvanceDemo when it sees it.
extern bool advancedemo;
// The title music starts once per title loop.
extern bool playedtitlemusic;
// The step of the cycle; -1 before the first.
extern int demosequence;
// Tics left on the page shown.
extern int pagetic;
// The number of the title demo played last (DEMO<n>); the next step plays
// the one after it, or starts again from DEMO1 when there is none.
extern int demonumber;

void D_AdvanceDemo();
// A title demo the engine cannot play was skipped: the next step. After a
// credit page it goes on to the following demo rather than show a credit
// page again, so that a game whose demos are all skipped shows its title and
// a credit page in turn.
void D_TitleDemoSkipped();
// One tic on the demo screen: asks for the next step when the page's time
// is up.
void D_PageTicker();
// Starts the title loop from its first step.
void D_StartTitle();
void D_DoAdvanceDemo();
void D_DoStrifeAdvanceDemo();
