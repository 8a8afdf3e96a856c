// On its first frame switches a list of object trees off and one object tree on.
using KorvaEngine;

public class ActivationToggle : MonoBehaviour
{
    public GameObject[] deactivateList;
    public GameObject activateObject;
    public bool pending = true;

    void Update()
    {
        if (!pending) return;
        pending = false;
        if (deactivateList != null)
            foreach (GameObject tree in deactivateList)
                if (tree != null) tree.SetActiveRecursively(false);
        if (activateObject != null) activateObject.SetActiveRecursively(true);
    }
}
