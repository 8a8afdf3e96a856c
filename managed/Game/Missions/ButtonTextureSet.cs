// The images of a HUD button: its second image shows it pressed, its third at rest.
using KorvaEngine;

public class ButtonTextureSet : MonoBehaviour
{
    public Texture first;
    public Texture pressed;
    public Texture normal;
}
