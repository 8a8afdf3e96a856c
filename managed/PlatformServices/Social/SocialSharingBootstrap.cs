// Placed in a scene: the first one to start in a run creates the social service objects from its
// prefabs and initialises both networks; later ones do nothing.
using KorvaEngine;

public class SocialSharingBootstrap : MonoBehaviour
{
    public GameObject prefabA;
    public GameObject prefabB;
    public GameObject prefabC;
    public bool createPrefabB;

    public static bool initialised;

    void Start()
    {
        if (initialised) return;
        Create(prefabA);
        if (createPrefabB) Create(prefabB);
        Create(prefabC);
        SocialSharing.InitTwitter();
        SocialSharing.InitFacebook();
        initialised = true;
    }

    void Create(GameObject prefab)
    {
        if (prefab == null) Debug.LogError(GameLiterals.ServicesBootstrapMissingPrefab + name);
        else Instantiate(prefab);
    }
}
