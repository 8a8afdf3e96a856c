// A script whose stored fields animation curves drive: floats and bools bind, an int, a hidden
// field and a nested class object do not; a Vector3's components bind inside the instance.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class AnimatedHolder
    {
        public float inner;
    }

    public class AnimatedFields : MonoBehaviour
    {
        public float speed;
        public bool visible;
        public int count;
        public Vector3 offset;
        public AnimatedHolder holder = new AnimatedHolder();
        float hidden;

        public float Hidden { get { return hidden; } set { hidden = value; } }
    }

    public class AnimatedFieldsDerived : AnimatedFields
    {
        public float extra;
    }
}
