// Sprite controls for the control tests: push buttons whose four states each show one quarter of
// the texture (so the mesh's UVs tell the state shown), transitions with a timed element, records
// for ReceivePointer, and scripts that record what a button fires and what a container hears.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace SpriteToolkitTests
{
    public static class ButtonScene
    {
        // One frame per state, state i the i-th quarter of the texture's width.
        public static AtlasAnimationSource[] QuarterStates()
        {
            AtlasAnimationSource[] states = new AtlasAnimationSource[UIPushButton.StateCount];
            for (int i = 0; i < states.Length; ++i)
            {
                states[i] = new AtlasAnimationSource(ToolkitLiterals.PushButton.StateNames[i]);
                states[i].frames = new StoredFrame[] { new StoredFrame() };
                states[i].frames[0].frameUV = new Rect(i * 0.25f, 0, 0.25f, 1);
            }
            return states;
        }

        // A 2 x 2 button at (x, y), set up before it wakes as a scene's fields are; started by
        // the frame this steps.
        public static UIPushButton Button(string name, float x, float y)
        {
            return Button<UIPushButton>(name, x, y);
        }

        // The same for a push button's subclass.
        public static T Button<T>(string name, float x, float y) where T : UIPushButton
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            holder.transform.position = new Vector3(x, y, 0);
            T button = holder.AddComponent<T>();
            button.stateAnimations = QuarterStates();
            button.width = 2;
            button.height = 2;
            holder.active = true;
            EngineHost.StepFrames(1);
            return button;
        }

        // The state whose quarter the sprite's mesh shows.
        public static int ShownState(SpriteRoot sprite)
        {
            Vector2[] uv = sprite.GetComponent<MeshFilter>().sharedMesh.uv;
            return Mathf.RoundToInt(uv[1].x / 0.25f);
        }

        // Gives the transition one scale element of the duration (a scale "to" 1: nothing moves).
        public static EZTransition Timed(EZTransition transition, float duration)
        {
            AnimationSettings element = transition.AddElement(EZAnimation.ANIM_TYPE.ScaleTween);
            element.mode = EZAnimation.VALUE_MODE.To;
            element.vector = Vector3.one;
            element.duration = duration;
            return transition;
        }

        public static EZTransition Into(UIPushButton button, UIPushButton.ButtonState state, int index)
        {
            return button.stateTransitions[(int)state].list[index];
        }

        public static POINTER_INFO Record(PointerEventKind kind, PointerDevice device)
        {
            POINTER_INFO ptr = new POINTER_INFO();
            ptr.eventKind = kind;
            ptr.device = device;
            ptr.index = device == PointerDevice.Ray ? -1 : 0;
            return ptr;
        }

        // A hit on the button's own collider, as the manager's ray gives it.
        public static POINTER_INFO Over(UIPushButton button, PointerEventKind kind, PointerDevice device)
        {
            POINTER_INFO ptr = Record(kind, device);
            Ray ray = new Ray(button.transform.position - new Vector3(0, 0, 10), Vector3.forward);
            button.collider.Raycast(ray, out ptr.hit, 100);
            return ptr;
        }
    }

    // The target script of a button: records each firing with the engine time it ran at.
    public class FireRecorder : MonoBehaviour
    {
        public readonly List<float> times = new List<float>();
        public readonly List<string> order = new List<string>();

        public void Fired()
        {
            times.Add(Time.time);
            order.Add("invoked");
        }
    }

    // A container that records what its controls relay and which parts are attached to it.
    public class RecordingContainer : RecordingControl, IControlContainer
    {
        public readonly List<GameObject> children = new List<GameObject>();

        public void AttachChild(GameObject obj) { children.Add(obj); }
        public void DetachChild(GameObject obj) { children.Remove(obj); }
        public void AttachSubject(GameObject obj) {}
        public void DetachSubject(GameObject obj) {}
    }
}
