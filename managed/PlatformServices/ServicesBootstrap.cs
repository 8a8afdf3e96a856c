// Placed in the start scene: once per run it creates the service objects from their prefabs and
// then starts the Game Center sign-in; after every level load it opens the player-services
// overlay again.
using KorvaEngine;
using PlatformServices;

public class ServicesBootstrap : MonoBehaviour
{
    public GameObject servicePrefab;
    public GameObject optionalPrefab;
    public bool createOptionalPrefab;

    public static bool servicesStarted;

    void Start()
    {
        if (servicesStarted) return;
        Create(servicePrefab);
        if (createOptionalPrefab) Create(optionalPrefab);
        GameCenterController.Authenticate();
        servicesStarted = true;
    }

    // A missing prefab is scene data gone wrong: said once, and the sign-in still starts.
    void Create(GameObject prefab)
    {
        if (prefab == null) Debug.LogError(GameLiterals.ServicesBootstrapMissingPrefab + name);
        else Instantiate(prefab);
    }

    void OnLevelWasLoaded(int level)
    {
        LantrelBindings.ActivateUI();
    }
}
