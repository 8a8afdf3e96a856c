// Starts an atlas sprite's animation when the scene starts: forwards, or from its end backwards.
using KorvaEngine;

namespace SpriteToolkitFixtures
{
    public class AtlasPlay : MonoBehaviour
    {
        public AtlasSprite sprite;
        public int animationIndex;
        public bool reversed;

        void Start()
        {
            if (reversed)
                sprite.PlayAnimationReversed(animationIndex);
            else
                sprite.PlayAnimation(animationIndex);
        }
    }
}
