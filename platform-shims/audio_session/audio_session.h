#pragma once
// The device's shared audio session: how the game's sound shares the
// speakers with other applications. The desktop mixes every program's sound
// anyway, so here a configuration succeeds without effect; the session
// remembers what it was asked, and can be told to refuse, so that the
// callers' handling of both answers can be seen.
//
// Main thread only.

#include <optional>
#include <string>
#include <vector>

class AudioSession
{
public:
	enum class Category
	{
		// Silenced by the ring switch, mixes with other audio if asked.
		ambient,
		// Silenced by the ring switch, stops other audio.
		soloAmbient,
	};

	// Category options, as bits.
	static constexpr unsigned mixWithOthers = 1;

	struct Error
	{
		std::string description;
	};

	// One request, as the session received it.
	struct Call
	{
		enum class Kind
		{
			setCategory,
			setActive,
		};
		Kind kind;
		Category category = Category::ambient;
		unsigned options = 0;
		bool active = false;

		bool operator==(const Call&) const = default;
	};

	static AudioSession& sharedInstance();

	// False with the error filled in when refused.
	bool setCategory(Category category, Error* error);
	bool setCategory(Category category, unsigned options, Error* error);
	bool setActive(bool active, unsigned options, Error* error);

	Category category() const { return current; }
	unsigned categoryOptions() const { return currentOptions; }
	bool isActive() const { return active; }

	const std::vector<Call>& calls() const { return received; }
	// Every request from now on is refused with the description, until
	// told nothing.
	void failWith(std::optional<std::string> description);
	// Forgets the calls and the failure and goes back to the first state.
	void reset();

private:
	bool answer(Error* error);

	Category current = Category::soloAmbient;
	unsigned currentOptions = 0;
	bool active = false;
	std::optional<std::string> failure;
	std::vector<Call> received;
};
