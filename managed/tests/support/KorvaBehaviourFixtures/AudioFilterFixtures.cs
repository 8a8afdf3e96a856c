// Script audio filters the audio filter tests load: one scales the block and records the block
// size and channel count it saw, one throws.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class GainFilter : MonoBehaviour
    {
        public static float gain = 0.5f;
        public static int lastLength;
        public static int lastChannels;
        public static int calls;

        void OnAudioFilterRead(float[] data, int channels)
        {
            lastLength = data.Length;
            lastChannels = channels;
            ++calls;
            for (int i = 0; i < data.Length; ++i) data[i] *= gain;
        }

        public static string Seen() { return calls + " " + lastLength + " " + lastChannels; }
        public static void ResetSeen() { calls = 0; lastLength = 0; lastChannels = 0; }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            data[0] = 99.0f;
            throw new InvalidOperationException("filter failed");
        }
    }
}
