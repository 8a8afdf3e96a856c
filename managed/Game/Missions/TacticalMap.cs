// The controller object's overview map of the battlefield, drawn with the immediate-mode GUI:
// pulsing icons for the squad, the extraction zone and the hostages, icons with a spinning ring
// for the targets of the objectives and, once revealed, plain icons for enemies, structures and
// targets. Its area is the bounding box of the object's collider, with the corner of smallest x
// and largest z at the object's position; positions are taken when the map opens or is revealed.
// The same area's 4 x 4 cell codes name places in analytics events. In the tutorial level the
// open exit is drawn like an extraction zone.
using System.Collections.Generic;
using KorvaEngine;

public class TacticalMap : MonoBehaviour
{
    const int kCells = 4;
    const float kMargin = 0.02f;  // of the area's size, keeping icons off the map's edge

    public Transform CachedTransform;
    public Texture SquadIcon, HostageIcon, EnemyIcon, RingIcon, StructureIcon, TargetIcon, ExtractionIcon, OtherIcon;
    public Vector2[] EnemyPoints = new Vector2[0];
    public Vector2[] SecondEnemyPoints = new Vector2[0];
    public Vector2[] ThirdGroupPoints = new Vector2[0];
    public Vector2[] TargetPoints = new Vector2[0];
    public Vector2[] StructureAPoints = new Vector2[0];
    public Vector2[] StructureBPoints = new Vector2[0];
    public Vector2[] MarkedTargetPoints = new Vector2[0];
    public Vector2[] OtherPoints = new Vector2[0];
    public GameObject MissionObject;
    public MissionController Mission;
    public float IconWidth;
    public float IconHeight;
    public float RingScale = 1.5f;
    public Vector2 SquadPoint, ExtractionPoint, HostagePointA, HostagePointB;
    public Rect LastRect;
    public bool ShowEnemiesFlag;
    public bool ShowTargets = true;
    public bool ShowStructures = true;
    public bool SquadKnown = true;
    public Rect MapRect;
    public bool IsOpen;
    public bool ContentShown;
    public bool Suspended;
    public float Phase;
    public float PhaseSpeed = 8.0f;

    bool warnedEmptyArea;
    bool inSpecialLevel;
    LevelSceneScript exitScript;

    void Awake()
    {
        CachedTransform = transform;
    }

    void Start()
    {
        IconWidth = 0.08f * Screen.height;
        IconHeight = 0.08f * Screen.height;
        inSpecialLevel = Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName;
        FindMission();
    }

    void Update()
    {
        if (IsOpen) Phase = Time.realtimeSinceStartup * PhaseSpeed;
    }

    public void Open(float x, float y, float width, float height)
    {
        Suspended = false;
        MapRect = new Rect(x, y, width, height);
        IsOpen = true;
        ContentShown = true;
        Refresh();
    }

    // Reveals the general icon groups; other screens read the flag as the map's revealed state.
    public void ShowEnemies()
    {
        ShowEnemiesFlag = true;
        Refresh();
    }

    public void FindMission()
    {
        MissionObject = GameObject.Find(GameLiterals.MissionObjectName);
        if (MissionObject != null) Mission = MissionObject.GetComponent<MissionController>();
    }

    bool HasObjective(ObjectiveType value)
    {
        return Mission != null && System.Array.IndexOf(Mission.Objectives, value) >= 0;
    }

    Vector2[] PointsOf(string tag)
    {
        GameObject[] found = GameObject.FindGameObjectsWithTag(tag);
        Vector2[] points = new Vector2[found.Length];
        for (int i = 0; i < found.Length; i++)
            points[i] = WorldToMap(found[i].transform.position);
        return points;
    }

    static bool IsMarked(GameObject target)
    {
        ObjectiveTarget objective = target.GetComponent<ObjectiveTarget>();
        return objective != null && objective.statKind == ObjectiveTarget.MarkedKind;
    }

    // The objective targets that are (or are not) marked ones.
    Vector2[] TargetPointsOf(bool marked)
    {
        List<Vector2> points = new List<Vector2>();
        foreach (GameObject target in GameObject.FindGameObjectsWithTag(GameLiterals.ObjectiveTag))
            if (IsMarked(target) == marked) points.Add(WorldToMap(target.transform.position));
        return points.ToArray();
    }

    // In the tutorial level: whether its script has opened the exit. The script is looked up at
    // each refresh, so that the drawing asks it without a search.
    bool ExitOpenInSpecialLevel()
    {
        return exitScript != null && exitScript.IsExitOpen();
    }

    void FindExitScript()
    {
        exitScript = null;
        if (!inSpecialLevel) return;
        GameObject holder = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        if (holder != null) exitScript = holder.GetComponent<LevelSceneScript>();
    }

    Vector2 MeanPointOf(string tag)
    {
        GameObject[] found = GameObject.FindGameObjectsWithTag(tag);
        Vector3 sum = Vector3.zero;
        foreach (GameObject o in found)
            sum += o.transform.position;
        return WorldToMap(found.Length > 0 ? sum / found.Length : Vector3.zero);
    }

    // The snapshot the map draws from.
    public void Refresh()
    {
        Vector3 squad = Vector3.zero;
        SquadKnown = true;
        if (GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length > 0) squad = SquadSoldier.SquadCentre();
        else
        {
            GameObject marker = GameObject.FindGameObjectWithTag(GameLiterals.SquadMarkerTag);
            if (marker != null) squad = marker.transform.position;
            else SquadKnown = false;
        }
        SquadPoint = WorldToMap(squad);
        FindExitScript();
        if (ExitOpenInSpecialLevel() && MissionObject != null)
            ExtractionPoint = WorldToMap(MissionObject.transform.position);
        if (Mission == null)
        {
            FindMission();
            return;
        }
        if (Mission.Objectives.Length == 0) return;
        if (Mission.ExtractionActive) ExtractionPoint = WorldToMap(MissionObject.transform.position);
        foreach (ObjectiveType objective in Mission.Objectives)
        {
            switch (objective)
            {
                case ObjectiveType.DestroyAllTargets: TargetPoints = PointsOf(GameLiterals.ObjectiveTag); break;
                case ObjectiveType.ClearBothGroups:
                    StructureAPoints = PointsOf(GameLiterals.FirstStructureTag);
                    StructureBPoints = PointsOf(GameLiterals.SecondStructureTag);
                    break;
                case ObjectiveType.KillAllSecondEnemies:
                    SecondEnemyPoints = PointsOf(GameLiterals.SecondEnemyTag);
                    break;
                case ObjectiveType.RescueHostages: HostagePointA = MeanPointOf(GameLiterals.HostageTag); break;
                case ObjectiveType.RescueHostagesB: HostagePointB = MeanPointOf(GameLiterals.HostageTag); break;
                case ObjectiveType.ClearThirdGroup: ThirdGroupPoints = PointsOf(GameLiterals.ThirdGroupTag); break;
                case ObjectiveType.DestroyMarkedTargets: MarkedTargetPoints = TargetPointsOf(true); break;
            }
        }
        if (!ShowEnemiesFlag) return;
        EnemyPoints = PointsOf(GameLiterals.EnemySoldierTag);
        List<Vector2> others = new List<Vector2>();
        others.AddRange(PointsOf(GameLiterals.ThirdEnemyTag));
        others.AddRange(PointsOf(GameLiterals.FirstEmplacementTag));
        others.AddRange(PointsOf(GameLiterals.SecondEmplacementTag));
        OtherPoints = others.ToArray();
        ShowStructures = !HasObjective(ObjectiveType.ClearBothGroups);
        if (ShowStructures)
        {
            StructureAPoints = PointsOf(GameLiterals.FirstStructureTag);
            StructureBPoints = PointsOf(GameLiterals.SecondStructureTag);
        }
        ShowTargets = !HasObjective(ObjectiveType.DestroyAllTargets);
        if (!ShowTargets) return;
        // The marked targets are drawn by their own objective, with a ring, and only there.
        if (HasObjective(ObjectiveType.DestroyMarkedTargets)) TargetPoints = TargetPointsOf(false);
        else TargetPoints = PointsOf(GameLiterals.ObjectiveTag);
    }

    void Pulsing(Texture icon, Vector2 point)
    {
        if (icon == null) return;
        float f = 1f + 0.1f * Mathf.Sin(Phase);
        GUI.DrawTexture(
            new Rect(point.x - IconWidth * f / 2, point.y - IconHeight * f / 2, IconWidth * f, IconHeight * f), icon);
    }

    void Plain(Texture icon, Vector2[] points)
    {
        if (icon == null) return;
        foreach (Vector2 point in points)
        {
            LastRect = new Rect(point.x - IconWidth / 2, point.y - IconHeight / 2, IconWidth, IconHeight);
            GUI.DrawTexture(LastRect, icon);
        }
    }

    // Each point with its icon and a ring turning with the phase.
    void Ringed(Texture icon, Vector2[] points)
    {
        Plain(icon, points);
        if (RingIcon == null) return;
        float w = IconWidth * RingScale, h = IconHeight * RingScale;
        foreach (Vector2 point in points)
        {
            LastRect = new Rect(point.x - w / 2, point.y - h / 2, w, h);
            Vector2 pivot = new Vector2((int)(LastRect.x + w / 2), (int)(LastRect.y + h / 2));
            Matrix4x4 saved = GUI.matrix;
            RotateAroundPivot(Phase * 10f, pivot);
            GUI.DrawTexture(LastRect, RingIcon);
            GUI.matrix = saved;
        }
    }

    // The GUI matrix turned by the angle about the screen point (the managed GUI has no such call
    // yet).
    static void RotateAroundPivot(float degrees, Vector2 pivot)
    {
        Vector3 at = new Vector3(pivot.x, pivot.y, 0f);
        Matrix4x4 turn = Matrix4x4.TRS(at, Quaternion.Euler(0f, 0f, degrees), Vector3.one) *
                         Matrix4x4.TRS(-at, Quaternion.identity, Vector3.one);
        GUI.matrix = turn * GUI.matrix;
    }

    void OnGUI()
    {
        if (!IsOpen || !ContentShown || Suspended) return;
        if (SquadKnown) Pulsing(SquadIcon, SquadPoint);
        if (ExitOpenInSpecialLevel()) Pulsing(ExtractionIcon, ExtractionPoint);
        if (Mission == null || Mission.Objectives.Length == 0) return;
        if (Mission.ExtractionActive) Pulsing(ExtractionIcon, ExtractionPoint);
        foreach (ObjectiveType objective in Mission.Objectives)
        {
            switch (objective)
            {
                case ObjectiveType.DestroyAllTargets: Ringed(TargetIcon, TargetPoints); break;
                case ObjectiveType.ClearBothGroups:
                    Ringed(StructureIcon, StructureAPoints);
                    Ringed(StructureIcon, StructureBPoints);
                    break;
                case ObjectiveType.KillAllSecondEnemies: Ringed(EnemyIcon, SecondEnemyPoints); break;
                case ObjectiveType.RescueHostages: Pulsing(HostageIcon, HostagePointA); break;
                case ObjectiveType.RescueHostagesB: Pulsing(HostageIcon, HostagePointB); break;
                case ObjectiveType.ClearThirdGroup: Ringed(EnemyIcon, ThirdGroupPoints); break;
                case ObjectiveType.DestroyMarkedTargets: Ringed(TargetIcon, MarkedTargetPoints); break;
            }
        }
        if (!ShowEnemiesFlag) return;
        Plain(EnemyIcon, EnemyPoints);
        if (ShowStructures)
        {
            Plain(StructureIcon, StructureAPoints);
            Plain(StructureIcon, StructureBPoints);
        }
        if (ShowTargets) Plain(TargetIcon, TargetPoints);
        Plain(OtherIcon, OtherPoints);
    }

    public void Close()
    {
        IsOpen = false;
        ContentShown = false;
        HudButtons.ShowAll();
    }

    public void Suspend()
    {
        if (IsOpen) Suspended = true;
    }

    public void Resume()
    {
        Suspended = false;
    }

    public void ShowContent()
    {
        ContentShown = true;
    }

    public void HideContent()
    {
        ContentShown = false;
    }

    // The area's size; false without a collider, or (with one warning) when the collider has no
    // extent on x or z: every map point would be a division by zero.
    bool Area(out Vector3 corner, out Vector3 size)
    {
        corner = CachedTransform != null ? CachedTransform.position : transform.position;
        size = Vector3.zero;
        Collider area = collider;
        if (area == null) return false;
        size = area.bounds.size;
        if (size.x > 0 && size.z > 0) return true;
        if (!warnedEmptyArea) Debug.LogWarning(string.Format(GameLiterals.EmptyMapAreaWarning, name));
        warnedEmptyArea = true;
        return false;
    }

    // The map point of a world position: the area's x across the map's width, its z downwards
    // from the map's top, held 2 % inside the area's edges.
    public Vector2 WorldToMap(Vector3 position)
    {
        Vector3 p, s;
        if (!Area(out p, out s)) return Vector2.zero;
        float dx;
        if (position.x <= p.x) dx = kMargin * s.x;
        else
        {
            dx = position.x - p.x;
            if (dx > s.x) dx = s.x - kMargin * s.x;
        }
        float dz;
        if (position.z <= p.z)
        {
            dz = p.z - position.z;
            if (dz > s.z) dz = s.z - kMargin * s.z;
        }
        else dz = kMargin * s.z;
        return new Vector2(MapRect.x + dx * MapRect.width / s.x, MapRect.y + dz * MapRect.height / s.z);
    }

    // The cell code of a position: its column letter, then the separator and its row digit; an
    // axis outside the area, or on a cell border, gives nothing for that axis.
    public string EncodeCoveredCells(Vector3 position)
    {
        Vector3 p, s;
        if (!Area(out p, out s)) return "";
        float w = s.x / kCells;
        float h = s.z / kCells;
        string code = "";
        for (int k = 0; k < kCells; ++k)
        {
            if (position.x > p.x + k * w && position.x < p.x + (k + 1) * w)
            {
                code += (char)('a' + k);
                break;
            }
        }
        for (int k = 0; k < kCells; ++k)
        {
            float low = p.z - s.z + k * h;
            if (position.z > low && position.z < low + h)
            {
                code += GameLiterals.MapCellSeparator + (kCells - k);
                break;
            }
        }
        return code;
    }
}
