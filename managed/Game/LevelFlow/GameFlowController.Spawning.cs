// The spawning side of the flow: waves drawn from the round's budget at points in a distance
// band around the squad, each unit entering with a pooled effect and its entrance clip before it
// is switched on with the round's bonuses; bonus units and health pickups on their own timers.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public partial class GameFlowController
{
    const float EnemyRevealFraction = 0.085f;
    const float CreatureRevealFraction = 0.06f;
    const float EntranceWithoutClip = 1.5f;
    const float EngagedRange = 1000f;

    void CreateEffectPools()
    {
        enemyEntranceEffects = CreatePool(enemyEntranceEffectPrefab);
        creatureEntranceEffects = CreatePool(creatureEntranceEffectPrefab);
        poolsCreated = true;
    }

    GameObject[] CreatePool(GameObject template)
    {
        GameObject[] pool = new GameObject[effectPoolSize];
        if (template == null) return pool;
        for (int i = 0; i < pool.Length; ++i)
        {
            pool[i] = (GameObject)Instantiate(template, parkingPosition, template.transform.rotation);
            // The copy woke playing; it waits silent until a wave takes it.
            foreach (ParticleSystem system in pool[i].GetComponentsInChildren<ParticleSystem>())
            {
                system.playOnAwake = false;
                system.Stop();
            }
        }
        return pool;
    }

    public static void InitBonusBag()
    {
        bonusBag = new ShuffleBag();
        bonusBag.Add(1, 15);
        bonusBag.Add(2, 50);
        bonusBag.Add(3, 25);
        bonusBag.Add(5, 10);
    }

    public static void InitPickupBag()
    {
        pickupBag = new ShuffleBag();
        pickupBag.Add(1, 15);
    }

    public float RandomBonusInterval()
    {
        return Random.Range(bonusIntervalMin, bonusIntervalMax);
    }

    public float RandomPickupInterval()
    {
        return Random.Range(pickupIntervalMin, pickupIntervalMax);
    }

    public int RemainingBudget()
    {
        int sum = 0;
        foreach (int left in budget)
            sum += left;
        return sum;
    }

    // The elements in random order: each gets a distinct random key, and they are ordered by it.
    // The keys come from 1 to 999, or from twice the element count for longer arrays, so that a
    // free key is always found quickly.
    public static int[] ShuffleArray(int[] array)
    {
        return GameUtility.ShuffleByKeys(array, Mathf.Max(GameUtility.kMaxShuffleLength, 2 * array.Length));
    }

    public void SpawnWaveIfBudgetLeft()
    {
        if (RemainingBudget() <= 0) return;
        int count = Random.Range(waveSizeMin, waveSizeMax);
        SpawnWave(count, GameObject.FindWithTag(GameLiterals.SquadTag));
    }

    public void SpawnWave(int count, GameObject target)
    {
        int[] wave = new int[EnemyTypes];
        if (count > RemainingBudget())
        {
            for (int k = 0; k < EnemyTypes; ++k)
            {
                wave[k] = budget[k];
                budget[k] = 0;
            }
        }
        else
        {
            List<int> types = new List<int>();
            for (int k = 0; k < EnemyTypes; ++k)
                for (int n = 0; n < budget[k]; ++n)
                    types.Add(k + 1);
            int[] drawn = ShuffleArray(types.ToArray());
            for (int i = 0; i < count; ++i)
            {
                wave[drawn[i] - 1] += 1;
                budget[drawn[i] - 1] -= 1;
            }
        }
        bool last = RemainingBudget() <= 0;
        Vector3 reference = target != null ? target.transform.position : Vector3.zero;
        int[] points = ChooseWavePoints(count, reference);

        int leaderType = Random.Range(0, EnemyTypes);
        int slot = 0;
        for (int k = 1; k <= EnemyTypes; ++k)
        {
            int leaderIndex = Random.Range(0, wave[k - 1]);
            for (int j = 0; j < wave[k - 1]; ++j)
            {
                float delay = Random.Range(0f, 1f);
                if (leaderType == k - 1 && j == leaderIndex) delay = 0f;
                StartCoroutine(SpawnStep(k, delay, slot, target, points, last));
                slot += 1;
            }
        }
    }

    // The indices of count wave points: in shuffled order, first those within the band around the
    // reference, then the farther ones, then the nearer; entries left over stay at point 0.
    public int[] ChooseWavePoints(int count, Vector3 reference)
    {
        int[] chosen = new int[count];
        int[] order = new int[wavePoints.Length];
        for (int i = 0; i < order.Length; ++i)
            order[i] = i;
        order = ShuffleArray(order);
        int filled = 0;
        for (int pass = 0; pass < 3 && filled < count; ++pass)
        {
            foreach (int index in order)
            {
                if (filled >= count) break;
                if (wavePoints[index] == null) continue;
                float d = Vector3.Distance(wavePoints[index].transform.position, reference);
                bool inPass = pass == 0   ? d >= nearDistance && d <= farDistance
                              : pass == 1 ? d > farDistance
                                          : d < nearDistance;
                if (inPass) chosen[filled++] = index;
            }
        }
        return chosen;
    }

    // The template of one unit of an enemy type; type 2 takes its variant by the draw.
    public GameObject TemplateOfType(int type, float variantDraw)
    {
        switch (type)
        {
            case 1: return creaturePrefab;
            case 2:
                if (variantDraw < variantWeightA) return enemyPrefab2a;
                if (variantDraw < variantWeightA + variantWeightB) return enemyPrefab2b;
                return enemyPrefab2c;
            case 3: return enemyPrefab3;
            case 4: return enemyPrefab4;
            case 5: return enemyPrefab5;
        }
        return null;
    }

    IEnumerator SpawnStep(int type, float delay, int slot, GameObject target, int[] points, bool last)
    {
        yield return new WaitForSeconds(delay);
        GameObject point = slot < points.Length && points[slot] < wavePoints.Length ? wavePoints[points[slot]] : null;
        GameObject template = TemplateOfType(type, type == 2 ? Random.value : 0f);
        if (point == null || template == null) yield break;
        GameObject unit = (GameObject)Instantiate(template, point.transform.position, point.transform.rotation);
        Transform reveal =
            unit.transform.Find(type == 1 ? GameLiterals.CreatureRevealChildName : GameLiterals.EnemyRevealChildName);
        if (reveal != null && reveal.renderer != null) reveal.renderer.enabled = false;
        if (target != null) unit.transform.LookAt(target.transform);
        Entrance(unit, slot + 1, point.transform.position, last, type == 1);
    }

    void Entrance(GameObject unit, int order, Vector3 position, bool last, bool creature)
    {
        GameObject[] pool = creature ? creatureEntranceEffects : enemyEntranceEffects;
        if (pool != null && order < effectPoolSize && order < pool.Length && pool[order] != null)
        {
            GameObject effect = pool[order];
            effect.transform.position = position;
            ParticleSystem system = effect.GetComponent<ParticleSystem>();
            if (system != null)
            {
                system.Play();
                StartCoroutine(ParkEffect(effect, system.duration + system.startLifetime));
            }
        }
        Animation clips = unit.animation;
        AnimationState entrance = clips != null ? clips[GameLiterals.EntranceClip] : null;
        if (entrance != null)
        {
            clips.CrossFade(GameLiterals.EntranceClip);
            float length = entrance.length;
            Transform reveal = unit.transform.Find(creature ? GameLiterals.CreatureRevealChildName
                                                            : GameLiterals.EnemyRevealChildName);
            StartCoroutine(
                SetRendererAfter(reveal, length * (creature ? CreatureRevealFraction : EnemyRevealFraction)));
            StartCoroutine(ActivateAfter(unit, length, last, creature));
        }
        else
        {
            StartCoroutine(ActivateAfter(unit, EntranceWithoutClip, last, creature));
        }
    }

    IEnumerator ParkEffect(GameObject effect, float delay)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null) effect.transform.position = parkingPosition;
    }

    IEnumerator SetRendererAfter(Transform part, float delay)
    {
        yield return new WaitForSeconds(delay);
        if (part != null && part.renderer != null) part.renderer.enabled = true;
    }

    IEnumerator ActivateAfter(GameObject unit, float delay, bool last, bool creature)
    {
        yield return new WaitForSeconds(delay);
        if (creature)
            ActivateCreature(unit, last);
        else
            ActivateEnemy(unit, last);
    }

    public void ActivateEnemy(GameObject unit, bool last)
    {
        if (last) allSpawned = true;
        EnemyHeavyUnit heavy = unit != null ? unit.GetComponent<EnemyHeavyUnit>() : null;
        if (heavy == null) return;
        unit.layer = LayerMask.NameToLayer(GameLiterals.EnemyLayer);
        heavy.aiActive = true;
        heavy.retargetTimer = 0;
        heavy.closeRange = EngagedRange;
        heavy.alerted = true;
        if (round < escalationStartRound) return;
        if (heavy.attackMode != EnemyHeavyUnit.FlameMode)
        {
            heavy.meleeDamage += statBonusA;
            heavy.blastDamage += statBonusA;
        }
        heavy.normalSpeed += statBonusB;
        UnitHealth health = unit.GetComponent<UnitHealth>();
        if (health != null)
        {
            health.Maximum = health.Current + healthBonus;
            health.Current = health.Maximum;
        }
    }

    public void ActivateCreature(GameObject unit, bool last)
    {
        if (last) allSpawned = true;
        CreatureChaser creature = unit != null ? unit.GetComponent<CreatureChaser>() : null;
        if (creature == null) return;
        unit.layer = LayerMask.NameToLayer(GameLiterals.CreatureLayer);
        creature.active = true;
        if (round < escalationStartRound) return;
        creature.attackCooldown += statBonusA;
        creature.moveSpeed += statBonusB;
    }

    public void RequestBonusSpawn()
    {
        if (bonusSpawnPending) return;
        bool anyFree = false;
        foreach (bool free in bonusPointFree)
            anyFree |= free;
        if (!anyFree) return;
        bonusSpawnPending = true;
        bonusCountdown = RandomBonusInterval();
    }

    public void ReleaseBonusPoint(int index)
    {
        if (index >= 0 && index < bonusPointFree.Length) bonusPointFree[index] = true;
        if (bonusSpawnPending) return;
        bonusSpawnPending = true;
        bonusCountdown = RandomBonusInterval();
    }

    void TickBonusSpawn(float dt)
    {
        if (!bonusSpawnPending || bonusSpawnsDone >= bonusSpawnMax) return;
        if (bonusCountdown > 0)
        {
            bonusCountdown -= dt;
            return;
        }
        bonusCountdown = RandomBonusInterval();
        int point = ChooseBonusPoint();
        if (point < 0) return;
        bonusPointFree[point] = false;
        bonusSpawnsDone += 1;
        SpawnAtBonusPoint(point);
        bonusSpawnPending = false;
    }

    // A free bonus point: the only one; of two, a drawn one or else the other; of more, a drawn
    // free one. -1 when there is none.
    int ChooseBonusPoint()
    {
        int n = Mathf.Min(bonusPoints.Length, bonusPointFree.Length);
        if (n == 0) return -1;
        if (n == 1) return 0;
        if (n == 2)
        {
            int drawn = Random.Range(0, 2);
            return bonusPointFree[drawn] ? drawn : 1 - drawn;
        }
        List<int> free = new List<int>();
        for (int i = 0; i < n; ++i)
            if (bonusPointFree[i]) free.Add(i);
        return free.Count > 0 ? free[Random.Range(0, free.Count)] : -1;
    }

    public void SpawnAtBonusPoint(int index)
    {
        lastBonusKind = bonusBag != null ? bonusBag.Next() : 0;
        if (unitSpawner != null && index >= 0 && index < bonusPoints.Length && bonusPoints[index] != null)
        {
            Vector3 position = bonusPoints[index].transform.position;
            bool spawned = true;
            switch (lastBonusKind)
            {
                case 1: unitSpawner.SpawnUnit3(true, position, index); break;
                case 2: unitSpawner.SpawnUnit2(true, position, index); break;
                case 3: unitSpawner.SpawnUnit1(true, position, index); break;
                case 5: unitSpawner.SpawnUnit4(true, position, index); break;
                default: spawned = false; break;
            }
            if (spawned && controllerObject != null)
            {
                MissionEventRelay relay = controllerObject.GetComponent<MissionEventRelay>();
                if (relay != null) relay.PlayArrivalSound();
            }
        }
        StartCoroutine(AnnounceBonusSpawn(0f));
    }

    IEnumerator AnnounceBonusSpawn(float delay)
    {
        yield return new WaitForSeconds(delay);
        HintPopup popup = Popup();
        if (popup != null) popup.ShowNumbered(BonusMessage, GameSettings.MessageDisplayTime, round);
        messageCooldown = messageCooldownTime;
    }

    void TickPickups(float dt)
    {
        if (!pickupsEnabled || pickupsDone >= pickupMax) return;
        if (pickupCountdown > 0)
        {
            pickupCountdown -= dt;
            return;
        }
        pickupCountdown = RandomPickupInterval();
        pickupsDone += 1;
        SpawnPickup();
    }

    public void SpawnPickup()
    {
        lastPickupKind = pickupBag != null ? pickupBag.Next() : 0;
        if (controllerObject == null || pickupPoints.Length == 0) return;
        LootMarker loot = controllerObject.GetComponent<LootMarker>();
        Transform template = loot != null ? loot.GetPrefab(lastPickupKind) : null;
        GameObject point = pickupPoints[Random.Range(0, pickupPoints.Length)];
        if (template == null || point == null) return;
        GameObject pickup =
            ((Transform)Instantiate(template, point.transform.position + pickupOffset, transform.rotation)).gameObject;
        if (!pickup.CompareTag(GameLiterals.PickupTag)) pickup.tag = GameLiterals.PickupTag;
        HealthPickup health = pickup.GetComponent<HealthPickup>();
        if (health != null) health.Activate(true);
    }
}
