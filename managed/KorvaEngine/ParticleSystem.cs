// The modular particle system as scripts drive it: play, stop and pause (by default together with
// the particle systems below it), its main settings and a copy of its live particles.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class ParticleSystem : Component
    {
        // One live particle, in the system's own storage order (80 bytes); the engine fills
        // every field, scripts read the ones the properties show.
#pragma warning disable 169
        public struct Particle
        {
            Vector3 m_Position;
            Vector3 m_Velocity;
            Vector3 m_AnimatedVelocity;
            Vector3 m_AxisOfRotation;
            float m_Rotation;
            float m_AngularVelocity;
            float m_Size;
            Color32 m_Color;
            float m_RandomValue;
            float m_Lifetime;
            float m_StartLifetime;
            float m_EmitAccumulator;

            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
            public float size { get { return m_Size; } set { m_Size = value; } }
            public float rotation { get { return m_Rotation; } set { m_Rotation = value; } }
            public float angularVelocity { get { return m_AngularVelocity; } set { m_AngularVelocity = value; } }
            public Color32 color { get { return m_Color; } set { m_Color = value; } }
            public float randomValue { get { return m_RandomValue; } set { m_RandomValue = value; } }
        }
#pragma warning restore 169

        public extern float duration
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool playOnAwake
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float startLifetime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int particleCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Copies min(particleCount, particles.Length) particles to the front of the array and
        // answers how many; the rest of the array keeps what it held.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetParticles(Particle[] particles);

        public void Play()
        {
            Play(true);
        }

        public void Play(bool withChildren)
        {
            if (withChildren)
            {
                foreach (ParticleSystem system in CollectParticleSystems(this))
                    Internal_Play(system);
            }
            else
            {
                Internal_Play(this);
            }
        }

        public void Stop()
        {
            Stop(true);
        }

        public void Stop(bool withChildren)
        {
            if (withChildren)
            {
                foreach (ParticleSystem system in CollectParticleSystems(this))
                    Internal_Stop(system);
            }
            else
            {
                Internal_Stop(this);
            }
        }

        public void Pause()
        {
            Pause(true);
        }

        public void Pause(bool withChildren)
        {
            if (withChildren)
            {
                foreach (ParticleSystem system in CollectParticleSystems(this))
                    Internal_Pause(system);
            }
            else
            {
                Internal_Pause(this);
            }
        }

        // The root followed by the systems below it; null for a missing root.
        static ParticleSystem[] CollectParticleSystems(ParticleSystem root)
        {
            if (root == null)
                return null;
            List<ParticleSystem> systems = new List<ParticleSystem>();
            systems.Add(root);
            CollectChildParticleSystems(root.transform, systems);
            return systems.ToArray();
        }

        // Children with a particle system, depth first; a child without one ends its branch.
        static void CollectChildParticleSystems(Transform transform, List<ParticleSystem> systems)
        {
            int count = transform.childCount;
            for (int i = 0; i < count; i++)
            {
                Transform child = transform.GetChild(i);
                ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                if (system == null)
                    continue;
                systems.Add(system);
                CollectChildParticleSystems(child, systems);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Play(ParticleSystem self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Stop(ParticleSystem self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Pause(ParticleSystem self);
    }
}
