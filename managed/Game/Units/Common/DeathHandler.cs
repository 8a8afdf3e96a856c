// The one place every death of a mission is finished. Whatever died calls OnDeath with its
// object; by the victim's tag the handler credits the level and the roster, makes every other
// fighter forget the victim, hands the camera on from a fallen soldier, reports squad losses,
// starts the body's death effect, moves it to the corpse layer and removes it after the delay;
// a creature's body is only removed after the delay.
// The component itself, placed once in a mission, only finds the two objects it needs.
using System.Collections.Generic;
using KorvaEngine;

public class DeathHandler : MonoBehaviour
{
    public const int CorpseLayer = 24;
    public const float BodyMarkerDrop = 1.5f;
    public const float CreditHeight = 5.0f;
    public const int RescueObjective = 4;
    public const int SoldierDownMessage = 21;  // the hint popup's label over a fallen soldier
    public const float SoldierDownHeight = 9.0f;  // over the head (a soldier stands 7.5 tall)

    public static GameObject controllerObject;
    public static MissionController missionController;

    void Start()
    {
        controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
        GameObject mission = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        if (mission != null) missionController = mission.transform.GetComponent<MissionController>();
    }

    public static void OnDeath(GameObject victim, float destroyDelay, bool unused, int rewardKind)
    {
        if (victim == null) return;
        string victimTag = victim.tag;
        if (victimTag == GameLiterals.SquadTag)
        {
            SquadMemberDied(victim, rewardKind);
            Fade(victim, GameLiterals.SquadTag, false, destroyDelay);
            Object.Destroy(victim, destroyDelay);
        }
        else if (victimTag == GameLiterals.EnemySoldierTag || victimTag == GameLiterals.SecondEnemyTag)
        {
            EnemyDied(victim, rewardKind);
            Fade(victim, victimTag, IsDying(victim), destroyDelay);
            EnemyExploder exploder = victim.GetComponent<EnemyExploder>();
            if (exploder != null && !exploder.exploded)
            {
                // The explosion removes the body.
                exploder.ExplodeAfter(false, destroyDelay * 0.5f);
                return;
            }
            Object.Destroy(victim, destroyDelay);
        }
        else if (victimTag == GameLiterals.FirstScriptedUnitTag)
        {
            ScriptedAllyDied(victim, rewardKind);
            Fade(victim, victimTag, IsDying(victim), destroyDelay);
            Object.Destroy(victim, destroyDelay);
        }
        else if (victimTag == GameLiterals.SecondScriptedUnitTag)
        {
            FollowerDied(victim, rewardKind);
            Fade(victim, victimTag, IsDying(victim), destroyDelay);
            Object.Destroy(victim, destroyDelay);
        }
        else if (victimTag == GameLiterals.ObstacleTag)
        {
            ObjectDied(victim, rewardKind);
            Object.Destroy(victim, destroyDelay);
        }
        else if (victimTag == GameLiterals.CreatureTag)
        {
            // A dead creature's body, left in place, would stop shots and taps meant for the
            // living and pile up over the survival rounds.
            Object.Destroy(victim, destroyDelay);
        }
    }

    // A victim without a unit (a creature with an enemy's tag) counts as not dying.
    static bool IsDying(GameObject victim)
    {
        UnitBase unit = victim.GetComponent<UnitBase>();
        return unit != null && unit.dying;
    }

    static void Fade(GameObject victim, string fadeTag, bool dying, float delay)
    {
        HitFlashBehaviour flash = victim.GetComponent<HitFlashBehaviour>();
        if (flash != null) flash.PlayDeathEffect(delay, fadeTag, dying);
    }

    static void Credit(GameObject victim, int amount, int rewardKind)
    {
        LevelStats.Add(amount, victim.transform.position, CreditHeight, rewardKind);
    }

    static void ToCorpseLayer(GameObject victim)
    {
        if (victim.collider != null) victim.layer = CorpseLayer;
    }

    static void LowerBodyMarker(GameObject victim, bool lower)
    {
        Transform marker = victim.transform.Find(GameLiterals.BodyMarkerChildName);
        if (marker == null) return;
        if (!lower)
        {
            Object.Destroy(marker.gameObject);
            return;
        }
        Vector3 p = marker.position;
        p.y -= BodyMarkerDrop;
        marker.position = p;
    }

    static bool HasRescueObjective()
    {
        return missionController != null && missionController.HasRescueObjective();
    }

    // A squad member's fall is said where it happened, in a label over the body.
    static void ShowSoldierDown(GameObject victim)
    {
        if (SceneNavigator.TutorialActive) return;
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        HintPopup popup = controller != null ? controller.GetComponent<HintPopup>() : null;
        if (popup != null)
            popup.ShowAt(SoldierDownMessage, GameSettings.HintDisplayTime,
                         victim.transform.position + new Vector3(0f, SoldierDownHeight, 0f));
    }

    static void SquadMemberDied(GameObject victim, int rewardKind)
    {
        if (SceneNavigator.TutorialActive)
        {
            GameObject mission = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            GameFlowController flow = mission != null ? mission.GetComponent<GameFlowController>() : null;
            if (flow != null) flow.OnSquadMemberLost(victim.name);
        }
        ReportLoss(victim);
        ShowSoldierDown(victim);
        UnitBase unit = victim.GetComponent<UnitBase>();
        if (unit != null && !SceneNavigator.TutorialActive) Credit(victim, unit.reward, rewardKind);
        SoldierIdentity identity = victim.GetComponent<SoldierIdentity>();
        if (identity != null) SoldierStorage.MarkDead(identity.soldierId);
        foreach (GameObject o in Others(GameLiterals.EnemySoldierTag, victim))
            With<EnemyUnit>(o, e => e.RemoveTarget(victim));
        foreach (GameObject o in Others(GameLiterals.SecondEnemyTag, victim))
            With<EnemyUnit>(o, e => e.RemoveTarget(victim));
        foreach (GameObject o in Others(GameLiterals.FirstScriptedUnitTag, victim))
            With<ScriptedUnit>(o, s => s.ForgetTarget(victim));
        foreach (GameObject o in Others(GameLiterals.SimpleUnitTag, victim))
            With<SimpleUnit>(o, s => s.ForgetTarget(victim));
        ForgetAtTurrets(victim);
        SquadDeathVoice voice = (SquadDeathVoice)Object.FindObjectOfType(typeof(SquadDeathVoice));
        if (voice != null) voice.OnSquadMemberDied();
        if (HasRescueObjective())
        {
            foreach (GameObject o in GameObject.FindGameObjectsWithTag(GameLiterals.SecondScriptedUnitTag))
            {
                ScriptedUnitVariant follower = o.GetComponent<ScriptedUnitVariant>();
                if (follower != null && (follower.leader == null || follower.leader == victim)) follower.FindLeader();
            }
        }
        MusicPlayer music = controllerObject != null ? controllerObject.GetComponent<MusicPlayer>() : null;
        if (music != null && unit != null)
        {
            music.PlayCue();
            victim.tag = GameLiterals.DeadSquadTag;
        }
        HandCameraOn(victim);
        ToCorpseLayer(victim);
    }

    static void ReportLoss(GameObject victim)
    {
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        TacticalMap map = controller != null ? controller.GetComponent<TacticalMap>() : null;
        string cells = map != null ? map.EncodeCoveredCells(victim.transform.position) : "";
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[GameLiterals.SquadLossCellsKey] = cells;
        GameObject info = GameObject.FindWithTag(GameLiterals.LevelDescriptionTag);
        LevelDescriptor level = info != null ? info.GetComponent<LevelDescriptor>() : null;
        if (level == null) return;
        string eventName = GameLiterals.SquadLossEventPrefix + level.levelNumber + GameLiterals.SquadLossEventSuffix;
        FlurryBinding.LogEventWithParameters(eventName, parameters, false);
    }

    // The focus moves from the fallen soldier to the first one still alive; with none it stays.
    static void HandCameraOn(GameObject victim)
    {
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent(typeof(BattleCamera).Name) as BattleCamera : null;
        if (follow == null || follow.focus == null || follow.focus.gameObject != victim) return;
        foreach (GameObject o in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
        {
            if (o == victim) continue;
            UnitBase unit = o.GetComponent<UnitBase>();
            if (unit == null || unit.dead) continue;
            follow.focus = o.transform;
            return;
        }
    }

    static void EnemyDied(GameObject victim, int rewardKind)
    {
        UnitBase unit = victim.GetComponent<UnitBase>();
        if (unit != null)
        {
            if (!unit.noKillReward) Credit(victim, unit.reward, rewardKind);
            if (!unit.dying) victim.tag = GameLiterals.DeadEnemyTag;
            LowerBodyMarker(victim, unit.dying);
        }
        EnemyUnit enemy = victim.GetComponent<EnemyUnit>();
        if (enemy != null && !enemy.noKillReward) SoldierStorage.AddExperienceToAll((int)enemy.bonusValue);
        foreach (GameObject o in Others(GameLiterals.FirstScriptedUnitTag, victim))
            With<ScriptedUnit>(o, s => s.ForgetTarget(victim));
        ToCorpseLayer(victim);
    }

    static void ScriptedAllyDied(GameObject victim, int rewardKind)
    {
        UnitBase unit = victim.GetComponent<UnitBase>();
        if (unit != null) Credit(victim, unit.reward, rewardKind);
        LowerBodyMarker(victim, unit == null || unit.dying);
        ToCorpseLayer(victim);
    }

    static void FollowerDied(GameObject victim, int rewardKind)
    {
        UnitBase unit = victim.GetComponent<UnitBase>();
        if (unit != null) Credit(victim, unit.reward, rewardKind);
        foreach (string enemyTag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag,
                                            GameLiterals.SimpleUnitTag })
            foreach (GameObject o in Others(enemyTag, victim))
                With<EnemyUnit>(o, e => e.RemoveTarget(victim));
        ForgetAtTurrets(victim);
        if (HasRescueObjective())
        {
            ScriptedUnitVariant own = victim.GetComponent<ScriptedUnitVariant>();
            foreach (GameObject o in GameObject.FindGameObjectsWithTag(GameLiterals.SecondScriptedUnitTag))
            {
                ScriptedUnitVariant follower = o.GetComponent<ScriptedUnitVariant>();
                if (follower == null || follower.leader != victim) continue;
                if (own != null && own.leaderAssigned) follower.Follow(own.leader);
                else follower.FindLeader();
            }
        }
        LowerBodyMarker(victim, true);
        ToCorpseLayer(victim);
    }

    static void ObjectDied(GameObject victim, int rewardKind)
    {
        RewardGuard guard = victim.GetComponent<RewardGuard>();
        if (guard != null && !guard.noReward) Credit(victim, GameSettings.GetReward(rewardKind), rewardKind);
        CharacterController walker = victim.GetComponent<CharacterController>();
        if (walker != null) Object.Destroy(walker);
        LowerBodyMarker(victim, true);
    }

    static void ForgetAtTurrets(GameObject victim)
    {
        foreach (string turretTag in new[] { GameLiterals.FirstWeaponTag, GameLiterals.SecondWeaponTag })
            foreach (GameObject o in Others(turretTag, victim))
                With<TurretBase>(o, w => w.RemoveTarget(victim));
    }

    static IEnumerable<GameObject> Others(string withTag, GameObject victim)
    {
        foreach (GameObject o in GameObject.FindGameObjectsWithTag(withTag))
            if (o != victim) yield return o;
    }

    static void With<T>(GameObject o, System.Action<T> act) where T : Component
    {
        T component = o.GetComponent<T>();
        if (component != null) act(component);
    }
}
