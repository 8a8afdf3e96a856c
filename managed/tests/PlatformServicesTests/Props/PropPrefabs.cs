// Hands the tests the level's prefabs: the recorded wall and its rubble, the crate, the barrel,
// the impact, the gate with its wings, the burst effect and the mark, and the two copies that
// report their making.
using KorvaEngine;

namespace GameTests.Props
{
    public class PropPrefabs : MonoBehaviour
    {
        public Transform wall, rubble, crate, barrel, impact, gate, burst, mark, flare, probedBurst;
    }
}
