#include "common/audio/movies/screen_job.h"

void EndScreenJob()
{
	// No screen job runs until the cutscene runner exists.
}
