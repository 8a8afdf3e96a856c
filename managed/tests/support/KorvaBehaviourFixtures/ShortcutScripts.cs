// Scripts that read the shortcut properties of a scene object and of one of its components.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class ShortcutApi
    {
        static string Kind(Object found)
        {
            return found == null ? "null" : found.GetType().Name;
        }

        public static string FromObject(GameObject gameObject)
        {
            return string.Join(" ", new string[] {
                Kind(gameObject.rigidbody), Kind(gameObject.camera), Kind(gameObject.light),
                Kind(gameObject.animation), Kind(gameObject.constantForce),
                Kind(gameObject.audio), Kind(gameObject.collider) });
        }

        public static string FromComponent(Component component)
        {
            return string.Join(" ", new string[] {
                Kind(component.rigidbody), Kind(component.camera), Kind(component.light),
                Kind(component.animation), Kind(component.audio), Kind(component.collider) });
        }

        public static string Gui(GameObject gameObject, Component component)
        {
            return string.Join(" ", new string[] {
                Kind(gameObject.guiText), Kind(gameObject.guiElement), Kind(gameObject.guiTexture),
                Kind(component.guiText), Kind(component.guiTexture) });
        }

        public static string Renderers(GameObject gameObject, Component component, Mesh mesh,
                                       Transform bone)
        {
            SkinnedMeshRenderer skinned = (SkinnedMeshRenderer) gameObject.renderer;
            skinned.sharedMesh = mesh;
            skinned.bones = new Transform[] { bone, null };
            return Kind(gameObject.renderer) + " " + Kind(component.renderer) + " " +
                (skinned.sharedMesh == mesh);
        }

        public static string Particles(GameObject gameObject, Component component)
        {
            return Kind(gameObject.particleEmitter) + " " + Kind(component.particleEmitter) + " " +
                Kind(component.particleSystem);
        }

        public static string NetworkAndJoint(GameObject gameObject)
        {
            return Kind(gameObject.networkView) + " " + Kind(gameObject.hingeJoint);
        }

        public static string Detached(Component component)
        {
            return Api.Try(() => Kind(component.rigidbody));
        }
    }
}
