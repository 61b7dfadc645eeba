// Cutscenes: a runner plays a list of screen jobs (movies, images, text
// screens) one after another.

class ScreenJob ui
{
	int flags;
	double fadetime;
	int jobstate;
	int ticks;
	bool pausable;
	ScreenJob nextJob;

	enum EJobState
	{
		running = 0,
		skipped = 1,
		finished = 2,
		stopped = 3,
	};

	enum EJobFlags
	{
		visible = 0,
		fadein = 1,
		fadeout = 2,
		stopmusic = 4,
		stopsound = 8,
		transition_shift = 4,
		transition_mask = 48,
		transition_melt = 16,
		transition_burn = 32,
		transition_crossfade = 48,
	};

	ScreenJob Init(int fflags = 0, double fadet = 250.0)
	{
		flags = fflags;
		fadetime = fadet;
		jobstate = running;
		pausable = true;
		return self;
	}

	virtual bool ProcessInput() { return false; }
	virtual void Start() {}
	virtual bool OnEvent(InputEvent evt) { return false; }
	virtual void OnTick() {}
	virtual void Draw(double smoothratio) {}
	virtual void OnSkip() {}

	int GetFadeState() { return (flags & (fadein | fadeout)); }
	bool IsFinished() { return jobstate != running; }
}

// The runner the engine drives while a cutscene plays: OnTick and RunFrame
// each tic and frame, OnEvent for input, Validate before it starts. The
// jobs form a chain in the order they were added.
class ScreenJobRunner ui
{
	enum ERunState
	{
		State_Clear,
		State_Run,
		State_Fadeout,
	};

	ScreenJob firstJob;
	ScreenJob lastJob;
	ScreenJob currentJob;
	int actionState;
	bool started;
	bool skipall;
	bool advance;

	void Init(bool skipall_ = false, bool advance_ = false)
	{
		skipall = skipall_;
		advance = advance_;
		actionState = State_Clear;
		started = false;
	}

	void Append(ScreenJob job)
	{
		if (job == null)
		{
			return;
		}
		if (lastJob == null)
		{
			firstJob = job;
		}
		else
		{
			lastJob.nextJob = job;
		}
		lastJob = job;
	}

	// A movie with no script of its own; there is no movie player to play
	// it with, so nothing is added and Validate stays false for a cutscene
	// made of movies alone.
	void AddGenericVideo(String fn, int snd, int framerate)
	{
	}

	virtual bool Validate()
	{
		return firstJob != null;
	}

	bool CanWipe()
	{
		if (currentJob == null)
		{
			return true;
		}
		// A job that fades or transitions by itself must not be covered by
		// the engine's wipe as well.
		return (currentJob.flags & ScreenJob.transition_mask) == 0;
	}

	protected void AdvanceJob(bool skip)
	{
		if (currentJob != null)
		{
			currentJob.jobstate = skip ? ScreenJob.skipped : ScreenJob.finished;
			currentJob = skip && skipall ? null : currentJob.nextJob;
		}
		else if (!started)
		{
			currentJob = firstJob;
		}
		started = true;
		actionState = currentJob != null ? State_Run : State_Clear;
		if (currentJob != null)
		{
			currentJob.Start();
		}
	}

	virtual bool OnEvent(InputEvent ev)
	{
		if (currentJob == null)
		{
			return false;
		}
		return currentJob.OnEvent(ev);
	}

	virtual bool OnTick()
	{
		if (!started)
		{
			AdvanceJob(false);
		}
		if (currentJob == null)
		{
			return false;
		}
		currentJob.ticks++;
		currentJob.OnTick();
		if (currentJob.IsFinished())
		{
			AdvanceJob(currentJob.jobstate == ScreenJob.skipped);
		}
		return currentJob != null;
	}

	virtual bool RunFrame(double smoothratio)
	{
		if (currentJob == null)
		{
			return false;
		}
		currentJob.Draw(smoothratio);
		return true;
	}
}

class DoomCutscenes ui
{
	// Doom has no map transition screens of its own; the intermission is
	// the transition.
	static void BuildMapTransition(ScreenJobRunner runner)
	{
	}
}
