// Cutscenes: a runner plays a list of screen jobs (movies, the
// intermission's statistics, pictures, black pauses) one after another,
// fading between them where a job asks for it and letting the player skip.

class ScreenJob ui
{
	int flags;
	double fadetime;	// milliseconds
	int jobstate;
	int fadestate;
	int ticks;
	bool pausable;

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
		fadestate = visible;
		ticks = 0;
		pausable = true;
		return self;
	}

	virtual bool ProcessInput() { return false; }
	virtual void Start() {}
	virtual bool OnEvent(InputEvent evt) { return false; }
	virtual void OnTick() {}
	virtual void Draw(double smoothratio) {}
	virtual void OnSkip() {}

	int GetFadeState() { return fadestate; }
	bool IsFinished() { return jobstate != running; }

	// The fade of the job in or out in tics; at least one, so that a fade
	// always ends.
	int FadeTics()
	{
		return max(1, int(fadetime * GameTicRate / 1000));
	}
}

// A job that a key ends early.
class SkippableScreenJob : ScreenJob
{
	override bool OnEvent(InputEvent evt)
	{
		if (evt.Type == InputEvent.Type_KeyDown)
		{
			jobstate = skipped;
			OnSkip();
		}
		return true;
	}
}

// A black screen for a number of tics.
class BlackScreen : ScreenJob
{
	int wait;

	ScreenJob InitBlack(int w, int fflags = 0)
	{
		Super.Init(fflags & ~(fadein | fadeout));
		wait = w;
		return self;
	}

	static ScreenJob Create(int w, int fflags = 0)
	{
		return new("BlackScreen").InitBlack(w, fflags);
	}

	override void OnTick()
	{
		if (ticks >= wait)
		{
			jobstate = finished;
		}
	}

	override void Draw(double smoothratio)
	{
		Screen.Clear(0, 0, Screen.GetWidth(), Screen.GetHeight(), 0xff000000);
	}
}

// A picture over the whole screen, until a key or, with a time, until that
// many milliseconds have passed.
class ImageScreen : SkippableScreenJob
{
	TextureID texid;
	int translation;
	int waittime;

	ScreenJob InitImage(TextureID tile, int fflags = fadein | fadeout, int wait = 3000, int trans = 0)
	{
		Super.Init(fflags);
		texid = tile;
		translation = trans;
		waittime = wait;
		return self;
	}

	static ScreenJob CreateNamed(String tex, int fflags = fadein | fadeout, int wait = 3000, int trans = 0)
	{
		return new("ImageScreen").InitImage(TexMan.CheckForTexture(tex, TexMan.Type_Any, TexMan.TryAny | TexMan.ForceLookup), fflags, wait, trans);
	}

	override void OnTick()
	{
		if (waittime > 0 && ticks * 1000 >= waittime * GameTicRate)
		{
			jobstate = finished;
		}
	}

	override void Draw(double smoothratio)
	{
		if (texid.IsValid())
		{
			Screen.DrawTexture(texid, true, 0, 0, Screen.DrawTag_FillScreen, true, Screen.DrawTag_TranslationRef, translation);
		}
	}
}

// A movie: one of the engine's players (ANM, MVE, Smacker, VP8/VP9 in IVF)
// decodes it into a frame texture and plays its sound. Made by Create; the
// job that holds it starts, drives and destroys it.
struct MoviePlayer native
{
	enum EMovieFlags
	{
		// The movie's sounds outlive it: cue sounds play as interface
		// sounds and the end of the movie stops no sound.
		NOSOUNDCUTOFF = 1,
	};

	// soundinfo: pairs of (frame, sound), a sound of -1 stopping all sounds;
	// the player takes them over. Times in 1/120 s: frametime -1 leaves the
	// movie's own; a first or last frame time of -1 is the frame time. Null,
	// with the reason printed, when the file cannot be played.
	native static MoviePlayer Create(String filename, Array<int> soundinfo, int flags, int frametime,
		int firstframetime, int lastframetime);
	native void Start();
	// Advances to the clock, in nanoseconds since the movie started; false
	// once the movie has ended or failed.
	native bool Frame(double clock);
	native void Destroy();
	native TextureID GetTexture();
}

// A movie over the whole screen, as large as fits with its own shape; a key
// ends it early.
class MoviePlayerJob : SkippableScreenJob
{
	// Reached from OnDestroy too, which runs outside the interface.
	clearscope MoviePlayer player;
	bool started;

	ScreenJob InitMovie(MoviePlayer mp)
	{
		Super.Init();
		player = mp;
		// A movie's picture follows its sound, which a pause would not stop.
		pausable = false;
		return self;
	}

	static ScreenJob CreateWithSoundInfo(String filename, Array<int> soundinfo, int flags, int frametime,
		int firstframetime = -1, int lastframetime = -1)
	{
		let movie = MoviePlayer.Create(filename, soundinfo, flags, frametime, firstframetime, lastframetime);
		if (movie == null)
		{
			return null;
		}
		return new("MoviePlayerJob").InitMovie(movie);
	}

	// A movie with one sound started with its first frame (a sound of 0 or
	// less: none).
	static ScreenJob CreateWithSound(String filename, int snd, int flags, int frametime = -1)
	{
		Array<int> soundinfo;
		if (snd > 0)
		{
			soundinfo.Push(1);
			soundinfo.Push(snd);
		}
		return CreateWithSoundInfo(filename, soundinfo, flags, frametime);
	}

	static ScreenJob Create(String filename, int flags = 0, int frametime = -1)
	{
		return CreateWithSound(filename, 0, flags, frametime);
	}

	// The movie plays where it is drawn. A game that draws nothing (a run
	// without a display) would wait for it for ever: two seconds of tics
	// without a first frame end it.
	override void OnTick()
	{
		if (!started && ticks >= 2 * GameTicRate)
		{
			jobstate = finished;
		}
	}

	override void Draw(double smoothratio)
	{
		if (player == null)
		{
			jobstate = stopped;
			return;
		}
		if (!started)
		{
			started = true;
			player.Start();
		}
		// The movie's clock is the job's own: its tics and the part of the
		// current one that has passed.
		double clock = (ticks + smoothratio) * 1000000000. / GameTicRate;
		if (jobstate == running && !player.Frame(clock))
		{
			jobstate = finished;
		}
		Screen.DrawTexture(player.GetTexture(), false, 0, 0, Screen.DrawTag_FillScreenMode, Screen.FSMode_ScaleToFit,
			Screen.DrawTag_Masked, false);
	}

	override void OnDestroy()
	{
		if (player != null)
		{
			player.Destroy();
			player = null;
		}
		Super.OnDestroy();
	}
}

// The statistics of the level just left, then the level ahead: the status
// screen ticks and draws inside the job, and the job ends when the screen
// is ready to leave.
class StatusScreenJob : SkippableScreenJob
{
	StatusScreen statscreen;

	ScreenJob InitStatus(StatusScreen scr)
	{
		Super.Init(fadein);
		statscreen = scr;
		return self;
	}

	override void Start()
	{
		statscreen.StartMusic();
	}

	override bool OnEvent(InputEvent evt)
	{
		// Keys do not end the screen here: they hurry the counting and turn
		// its pages.
		return statscreen.OnEvent(evt);
	}

	override void OnTick()
	{
		statscreen.Ticker();
		if (statscreen.CurState == StatusScreen.LeavingIntermission)
		{
			jobstate = finished;
		}
	}

	override void Draw(double smoothratio)
	{
		statscreen.Drawer();
	}
}

// A text, picture or cast-call sequence of the engine's intermission
// controller: the controller ticks, draws and reads keys inside the job, and
// the job ends when the sequence has run out.
class IntermissionScreenJob : ScreenJob
{
	IntermissionController controller;

	ScreenJob InitController(IntermissionController ctrl)
	{
		Super.Init();
		controller = ctrl;
		return self;
	}

	override void Start()
	{
		controller.Start();
	}

	override bool OnEvent(InputEvent evt)
	{
		return controller.Responder(evt);
	}

	override void OnTick()
	{
		if (!controller.Ticker())
		{
			controller.Destroy();
			controller = null;
			jobstate = finished;
		}
	}

	override void Draw(double smoothratio)
	{
		if (controller != null)
		{
			controller.Drawer();
		}
	}
}

// The runner the engine drives while a cutscene plays: OnTick and RunFrame
// each tic and frame, OnEvent for input, Validate before it starts.
class ScreenJobRunner ui
{
	enum ERunState
	{
		State_Clear,
		State_Run,
		State_Fadeout,
	};

	Array<ScreenJob> jobs;
	int index;
	double screenfade;
	bool clearbefore;
	bool skipall;
	bool advance;
	int actionState;
	int fadeticks;
	bool lastSkipped;

	// Asks the game for the wipe of its next change of screen (0 none, 1
	// melt, 2 burn, 3 fade).
	native static void setTransition(int type);

	void Init(bool clearbefore_ = true, bool skipall_ = false)
	{
		clearbefore = clearbefore_;
		skipall = skipall_;
		index = -1;
		screenfade = 1;
		advance = false;
		actionState = State_Clear;
		fadeticks = 0;
		lastSkipped = false;
	}

	void Append(ScreenJob job)
	{
		if (job != null)
		{
			jobs.Push(job);
		}
	}

	// A movie named by a map's cutscene, with the sound that starts with it
	// and the frame rate the definition gives (0: the movie's own). A movie
	// that cannot be played adds nothing; its reason is printed.
	virtual void AddGenericVideo(String fn, int snd, int framerate)
	{
		int frametime = framerate > 0 ? max(1, 120 / framerate) : -1;
		Append(MoviePlayerJob.CreateWithSound(fn, snd, 0, frametime));
	}

	virtual bool Validate()
	{
		return jobs.Size() > 0;
	}

	// The engine's wipe must not run over a job that fades by itself.
	bool CanWipe()
	{
		if (index < 0 || index >= jobs.Size())
		{
			return true;
		}
		return (jobs[index].flags & (ScreenJob.fadein | ScreenJob.fadeout | ScreenJob.transition_mask)) == 0;
	}

	// Ends the current job's effects and starts the next; a skip with
	// skipall ends the whole cutscene.
	protected void AdvanceJob(bool skip)
	{
		if (index >= 0 && index < jobs.Size())
		{
			let job = jobs[index];
			if (job.flags & ScreenJob.stopmusic)
			{
				System.StopMusic();
			}
			if (job.flags & ScreenJob.stopsound)
			{
				System.StopAllSounds();
			}
		}
		index++;
		if (skip && skipall)
		{
			index = jobs.Size();
		}
		while (index < jobs.Size() && jobs[index] == null)
		{
			index++;
		}
		fadeticks = 0;
		actionState = clearbefore ? State_Clear : State_Run;
		if (index < jobs.Size())
		{
			let job = jobs[index];
			job.fadestate = (job.flags & ScreenJob.fadein) ? ScreenJob.fadein : ScreenJob.visible;
			screenfade = job.fadestate == ScreenJob.fadein ? 0 : 1;
			job.Start();
		}
	}

	virtual bool OnEvent(InputEvent ev)
	{
		if (index < 0 || index >= jobs.Size() || actionState != State_Run)
		{
			return false;
		}
		let job = jobs[index];
		if (job.jobstate != ScreenJob.running)
		{
			return false;
		}
		return job.OnEvent(ev);
	}

	// False once every job is done.
	virtual bool OnTick()
	{
		if (jobs.Size() == 0)
		{
			return false;
		}
		if (index < 0 || advance)
		{
			advance = false;
			AdvanceJob(lastSkipped);
			lastSkipped = false;
		}
		if (index >= jobs.Size())
		{
			return false;
		}
		let job = jobs[index];
		switch (actionState)
		{
		case State_Clear:
			actionState = State_Run;
			break;

		case State_Run:
			job.ticks++;
			job.OnTick();
			if (job.fadestate == ScreenJob.fadein)
			{
				fadeticks++;
				screenfade = min(1., double(fadeticks) / job.FadeTics());
				if (screenfade >= 1)
				{
					job.fadestate = ScreenJob.visible;
				}
			}
			if (job.jobstate != ScreenJob.running)
			{
				lastSkipped = job.jobstate == ScreenJob.skipped;
				if ((job.flags & ScreenJob.fadeout) && !lastSkipped)
				{
					job.fadestate = ScreenJob.fadeout;
					actionState = State_Fadeout;
					fadeticks = 0;
				}
				else
				{
					advance = true;
				}
			}
			break;

		case State_Fadeout:
			fadeticks++;
			screenfade = max(0., 1. - double(fadeticks) / job.FadeTics());
			if (screenfade <= 0)
			{
				advance = true;
			}
			break;
		}
		return true;
	}

	virtual bool RunFrame(double smoothratio)
	{
		if (index < 0 || index >= jobs.Size())
		{
			return false;
		}
		if (actionState == State_Clear)
		{
			// The engine cleared the screen to black already.
			return true;
		}
		jobs[index].Draw(smoothratio);
		if (screenfade < 1)
		{
			Screen.Dim(0xff000000, 1. - screenfade, 0, 0, Screen.GetWidth(), Screen.GetHeight());
		}
		return true;
	}
}

class DoomCutscenes ui
{
	// The statistics of the finished level, then the text or pictures the
	// level change shows (a cluster's message, the end of an episode).
	static void BuildMapTransition(ScreenJobRunner runner, Object controller, StatusScreen statscreen)
	{
		if (statscreen != null)
		{
			runner.Append(new("StatusScreenJob").InitStatus(statscreen));
		}
		let sequence = IntermissionController(controller);
		if (sequence != null)
		{
			runner.Append(new("IntermissionScreenJob").InitController(sequence));
		}
	}
}
