// Drives an animation component through its script API and reports what it saw.
using System.Text;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class AnimationUser : MonoBehaviour
    {
        public static string Describe(Animation animation)
        {
            StringBuilder text = new StringBuilder();
            text.Append(animation.isPlaying ? "playing" : "idle");
            text.Append(" clip=" + (animation.clip != null ? animation.clip.name : "none"));
            foreach (AnimationState state in animation) text.Append(" state");
            text.Append(" play=" + animation.Play("walk"));
            text.Append(" " + animation.IsPlaying("walk") + " " + animation.isPlaying);
            text.Append(" missing=" + animation.Play("jump"));
            AnimationState walk = animation["walk"];
            text.Append(" same=" + (walk == animation["walk"]));
            text.Append(" none=" + (animation["jump"] == null));
            animation.CrossFade("run");
            animation.Blend("walk", 0.5f);
            animation.wrapMode = WrapMode.Loop;
            animation.Stop();
            text.Append(" stopped=" + !animation.isPlaying);
            return text.ToString();
        }

        // Writes the clip at the time onto the object; its x position after, or the exception.
        public static string Sample(GameObject target, AnimationClip clip, float time)
        {
            try
            {
                target.SampleAnimation(clip, time);
                return target.transform.localPosition.x.ToString("0.###");
            }
            catch (System.NullReferenceException)
            {
                return "null reference";
            }
        }

        public static string DestroyedCall(Animation animation)
        {
            try
            {
                animation.Play();
                return "no exception";
            }
            catch (System.NullReferenceException)
            {
                return "null reference";
            }
        }
    }
}
