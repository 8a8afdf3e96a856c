// The camera component that draws the GUI elements after the camera's scene.
namespace KorvaEngine
{
    public sealed class GUILayer : Behaviour
    {
    }
}
