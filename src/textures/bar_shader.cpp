#include "textures/bar_shader.h"

#include <cstring>

#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/fstring.h"

FBarShader::FBarShader(bool vertical, bool reverse) : FImageSource(-1)
{
	Masked = false;
	Translucency = 0;
	if (vertical)
	{
		Width = 2;
		Height = 256;
		for (int column = 0; column < 2; column++)
		{
			for (int row = 0; row < 256; row++)
			{
				Pixels[column * 256 + row] = uint8_t(reverse ? 255 - row : row);
			}
		}
	}
	else
	{
		Width = 256;
		Height = 2;
		for (int column = 0; column < 256; column++)
		{
			const uint8_t value = uint8_t(reverse ? column : 255 - column);
			Pixels[column * 2] = value;
			Pixels[column * 2 + 1] = value;
		}
	}
}

PalettedPixelBuffer FBarShader::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(sizeof(Pixels));
	uint8_t* out = result.Data();
	if (conversion == Conv_Luminance)
	{
		memcpy(out, Pixels, sizeof(Pixels));
	}
	else
	{
		for (size_t i = 0; i < sizeof(Pixels); i++)
		{
			out[i] = GPalette.GrayToIndex[Pixels[i]];
		}
	}
	return result;
}

int FBarShader::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	bmp->CopyPixelData(0, 0, Pixels, Width, Height, Height, 1, 0, GPalette.GrayRampTable.TargetColors);
	return 0;
}

FGameTexture* CreateShaderTexture(bool vertical, bool reverse)
{
	FString name;
	name.Format("BarShader%c%c", vertical ? 'v' : 'h', reverse ? 'r' : 'f');
	FTexture* texture = CreateImageTexture(new FBarShader(vertical, reverse));
	if (texture == nullptr)
	{
		return nullptr;
	}
	return new FGameTexture(texture, name.GetChars(), TexUse_Override);
}
