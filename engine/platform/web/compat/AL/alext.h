/* <AL/alext.h> for the browser build: emscripten's OpenAL ships al.h and
   alc.h only. The audio backend asks for the device clock extension, which
   Web Audio's OpenAL does not offer; these are its declarations. */
#pragma once
#if __has_include_next(<AL/alext.h>)
#include_next <AL/alext.h>
#else
#include <stdint.h>

#include <AL/al.h>
#include <AL/alc.h>

typedef int64_t ALCint64SOFT;
typedef uint64_t ALCuint64SOFT;
#define ALC_DEVICE_CLOCK_SOFT 0x1600
#define AL_SOURCE_DISTANCE_MODEL 0x200
typedef void (*LPALCGETINTEGER64VSOFT)(ALCdevice* device, ALCenum pname, ALCsizei size, ALCint64SOFT* values);
#endif
