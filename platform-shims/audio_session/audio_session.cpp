#include "audio_session/audio_session.h"

AudioSession& AudioSession::sharedInstance()
{
	static AudioSession session;
	return session;
}

bool AudioSession::answer(Error* error)
{
	if (!failure)
		return true;
	if (error != nullptr)
		error->description = *failure;
	return false;
}

bool AudioSession::setCategory(Category category, Error* error)
{
	return setCategory(category, 0, error);
}

bool AudioSession::setCategory(Category category, unsigned options, Error* error)
{
	received.push_back({Call::Kind::setCategory, category, options, false});
	if (!answer(error))
		return false;
	current = category;
	currentOptions = options;
	return true;
}

bool AudioSession::setActive(bool value, unsigned options, Error* error)
{
	received.push_back({Call::Kind::setActive, current, options, value});
	if (!answer(error))
		return false;
	active = value;
	return true;
}

void AudioSession::failWith(std::optional<std::string> description)
{
	failure = std::move(description);
}

void AudioSession::reset()
{
	*this = AudioSession();
}
