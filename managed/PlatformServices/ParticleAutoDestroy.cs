// Removes a particle effect once its systems have finished. Only its presence, which tells a
// spawner not to schedule the removal itself, is here yet.
using KorvaEngine;

public class ParticleAutoDestroy : MonoBehaviour
{
}
