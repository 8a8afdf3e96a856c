// A behaviour only the battle copy of the survival level carries: it logs, at the time it sees
// them, the money the level has earned, each enemy going down (and each one left dying, which
// holds its round open until its body goes), the turrets' shots (a burst's bullet or a mortar
// shell in flight), the roaming creature blowing up and the blast's harm to the squad, each
// soldier's health as it falls, the squad's size and members, the flow's area and its cut-scene
// camera, the defeat banner, the results panel with its texts, and the level starting again; and
// for the mix, every bullet as it leaves its gun and every blast as it goes off, with its distance
// to the listener.
using KorvaEngine;

namespace GameTests.Flow
{
    public class BattleProbe : MonoBehaviour
    {
        GameFlowController flow;
        CreatureRoamer roamer;
        ResultsPanel results;
        Vector3 roamerPosition;
        int money, enemies, squad = -1, area;
        bool squadFiring, roamerSeen, over, banner, shown, gunFiring, mortarFiring, flying;
        readonly System.Collections.Generic.Dictionary<int, float> health =
            new System.Collections.Generic.Dictionary<int, float>();
        readonly System.Collections.Generic.HashSet<int> heard = new System.Collections.Generic.HashSet<int>();
        readonly System.Collections.Generic.HashSet<int> dying = new System.Collections.Generic.HashSet<int>();
        AudioListener listener;

        void Start()
        {
            roamer = (CreatureRoamer)Object.FindObjectOfType(typeof(CreatureRoamer));
            results = (ResultsPanel)Object.FindObjectOfType(typeof(ResultsPanel));
            roamerSeen = roamer != null;
            Debug.Log(string.Format("battle probe: pieces roamer={0} gun={1} mortar={2}", roamerSeen,
                                    Object.FindObjectOfType(typeof(MachineGunTurret)) != null,
                                    Object.FindObjectOfType(typeof(MortarTurret)) != null));
        }

        static string Text(Transform t)
        {
            SpriteText text = t != null ? t.GetComponent<SpriteText>() : null;
            return text != null ? text.text : "-";
        }

        // A new bullet (squad, enemy or turret) or blast, with where it is and how far from the
        // listener.
        void LogSounds(float t)
        {
            if (listener == null) listener = (AudioListener)Object.FindObjectOfType(typeof(AudioListener));
            if (listener == null) return;
            Vector3 ear = listener.transform.position;
            foreach (Object found in Object.FindObjectsOfType(typeof(Projectile)))
                LogSound(t, ((Projectile)found).gameObject, "shot", ear);
            foreach (Object found in Object.FindObjectsOfType(typeof(AudioSource)))
            {
                GameObject holder = ((AudioSource)found).gameObject;
                if (holder.name.EndsWith("Blast(Clone)")) LogSound(t, holder, "blast", ear);
            }
        }

        void LogSound(float t, GameObject source, string kind, Vector3 ear)
        {
            if (!heard.Add(source.GetInstanceID())) return;
            Vector3 at = source.transform.position;
            Debug.Log(string.Format(
                "battle probe: {0} t={1:F3} clock={2:F3} {3} at={4:F2},{5:F2},{6:F2} distance={7:F2}", kind, t,
                Time.realtimeSinceStartup, source.name.Replace(" ", "_"), at.x, at.y, at.z, Vector3.Distance(at, ear)));
        }

        void LateUpdate()
        {
            float t = Time.time;
            LogSounds(t);
            if (flow == null)
            {
                GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
                if (holder != null) flow = holder.GetComponent<GameFlowController>();
            }
            if (LevelStats.MoneyEarned != money)
            {
                money = LevelStats.MoneyEarned;
                Debug.Log(string.Format("battle probe: money t={0:F3} earned={1}", t, money));
            }
            int dead = GameObject.FindGameObjectsWithTag(GameLiterals.DeadEnemyTag).Length;
            if (dead > enemies) Debug.Log(string.Format("battle probe: enemy down t={0:F3} dead={1}", t, dead));
            enemies = dead;
            bool bullet = GameObject.Find("Turret Bullet(Clone)") != null,
                 shell = GameObject.Find("Shell(Clone)") != null;
            if (bullet && !gunFiring) Debug.Log(string.Format("battle probe: machine gun fires t={0:F3}", t));
            if (shell && !mortarFiring) Debug.Log(string.Format("battle probe: mortar fires t={0:F3}", t));
            gunFiring = bullet;
            GameObject shot = GameObject.Find("Squad Bullet(Clone)");
            if (shot != null && !squadFiring)
                Debug.Log(string.Format("battle probe: squad fires t={0:F3} at={1}", t, shot.transform.position));
            squadFiring = shot != null;
            mortarFiring = shell;
            if (roamerSeen && roamer == null)
            {
                roamerSeen = false;
                Debug.Log(string.Format("battle probe: roamer gone t={0:F3} blast={1}", t,
                                        GameObject.Find("Roamer Blast(Clone)") != null));
            }
            else if (roamerSeen)
            {
                roamerPosition = roamer.transform.position;
            }
            foreach (GameObject enemy in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
            {
                UnitBase unit = enemy.GetComponent<UnitBase>();
                if (unit != null && unit.dying && dying.Add(enemy.GetInstanceID()))
                    Debug.Log(string.Format("battle probe: enemy dying t={0:F3} {1}", t, enemy.name));
                UnitHealth life = enemy.GetComponent<UnitHealth>();
                if (life == null) continue;
                float now = life.Current, before;
                if (health.TryGetValue(enemy.GetInstanceID(), out before) && now < before)
                    Debug.Log(string.Format("battle probe: enemy hurt t={0:F3} {1} health={2:F1}", t, enemy.name, now));
                health[enemy.GetInstanceID()] = now;
            }
            GameObject[] members = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            foreach (GameObject member in members)
            {
                UnitBase unit = member.GetComponent<UnitBase>();
                if (unit == null || unit.health == null) continue;
                float now = unit.health.Current, before;
                if (health.TryGetValue(member.GetInstanceID(), out before) && now < before)
                {
                    Vector3 at = member.transform.position;
                    Debug.Log(string.Format(
                        "battle probe: soldier hurt t={0:F3} {1} health={2:F1} at={3:F2},{4:F2} roamer={5:F2}", t,
                        member.name, now, at.x, at.z, Vector3.Distance(at, roamerPosition)));
                }
                health[member.GetInstanceID()] = now;
            }
            if (members.Length != squad)
            {
                squad = members.Length;
                Debug.Log(string.Format("battle probe: squad t={0:F3} size={1} members={2}", t, squad,
                                        string.Join(",", System.Array.ConvertAll(members, m => m.name))));
            }
            if (flow != null && flow.area != area)
            {
                area = flow.area;
                Debug.Log(string.Format("battle probe: area t={0:F3} area={1} round={2}", t, area, flow.GetRound()));
            }
            bool cutscene = flow != null && flow.cutsceneCamera != null && flow.cutsceneCamera.enabled;
            if (cutscene != flying)
            {
                flying = cutscene;
                Debug.Log(string.Format("battle probe: cut-scene camera t={0:F3} on={1}", t, flying));
            }
            bool levelOver = flow != null && flow.IsLevelOver();
            if (levelOver != over)
            {
                over = levelOver;
                Debug.Log(string.Format("battle probe: level {0} t={1:F3} round={2}", over ? "over" : "started", t,
                                        flow.GetRound()));
                if (!over) banner = false;
            }
            if (over && !banner && GameObject.Find("DefeatBanner(Clone)") != null)
            {
                banner = true;
                Debug.Log(string.Format("battle probe: defeat banner t={0:F3}", t));
            }
            bool onScreen = results != null && results.transform.parent.localPosition == Vector3.zero;
            if (onScreen && !shown)
                Debug.Log(string.Format("battle probe: results t={0:F3} score={1} round={2} time={3}", t,
                                        Text(results.scoreText), Text(results.roundText), Text(results.timeText)));
            shown = onScreen;
        }
    }
}
