// Counts the activator's message on its object.
using KorvaEngine;

namespace GameTests.SceneBehaviours
{
    public class FiredReceiver : MonoBehaviour
    {
        public int fired;

        void OnActivatorFired()
        {
            fired++;
        }
    }
}
