// Audio scripts the audio API tests call.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class AudioScripts
    {
        static void Half(float[] data)
        {
            for (int i = 0; i < data.Length; ++i) data[i] = 0.5F;
        }

        public static string ReadScriptClip()
        {
            AudioClip clip = AudioClip.Create("tone", 1000, 2, 44100, false, false, Half);
            float[] data = new float[100];
            clip.GetData(data, 10);
            int frames = 0;
            for (int i = 0; i < data.Length; ++i) if (data[i] == 0.5F) ++frames;
            return clip.samples + " " + clip.channels + " " + clip.frequency + " " + data[0] + " " +
                   data[99] + " " + frames / clip.channels;
        }

        public static string BadClip()
        {
            try
            {
                AudioClip.Create("bad", 100, 0, 44100, false, false);
                return "created";
            }
            catch (ArgumentException)
            {
                return "ArgumentException";
            }
        }

        public static string Volumes(AudioSource source)
        {
            source.volume = 1.5F;
            float high = source.volume;
            source.volume = -1.0F;
            float low = source.volume;
            source.PlayOneShot(null);
            return high + " " + low + " " + source.maxDistance + " " + source.isPlaying;
        }
    }
}
