#include "render/scene/draw_info.h"

#include <atomic>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "render/scene/fake_flat.h"
#include "render/scene/job_queue.h"
#include "render/scene/processors.h"
#include "render/scene/render_stats.h"
#include "render/scene/traversal_flags.h"

CVAR(Bool, gl_multithread, true, Archived | GlobalSection)

area_t HWDrawInfo::SharedViewArea()
{
	return std::atomic_ref<area_t>(viewArea).load(std::memory_order_relaxed);
}

void HWDrawInfo::WorkerThread()
{
	workerTotalTime.Clock();
	FRenderJob job;
	int idlePolls = 0;
	for (;;)
	{
		if (!RenderJobs.TryTakeJob(job))
		{
			FRenderJobQueue::PauseOrYield(idlePolls);
			continue;
		}
		idlePolls = 0;
		subsector_t* sub = job.subsector;
		switch (job.kind)
		{
		case RenderJob_Flat:
		{
			flatSetupTime.Clock();
			sector_t* front = hw_FakeFlat(sub->render_sector, SharedViewArea(), false);
			ProcessFlat(this, static_cast<FSection*>(sub->section), front);
			flatSetupTime.Unclock();
			break;
		}
		case RenderJob_Wall:
		{
			wallSetupTime.Clock();
			seg_t* seg = static_cast<seg_t*>(job.item);
			const area_t area = SharedViewArea();
			sector_t* front = hw_FakeFlat(sub->sector, area, false);
			sector_t* back;
			if (seg->backsector != nullptr)
			{
				const bool polySide = seg->sidedef != nullptr && (seg->sidedef->Flags & WALLF_POLYOBJ);
				back = seg->backsector->sectornum == front->sectornum || polySide ? front
																				: hw_FakeFlat(seg->backsector, area, true);
			}
			else
			{
				back = PortalBackSector(level, seg, front, area);
			}
			ProcessWall(this, seg, front, back);
			wallSetupTime.Unclock();
			break;
		}
		case RenderJob_Sprite:
			spriteSetupTime.Clock();
			RenderThings(sub, hw_FakeFlat(sub->sector, SharedViewArea(), false));
			spriteSetupTime.Unclock();
			break;
		case RenderJob_Particle:
			spriteSetupTime.Clock();
			RenderParticles(sub, hw_FakeFlat(sub->sector, SharedViewArea(), false));
			spriteSetupTime.Unclock();
			break;
		case RenderJob_PortalGroup:
			AddSubsectorToPortal(static_cast<FSectorPortalGroup*>(job.item), sub);
			break;
		case RenderJob_Terminate:
			workerTotalTime.Unclock();
			return;
		default:
			// A kind this worker does not know is skipped.
			break;
		}
	}
}
