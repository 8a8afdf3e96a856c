/*
 * Maps result codes to fixed English texts, sample formats to byte sizes and speaker modes to
 * channel counts. The three lookups are plain switches with no state, so they can be called in any
 * order and from any thread, and values they do not list get a fallback rather than an error.
 */
#include "audiokit/KitTypes.h"

// The texts are string literals, so callers must not free or modify them.
const char* FMOD_ErrorString(FMOD_RESULT result) {
  switch (result) {
    case FMOD_OK:
      return "No errors.";
    case FMOD_ERR_UNINITIALIZED:
      return "The audio system has not been initialized.";
    case FMOD_ERR_INITIALIZED:
      return "Cannot call this command after the audio system is initialized.";
    case FMOD_ERR_INVALID_PARAM:
      return "An invalid parameter was passed to this function.";
    case FMOD_ERR_MEMORY:
      return "Not enough memory or resources.";
    case FMOD_ERR_CHANNEL_ALLOC:
      return "Could not allocate a channel: all are in use by more important sounds.";
    case FMOD_ERR_FILE_NOTFOUND:
      return "File not found.";
    case FMOD_ERR_FILE_BAD:
      return "Error loading file.";
    case FMOD_ERR_UNSUPPORTED:
      return "The operation is not supported.";
    case FMOD_ERR_OUTPUT_INIT:
      return "Error initializing the output device.";
    case FMOD_ERR_NULL_HANDLE:
      return "A null handle was passed.";
    case FMOD_ERR_NOT_LOCKABLE:
      return "Streams cannot be locked; only samples can.";
    case FMOD_ERR_DSP_IN_USE:
      return "The DSP unit is already in use elsewhere.";
    case FMOD_ERR_USER_CALLBACK:
      return "A user callback reported an error.";
    case FMOD_ERR_FORMAT:
      return "Unsupported file or audio format.";
    case FMOD_ERR_INVALID_HANDLE:
      return "An invalid object handle was used.";
  }
  // Reached only by a value outside the enum, such as an integer cast to FMOD_RESULT.
  return "Unknown error.";
}

int FMOD_BytesPerSample(FMOD_SOUND_FORMAT format) {
  switch (format) {
    case FMOD_SOUND_FORMAT_PCM8:
      return 1;
    case FMOD_SOUND_FORMAT_PCM16:
      return 2;
    case FMOD_SOUND_FORMAT_PCM24:
      return 3;
    case FMOD_SOUND_FORMAT_PCM32:
      return 4;
    case FMOD_SOUND_FORMAT_PCMFLOAT:
      return 4;
    default:
      // ConvertSamples and OpenUserDecoder take 0 to mean an unusable format, so test the result
      // before dividing by it.
      return 0;
  }
}

int FMOD_SpeakerModeChannels(FMOD_SPEAKERMODE mode) {
  switch (mode) {
    case FMOD_SPEAKERMODE_MONO:
      return 1;
    case FMOD_SPEAKERMODE_QUAD:
      return 4;
    case FMOD_SPEAKERMODE_SURROUND:
      return 5;
    case FMOD_SPEAKERMODE_5POINT1:
      return 6;
    case FMOD_SPEAKERMODE_7POINT1:
      return 8;
    default:
      return 2;  // raw, stereo, and the matrix-encoded surround-in-stereo mode
  }
}
