// Scripts that drive particle systems and the legacy emitter and animator.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class ParticleApi
    {
        public static string Settings(ParticleSystem system)
        {
            system.playOnAwake = false;
            return system.duration + ":" + system.loop + ":" + system.startLifetime + ":" +
                   system.isPlaying + ":" + system.particleCount;
        }

        public static void Play(ParticleSystem system, bool withChildren)
        {
            system.Play(withChildren);
        }

        public static void PlayAll(ParticleSystem system)
        {
            system.Play();
        }

        public static void StopAll(ParticleSystem system)
        {
            system.Stop();
        }

        public static void Pause(ParticleSystem system, bool withChildren)
        {
            system.Pause(withChildren);
        }

        // Copies into arrays of 10 and 40 (the second filled with a marker first).
        public static string Particles(ParticleSystem system)
        {
            ParticleSystem.Particle[] few = new ParticleSystem.Particle[10];
            int fewCount = system.GetParticles(few);
            ParticleSystem.Particle[] many = new ParticleSystem.Particle[40];
            for (int i = 0; i < many.Length; i++)
                many[i].position = new Vector3(-7, 0, 0);
            int manyCount = system.GetParticles(many);
            return fewCount + ":" + few[9].position.x + ":" + few[9].lifetime + "|" + manyCount + ":" +
                   many[24].position.x + ":" + many[25].position.x + ":" + many[39].position.x + "|" +
                   system.GetParticles(null) + ":" + system.GetParticles(new ParticleSystem.Particle[0]);
        }

        public static string Emitter(ParticleEmitter emitter)
        {
            emitter.minSize = -1;
            emitter.maxSize = 2.5f;
            bool before = emitter.emit;
            emitter.emit = false;
            return emitter.minSize + ":" + emitter.maxSize + ":" + before + ":" + emitter.emit;
        }

        public static string Animator(ParticleAnimator animator)
        {
            animator.autodestruct = true;
            string four = Api.Try(() => { animator.colorAnimation = new Color[4]; return "set"; });
            string none = Api.Try(() => { animator.colorAnimation = null; return "set"; });
            Color[] colors = new Color[5];
            for (int i = 0; i < 5; i++)
                colors[i] = new Color(0.5f, 0.5f, 0.5f, 1);
            colors[4] = new Color(2, -1, 0.2f, 0);
            animator.colorAnimation = colors;
            Color[] back = animator.colorAnimation;
            return four + "|" + none + "|" + back.Length + ":" + (back[0].r * 255).ToString("F2") + ":" +
                   back[0].a + ":" + back[4].r + ":" + back[4].g + ":" + (back[4].b * 255).ToString("F2");
        }

        public static string Destroyed(ParticleSystem system)
        {
            return Api.Try(() => system.isPlaying.ToString());
        }
    }
}
