#include "textures/texture_serializer.h"

#include "objects/serializer_internal.h"
#include "textures/textures.h"

using namespace SerializerDetail;

FSerializer& Serialize(FSerializer& arc, const char* key, FTextureID& value, FTextureID* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		if (!value.Exists())
		{
			WriteNull(arc, key);
		}
		else if (value.isNull())
		{
			WriteInteger(arc, key, 0);
		}
		else
		{
			const FGameTexture* texture = TexMan.GetGameTexture(value);
			if (texture == nullptr)
				texture = TexMan.GetGameTexture(FTextureID(0));
			const FString name = texture != nullptr ? texture->GetName() : FString();
			const int useType = texture != nullptr ? int(texture->GetUseType()) : 0;
			arc.BeginArray(key);
			WriteText(arc, nullptr, name.GetChars());
			WriteInteger(arc, nullptr, useType);
			arc.EndArray();
		}
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsNull())
		{
			value.SetInvalid();
		}
		else if (found->IsInt() && found->GetInt() == 0)
		{
			value.SetNull();
		}
		else if (found->IsArray() && found->Size() >= 2 && (*found)[0].IsString() && (*found)[1].IsInt())
		{
			const FString name = UnicodeToString((*found)[0].GetString());
			value = TexMan.CheckForTexture(name.GetChars(), (*found)[1].GetInt());
		}
		else
		{
			arc.Warn("object does not represent a texture for '%s'\n", KeyText(key));
			value.SetNull();
		}
	}
	return arc;
}
