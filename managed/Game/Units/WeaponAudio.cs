// A turret's target list. Only forgetting a target that died is here yet.
using System.Collections.Generic;
using KorvaEngine;

public class WeaponAudio : MonoBehaviour
{
    public List<GameObject> targets = new List<GameObject>();

    public void RemoveTarget(GameObject gone)
    {
        targets.Remove(gone);
    }
}
