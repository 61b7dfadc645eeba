#ifndef TONARY_H
#define TONARY_H
/*
 * Tonary: the music library the engine plays its music through.
 *
 * The device build links the real framework; this build links our own layer
 * with the same calls, written on Debian's libraries: libsndfile for sound
 * files and sample songs, FluidSynth for MIDI (our own SMF and MUS reader and
 * sequencer feeding it), libxmp for tracker modules and libgme for chiptunes.
 * What the engine relies on is documented here; where the engine leaves a
 * choice open, the choice this layer made is documented too.
 *
 * Threads: a song is rendered by FillStream on the sound output's stream
 * thread while the main thread calls Update, IsPlaying, Pause, Resume and the
 * settings on the same song. Each song carries its own lock; every other call
 * belongs on the main thread. No callback into the engine is made while a
 * song's lock is held: messages raised inside are delivered when the call
 * returns, on the thread that made it.
 *
 * Errors: a call that fails leaves a text for Tonary_GetLastError, which
 * reports the last failure of the calling thread. Bad song data is never
 * reported at severity 666 or above (which the engine treats as fatal).
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Readers and callbacks ------------------------------------------- */

/*
 * A file of the engine's, read through its own functions. Once a reader is
 * handed to the library, the library owns it, also when the call that took it
 * fails, and closes it through its close function, which frees the record.
 */
typedef struct TonaryCustomReader_ TonaryCustomReader_;
struct TonaryCustomReader_
{
	void* handle;
	char* (*gets)(TonaryCustomReader_* reader, char* buffer, int count);
	long (*read)(TonaryCustomReader_* reader, void* buffer, int count);
	long (*seek)(TonaryCustomReader_* reader, long offset, int whence);
	long (*tell)(TonaryCustomReader_* reader);
	void (*close)(TonaryCustomReader_* reader);
};

/* Kind bits of the soundfont callbacks. */
enum
{
	TONARY_SOUNDFONT_SF2 = 1,
	TONARY_SOUNDFONT_GUS = 2,
	TONARY_SOUNDFONT_WOPL = 4,
	TONARY_SOUNDFONT_WOPN = 8
};

/*
 * The engine's services, in this order. Any of them may be null.
 * - Message: severity 666 and above is fatal; 100 to 665 an error, 50 to 99 a
 *   warning, 10 to 49 a developer message, below 10 nothing. This layer sends
 *   errors of song data at 100 and below, device fallbacks at 50.
 * - SoundFontPath: the path of the soundfont that serves a name (kind mask),
 *   or null. FluidSynth songs ask it for setting 2002 with mask 1.
 * - OpenSoundFont, SoundFontOpenFile, SoundFontAddPath, SoundFontClose: a
 *   soundfont reader of the engine's and the files inside it. Patch-set
 *   synthesizers would read through them; FluidSynth loads soundfont files by
 *   path, so this layer does not call them.
 * - NicePath: expands "~" and variables in a path; the text lives until the
 *   next call.
 */
typedef struct TonaryCallbacks
{
	void (*Message)(int severity, const char* text);
	const char* (*SoundFontPath)(const char* name, int kindMask);
	void* (*OpenSoundFont)(const char* name, int kindMask);
	TonaryCustomReader_* (*SoundFontOpenFile)(void* soundFont, const char* name);
	void (*SoundFontAddPath)(void* soundFont, const char* path);
	void (*SoundFontClose)(void* soundFont);
	const char* (*NicePath)(const char* path);
} TonaryCallbacks;

void Tonary_SetCallbacks(const TonaryCallbacks* callbacks);

/*
 * Instrument banks of the game data. GENMIDI: exactly 175 instruments of 36
 * bytes (6300 bytes, the lump after its eight-byte header; the engine checks
 * the size). DMXGUS and the OPN bank: bytes and size. All are copied. They
 * serve the FM and GUS synthesizers, which this build does not have: they are
 * kept for a later one and change nothing today.
 */
void Tonary_SetGenMidi(const uint8_t* instruments);
void Tonary_SetDmxGus(const uint8_t* data, long size);
void Tonary_SetWgOpn(const uint8_t* data, long size);

/* ---- Songs ---------------------------------------------------------- */

typedef struct TonarySong_* TonarySong;

/*
 * MIDI devices (the `device` of Tonary_OpenSong and Tonary_MIDIDumpWave):
 * -1 the device chosen by setting 51, 1 OPL, 3 TiMidity++, 4 FluidSynth,
 * 5 GUS, 6 WildMidi, 7 ADL, 8 OPN. Only FluidSynth exists here: every other
 * device plays on FluidSynth after a severity-50 message. For FluidSynth the
 * device arguments, when not empty, name the soundfont instead of setting
 * 2002.
 *
 * Formats, recognised by content: SMF (format 0 and 1, also inside RIFF RMID)
 * and DMX MUS play on FluidSynth; whatever libgme recognises (VGM, NSF, SPC,
 * GBS, ...) is a chiptune; whatever libxmp recognises (MOD, S3M, XM, IT, ...)
 * a module; whatever libsndfile reads (WAV, OGG, FLAC, MP3, ...) a sample
 * song. The reader is read whole and closed before the call returns.
 */
TonarySong Tonary_OpenSong(TonaryCustomReader_* reader, int device, const char* deviceArguments);
/*
 * Subsongs: a MIDI song and a sample song have only subsong 0; a chiptune's
 * subsongs are its tracks, a module's its sequences. Looping restarts the
 * song (the sequence) from its start when it ends.
 */
int Tonary_Start(TonarySong song, int subsong, int loop);
int Tonary_SetSubsong(TonarySong song, int subsong);
void Tonary_Stop(TonarySong song);
void Tonary_Close(TonarySong song);
/* A paused song renders silence and keeps its place. */
void Tonary_Pause(TonarySong song);
void Tonary_Resume(TonarySong song);
void Tonary_Update(TonarySong song);
/*
 * Told that the music volume changed. The stream's gain carries the music
 * volume already, so this layer never scales samples by settings 1013 to
 * 1015 (that would square the attenuation); the call changes nothing.
 */
void Tonary_VolumeChanged(TonarySong song);
/* Non-zero from Tonary_Start until Tonary_Stop, or until FillStream gave 0. */
int Tonary_IsPlaying(TonarySong song);
int Tonary_IsLooping(TonarySong song);
int Tonary_IsMIDI(TonarySong song);
/* A line about the song; the text lives until the next call on the thread. */
const char* Tonary_GetStats(TonarySong song);
/* The last failure of the calling thread; "" when none. */
const char* Tonary_GetLastError(void);

/*
 * Streams are always 32-bit float stereo: bytes = setting 50 (KiB) * 1024,
 * the song's rate (FluidSynth: setting 11, 0 meaning 44100; modules: setting
 * 43 likewise; chiptunes 44100; sample songs their file's rate) and channels
 * +2. A null song gives 0 bytes.
 */
void Tonary_GetStreamInfo(TonarySong song, int* bufferBytes, int* sampleRate, int* channels);
/*
 * Fills the buffer (whole stereo frames of floats; a tail shorter than a
 * frame is zeroed). Non-zero while data follows: a song that does not loop
 * gives the last of its sound with a non-zero result, the rest of that buffer
 * zeroed, and 0 on the next call, from when on Tonary_IsPlaying is 0.
 */
int Tonary_FillStream(TonarySong song, void* buffer, int bytes);

/* ---- MIDI tools ----------------------------------------------------- */

typedef struct TonaryMIDISource_* TonaryMIDISource;

enum
{
	TONARY_MIDI_NONE = 0,
	TONARY_MIDI_SMF = 1, /* also RIFF RMID */
	TONARY_MIDI_MUS = 2
};
/* The MIDI kind of a file from its first bytes (32 are enough). */
int Tonary_IdentifyMIDIType(const uint8_t* header, int size);
/* A parsed MIDI song of that kind; null with an error when it does not parse. */
TonaryMIDISource Tonary_CreateMIDISource(const uint8_t* data, long size, int kind);
void Tonary_FreeMIDISource(TonaryMIDISource source);
/*
 * Writes the song as a format-0 standard MIDI file (MUS at 70 ticks a
 * quarter note of 0.5 s, its 140 Hz tick). `repeats` is how often the song is
 * written one after the other; below 1 counts as 1.
 */
int Tonary_WriteSMF(TonaryMIDISource source, const char* fileName, int repeats);
/*
 * Renders the song once, with the decay of its last notes, to a 16-bit
 * stereo RIFF WAVE file. A soundfont that names no readable file is looked up
 * through the SoundFontPath callback, then the default soundfont serves.
 * Subsong must be 0; sample rate 0 means 44100.
 */
int Tonary_MIDIDumpWave(TonaryMIDISource source, int device, const char* soundFont, const char* fileName,
	int subsong, int sampleRate);

/* ---- Settings ------------------------------------------------------- */

/*
 * Every setting is stored and clamped; the accepted value goes to `accepted`
 * (when not null). The result is non-zero only when the open song (not null)
 * is a MIDI song whose synthesizer must be rebuilt for the change: ids 9
 * (voices), 11 (sample rate), 12 (threads), 51 (device) and 2002 (soundfont),
 * each only when the value changed. Settings that FluidSynth, libxmp or libgme
 * can change while playing reach an open song at once.
 *
 * Int ids and accepted ranges (booleans 0 or 1):
 *   0 ADL chips 1..100         1 ADL emulator 0..3       2, 3 booleans
 *   4 ADL bank 0..79           5 boolean                 6 ADL volume model 0..10
 *   7 FluidSynth reverb        8 FluidSynth chorus (booleans)
 *   9 FluidSynth voices 16..4096
 *  10 FluidSynth interpolation 0, 1, 4 or 7 (others go to the next lower one)
 *  11 FluidSynth sample rate: 0 (44100) or 8000..96000
 *  12 FluidSynth threads 1..256   13 chorus voices 0..99   14 chorus type 0..1
 *  15 OPL chips 1..8          16 OPL core 0..3          17 boolean
 *  18 OPN chips 1..32         19 OPN emulator 0..3      20, 21, 22, 23 booleans
 *  24 GUS voices 16..256      25 GUS memory 0..1024 (KiB)
 *  26, 27 booleans            28 TiMidity reverb 0..4   29 reverb level 0..127
 *  30 TiMidity chorus 0..127  31, 32 booleans           33 low-pass 0..2
 *  34..38 booleans            39 key adjust -24..24     40..42 booleans
 *  43 module sample rate: 0 (44100) or 8000..96000      44 volume ramp 0..3
 *  45 module interpolation 0 nearest, 1 linear, 2 spline 46 boolean
 *  47..49 autochip values 0..1000000
 *  50 stream buffer 16..1024 (KiB, default 64)
 *  51 MIDI device (any id; the engine checks it against the device list)
 *  53 module player 0..1 (both are libxmp here)
 * Float ids and ranges:
 *  1000 FluidSynth gain 0..10          1001 reverb room size 0..1
 *  1002 reverb damping 0..1            1003 reverb width 0..100
 *  1004 reverb level 0..1              1005 chorus level 0..10
 *  1006 chorus speed 0.1..5            1007 chorus depth 0..256
 *  1008 TiMidity drum power 0..5       1009 tempo adjust 0.25..10
 *  1010 minimum sustain 0..100000      1011 chiptune stereo depth 0..1
 *  1012 module master volume 0..16 (libxmp's volume, at most 2 of it)
 *  1013 music volume 0..1, 1014 relative volume 0..100, 1015 master volume
 *       0..1: stored and reported only (see Tonary_VolumeChanged)
 * String ids: 2000 ADL bank file, 2001 FluidSynth library, 2002 soundfont,
 *  2003 OPN bank file, 2004 GUS configuration, 2005 GUS patch folder,
 *  2006 TiMidity configuration, 2007 WildMidi configuration.
 * An unknown id is stored unclamped.
 */
int ChangeMusicSettingInt(int id, TonarySong song, int value, int* accepted);
int ChangeMusicSettingFloat(int id, TonarySong song, float value, float* accepted);
int ChangeMusicSettingString(int id, TonarySong song, const char* value);

/* ---- Devices -------------------------------------------------------- */

typedef struct TonaryMidiDevice
{
	const char* Name;
	int32_t ID;
	int32_t Technology;
} TonaryMidiDevice;

/* The devices this build has: {"FluidSynth", -5, 7 (software synth)}. */
const TonaryMidiDevice* Tonary_GetMidiDevices(int* count);
/* No OPL banks in this build: 0, and names set to null. */
int Tonary_GetADLBanks(const char* const** names);

/* ---- Sound decoders ------------------------------------------------- */

typedef struct SoundDecoder SoundDecoder;

typedef enum ChannelConfig_
{
	ChannelConfig_Mono = 0,
	ChannelConfig_Stereo = 1,
	/* a file with more channels reports this, which no output takes */
	ChannelConfig_Other = 2
} ChannelConfig_;

typedef enum SampleType_
{
	SampleType_UInt8 = 0,
	SampleType_Int16 = 1
} SampleType_;

/*
 * A decoder over sound-file bytes (anything libsndfile reads). With
 * isStatic the bytes must outlive the decoder; otherwise they are copied.
 * 8-bit unsigned PCM reads as SampleType_UInt8, everything else as signed
 * 16-bit.
 */
SoundDecoder* CreateDecoder(const uint8_t* data, size_t size, int isStatic);
void SoundDecoder_GetInfo(SoundDecoder* decoder, int* sampleRate, ChannelConfig_* channels, SampleType_* type);
/* Whole frames only; 0 at the end. */
size_t SoundDecoder_Read(SoundDecoder* decoder, void* buffer, size_t bytes);
void SoundDecoder_Close(SoundDecoder* decoder);

/* The end when no tag gives one. */
#define TONARY_LOOP_NONE 0xffffffffu
/*
 * Loop tags of Ogg Vorbis, Ogg Opus and FLAC (native or in Ogg) comments:
 * LOOP_START, LOOP_END, LOOPSTART and LOOPLENGTH (end = start + length, when
 * both are in the same unit), names without regard to case. A plain integer
 * is in samples (flag 1); "h:m:s.fff", "m:s.fff" or "s.fff" are milliseconds
 * (flag 0). Without tags: start 0, end TONARY_LOOP_NONE, flags 1, result 0;
 * with any, non-zero.
 */
int FindLoopTags(const uint8_t* data, size_t size, uint32_t* start, int* startInSamples, uint32_t* end,
	int* endInSamples);

#ifdef __cplusplus
}
#endif

#endif
