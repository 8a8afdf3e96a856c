// Shows another texture on its object while the scripted first level runs.
using KorvaEngine;

public class TutorialTextureSwap : MonoBehaviour
{
    public Texture TutorialTexture;

    void Start()
    {
        if (SceneNavigator.TutorialActive) renderer.material.mainTexture = TutorialTexture;
    }
}
