#pragma once
// A copy of an actor's own fields that can be written back over the same
// actor: what the prediction of the console player undoes with. Each field
// is copied with its own semantics: plain members as bytes, owned arrays,
// strings and maps (native or declared by scripts) as deep copies, object
// references through the collector's barrier. The object header and the
// thinker links are not part of it.

#include <cstdint>

#include "utility/tarray.h"
#include "world/light_defaults.h"

class AActor;
class FDynamicLight;
class PClass;
class PType;

class FActorImage
{
public:
	FActorImage() = default;
	~FActorImage();
	FActorImage(const FActorImage&) = delete;
	FActorImage& operator=(const FActorImage&) = delete;

	// Copies every field of actor; an image taken before is released first.
	void Take(AActor* actor);
	// Writes the image back over actor, which must be of the class it was
	// taken from. The image stays valid.
	void Restore(AActor* actor) const;
	// Releases the copies the image owns.
	void Clear();
	bool IsTaken() const { return Class != nullptr; }
	// Marks the objects the image refers to: while it is held, they must
	// outlive the references the actor itself may drop.
	void MarkObjects();

private:
	// A member that is not copied as bytes.
	struct FSpecialField
	{
		size_t Offset;
		size_t Size;
		// Null for the native light lists, which the image copies itself.
		const PType* Type;
	};
	void CollectSpecialFields();

	PClass* Class = nullptr;
	// As large as an instance of the class, at the instance's offsets; only
	// the actor's own part is used.
	TArray<uint8_t> Bytes;
	TArray<FSpecialField> Specials;
	TArray<FDynamicLight*> Lights;
	TArray<FLightDefaults> UserLights;
};
