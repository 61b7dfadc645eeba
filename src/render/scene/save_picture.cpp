#include "render/scene/save_picture.h"

bool (*SavePicRenderer)(player_t* player, FileSys::FileWriter* file, int width, int height) = nullptr;

bool WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height)
{
	if (SavePicRenderer == nullptr || file == nullptr || width <= 0 || height <= 0)
	{
		return false;
	}
	return SavePicRenderer(player, file, width, height);
}
