// The user-interface manager and the two control bases as far as the sprites and texts use them:
// the manager's UI cameras and default font, a control's hidden state, automatic collider and
// edge updates. The controls of the interface replace this file in place.
using KorvaEngine;

[System.Serializable]
public class UICameraEntry
{
    public Camera camera;
}

public class UIManager : MonoBehaviour
{
    static UIManager s_Instance;

    public UICameraEntry[] uiCameras = new UICameraEntry[0];
    // A text asset holding a bitmap-font description, and the material its texts draw with.
    public TextAsset defaultFont;
    public Material defaultFontMaterial;

    // Whether the manager exists; never creates it.
    public static bool Exists()
    {
        return s_Instance != null;
    }

    public static UIManager instance
    {
        get { return s_Instance; }
    }

    protected virtual void Awake()
    {
        if (s_Instance == null) s_Instance = this;
    }

    protected virtual void OnDestroy()
    {
        if (s_Instance == this) s_Instance = null;
    }
}

// A control drawn by a sprite: its owned texts report their outer edges to it after every upload.
public class UISpriteControl : MonoBehaviour
{
    public bool autoCollider;
    protected bool hidden;

    public bool IsHidden()
    {
        return hidden;
    }

    public virtual void UpdateCollider()
    {
    }

    public virtual void FindOuterEdges()
    {
    }
}

// A control drawn by a mesh of its own.
public class UIMeshControl : MonoBehaviour
{
    public bool autoCollider;

    public virtual void UpdateCollider()
    {
    }
}
