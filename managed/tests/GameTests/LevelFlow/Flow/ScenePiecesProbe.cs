// A behaviour only the scene-pieces copy of the survival level carries: it logs when the release
// crate breaks, each change of the squad's size, when the mud's wading loop starts and stops,
// when the reinforcement drop wakes and each unit it lands, and once a second where the soldiers
// stand and at which pace they walk.
using KorvaEngine;

namespace GameTests.Flow
{
    public class ScenePiecesProbe : MonoBehaviour
    {
        UnitReleaseCrate crate;
        SlowSurfaceArea mud;
        ReinforcementDrop drop;
        bool broken, wading, dropping;
        int squad = -1, dropsLeft = -1;
        float nextReport = 1f;

        void Start()
        {
            crate = (UnitReleaseCrate)Object.FindObjectOfType(typeof(UnitReleaseCrate));
            mud = (SlowSurfaceArea)Object.FindObjectOfType(typeof(SlowSurfaceArea));
            drop = (ReinforcementDrop)Object.FindObjectOfType(typeof(ReinforcementDrop));
            Debug.Log(string.Format("scene probe: pieces crate={0} mud={1} drop={2}", crate != null, mud != null,
                                    drop != null));
            if (drop != null) dropsLeft = drop.dropsLeft;
        }

        void LateUpdate()
        {
            float t = Time.time;
            if (!broken && crate != null && crate.triggered)
            {
                broken = true;
                Debug.Log(string.Format("scene probe: crate broken t={0:F3}", t));
            }
            GameObject[] members = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            if (members.Length != squad)
            {
                squad = members.Length;
                string names = string.Join(",", System.Array.ConvertAll(members, m => m.name));
                Debug.Log(string.Format("scene probe: squad t={0:F3} size={1} members={2}", t, squad, names));
            }
            if (mud != null && mud.playing != wading)
            {
                wading = mud.playing;
                Debug.Log(string.Format("scene probe: wading {0} t={1:F3}", wading ? "on" : "off", t));
            }
            if (drop != null && drop.active != dropping)
            {
                dropping = drop.active;
                Debug.Log(string.Format("scene probe: drop active={0} t={1:F3}", dropping, t));
            }
            if (drop != null && drop.dropsLeft != dropsLeft)
            {
                dropsLeft = drop.dropsLeft;
                Debug.Log(string.Format("scene probe: landed t={0:F3} left={1}", t, dropsLeft));
            }
            if (t + 1e-4f < nextReport) return;
            nextReport += 1f;
            foreach (GameObject member in members)
            {
                UnitBase unit = member.GetComponent<UnitBase>();
                Vector3 at = member.transform.position;
                Debug.Log(string.Format(
                    "scene probe: soldier t={0:F3} {1} at={2:F2},{3:F2},{4:F2} speed={5:F0} moving={6}", t, member.name,
                    at.x, at.y, at.z, unit != null ? unit.speed : 0f, unit != null && unit.moving));
            }
        }
    }
}
