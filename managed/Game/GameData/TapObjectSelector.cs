// Pays a fixed amount each time the player taps this object (the ray through the pointer hits an
// object of this object's name).
using KorvaEngine;

public class TapObjectSelector : MonoBehaviour
{
    public const int TapReward = 742;

    void Update()
    {
        if (!Input.GetMouseButtonDown(0)) return;
        Camera main = Camera.main;
        if (main == null) return;
        Ray ray = main.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        if (Physics.Raycast(ray.origin, ray.direction, out hit, GameSettings.RayLength) &&
            hit.collider.gameObject.name == gameObject.name)
            PlayerMoney.Add(TapReward);
    }
}
