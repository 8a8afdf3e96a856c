// An entity class as the game writes them: it overrides the start, awake and destroy slots,
// calls the base versions, and counts what the engine delivered.
using KorvaEngine;

namespace EntityTests
{
    public class ProbeEntity : HitFlashBehaviour
    {
        public int awakeCalls, startCalls, destroyCalls;

        protected override void Awake()
        {
            ++awakeCalls;
            base.Awake();
        }

        protected override void Start()
        {
            ++startCalls;
            base.Start();
        }

        protected override void OnDestroy()
        {
            ++destroyCalls;
            ++destroyedEntities;
            base.OnDestroy();
        }

        public static int destroyedEntities;
    }
}
