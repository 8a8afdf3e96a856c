"""Where a mission's enemies, targets, buildings, nests, props and waves stand: the scene lines
of its content column."""
from .common import fail


# What a mission's content column may hold (kind:count), and the objectives each kind serves.
CONTENT = ("riflemen", "second", "targets", "marked", "structures", "third", "wave", "nests", "props")


# A flash's or a puff's particles age only under an animator: without one they never die and the
# flash stays floating where the gun fired. The keys keep the particles' look while they live.
AGEING = "ParticleAnimator colors=" + ";".join(["255,255,255,255"] * 5)


def rifleman(name, x, z, tag, prefab=False):
    """A rifleman: it holds its post until it sees the squad (or is shot at), then closes in and
    fires; a tap on the zone round its body sets the squad on it and rings it. A prefab one is a
    wave's."""
    kind = "prefab" if prefab else "object"
    return [
        '%s "%s" %d 0 %d' % (kind, name, x, z),
        'rotate "%s" 0 -90 0' % name,
        'set "%s" tag=%s' % (name, tag),
        'unitmodel "%s" soldier "Mission Enemy Look" height=7.5' % name,
        'collider "%s" box size=1.6,2.4,1.6 center=0,1.2,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'script "%s" UnitHealth Current=100 Maximum=100' % name,
        'script "%s" TargetMarker marker="Target Ring"' % name,
        'script "%s" PathRequester' % name,
        'script "%s" EnemyHeavyUnit aiActive=true attackMode=0 canCharge=true rewardKind=5 bulletPrefab="Enemy Bullet" '
        'shotSounds=[RifleShot] attackSounds=[EnemyRifleShot] deathSounds=[SoldierDeath] '
        'screamSounds=[EnemyScream]' % name,
        'audiosource "%s" SoldierDeath playonawake=false mindistance=110' % name,
        'animation "%s" entrance;idle;run;walk;walk2;walkaim;aim;fire;hit;throw;death;dying;deadpose;attack1;attack2;arrive;roar '
        'play=false' % name,
        '%s "HealthBar" 0 8.4 0 parent "%s"' % (kind, name),
        'script "HealthBar" HealthBar Fill="Enemy Bar Fill" Back="Bar Back" Frame="Bar Frame"',
        '%s "Gun" 0 1.2 1.2 parent "%s"' % (kind, name),
        'audiosource "Gun" RifleShot playonawake=false volume=0.6 mindistance=110',
        '%s "MuzzleFlash" 0.45 3.87 1.98 parent "Gun"' % kind,
        'component "MuzzleFlash" EllipsoidParticleEmitter emit=false size=2.4,3.6 energy=0.05,0.09 emission=120,150 '
        'velocity=0,0,4 random=0.6,0.6,0.6 ellipsoid=0.15,0.15,0.15',
        'component "MuzzleFlash" ParticleRenderer material=MissionMuzzle',
        'component "MuzzleFlash" ' + AGEING,
        # The tap zone covers the drawn soldier from his boots to his helmet (7.5 tall, 2.8 across
        # the arms), so a tap anywhere on him is a tap on him and never a walk past him.
        '%s "%s Zone" 0 3.8 0 parent "%s"' % (kind, name, name),
        'collider "%s Zone" box size=3,7.8,3' % name,
        'set "%s Zone" tag=UnitHitZone layer=TargetLayerA' % name,
    ]


# The parts of each kind of building (by its look): name suffix, position, scale, rotation about
# z and look; the squad comes from the west (-x), so slits and doors face that way.
BUILDING_PARTS = {
    # A supply dump: a stack of covered crates, a crate on top and a fuel tank lying beside it.
    "Mission Target Look": [("Look", (0, 1.3, 1), (6, 2.6, 3.6), 0, None),
                            ("Top", (0.8, 3.3, 1.2), (3.2, 1.4, 2.6), 0, "Mission Crate Look"),
                            ("Tank", (0, 1, -1.9), (1.8, 2.8, 1.8), 90, "Mission Tank Look")],
    # A marked dump: the same in red, under a red flag.
    "Mission Marked Look": [("Look", (0, 1.3, 1), (6, 2.6, 3.6), 0, None),
                            ("Top", (0.8, 3.3, 1.2), (3.2, 1.4, 2.6), 0, "Mission Crate Look"),
                            ("Tank", (0, 1, -1.9), (1.8, 2.8, 1.8), 90, "Mission Tank Look"),
                            ("Pole", (2.6, 4, 2.6), (0.15, 2.5, 0.15), 0, "Mission Slit Look"),
                            ("Flag", (1.7, 5.8, 2.6), (1.8, 1.1, 0.1), 0, "Mission Flag Look")],
    # A bunker: thick walls under a wider slab, a firing slit and sandbags before it.
    "Mission Structure Look": [("Look", (0, 1.6, 0), (6, 3.2, 6), 0, None),
                               ("Roof", (0, 3.45, 0), (6.8, 0.5, 6.8), 0, "Mission Roof Look"),
                               ("Slit", (-3.02, 2.3, 0), (0.1, 0.5, 3.6), 0, "Mission Slit Look"),
                               ("Sandbags", (-4, 0.5, 0), (1, 1, 5), 0, "Mission Sandbag Look")],
    # A hut with a pitched roof and a door.
    "Mission Third Look": [("Look", (0, 1.5, 0), (5.5, 3, 5.5), 0, None),
                           ("Roof", (0, 3.2, 0), (4.1, 4.1, 6), 45, "Mission Roof Look"),
                           ("Door", (-2.77, 1, 0), (0.1, 2, 1.4), 0, "Mission Slit Look")],
}


def structure(name, x, z, tag, script, look, extra=""):
    """A building the squad shoots down: its parts on the tap layer with its health, an enemy
    health bar and a wide ring when the squad is set on it, tagged for the objective that counts
    it, leaving rubble once destroyed."""
    lines = [
        'object "%s" %d 0 %d' % (name, x, z),
        'set "%s" tag=%s layer=TargetLayerA' % (name, tag),
        # Up to the hut's ridge and the marked dump's flag (6.4 high).
        'collider "%s" box size=6,6.6,6 center=0,3.3,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'script "%s" UnitHealth Current=150 Maximum=150' % name,
        'script "%s" %s%s wreckPrefab="Mission Rubble"' % (name, script, extra),
        'script "%s" TargetMarker marker="Target Ring" widthFactor=1.6' % name,
    ]
    for part, at, size, turn, part_look in BUILDING_PARTS[look]:
        child = "%s %s" % (name, part)
        lines += ['object "%s" %g %g %g parent "%s"' % ((child,) + at + (name,)),
                  'scale "%s" %g %g %g' % ((child,) + size)]
        if turn:
            lines.append('rotate "%s" 0 0 %g' % (child, turn))
        mesh = "Mission Drum" if part == "Tank" or part == "Pole" else "Mission Block"
        lines.append('meshrenderer "%s" "%s" "%s"' % (child, mesh, part_look or look))
    lines += ['object "HealthBar" 0 7.5 0 parent "%s"' % name,
              'script "HealthBar" HealthBar Fill="Enemy Bar Fill" Back="Bar Back" Frame="Bar Frame"']
    return lines


# An enemy emplacement's gun and its burst's bullets: a light machine gun that turns toward the
# nearest soldier within its reach and fires short, spread bursts that wound more than a rifle
# does; its nest's sandbags and the alarm it sounds while soldiers come near.
EMPLACEMENT_PARTS = [
    'picture "MissionSteelPalette" palette 0.35,0.37,0.33,1;0.25,0.27,0.25,1;0.8,0.6,0.45,1;0.1,0.1,0.1,1;'
    '0.45,0.42,0.3,1;0.3,0.3,0.3,1;0.9,0.2,0.1,1;0.6,0.6,0.62,1',
    'material "Mission Steel Look" "Sample/Lit Textured" _MainTex=MissionSteelPalette _Color=1,1,1,1',
    'audioclip "TurretBurst" ./clips/TurretBurst.wav 3d',
    'audioclip "TurretTurn" ./clips/TurretTurn.wav 3d',
    'audioclip "Alarm" ./clips/Alarm.wav 3d',
    'prefab "Nest Bullet" 0 0 0',
    'collider "Nest Bullet" sphere radius=0.3 trigger',
    'rigidbody "Nest Bullet" kinematic gravity=false',
    'prefab "Nest Hit Blood" 0 0 0 parent "Nest Bullet"',
    'component "Nest Hit Blood" EllipsoidParticleEmitter emit=false size=0.8,1.5 energy=0.2,0.35 emission=30,40 '
    'random=2,2,2 ellipsoid=0.2,0.2,0.2',
    'component "Nest Hit Blood" ParticleRenderer material=MissionBloodPuff',
    'component "Nest Hit Blood" ' + AGEING,
    'prefab "Nest Hit Dust" 0 0 0 parent "Nest Bullet"',
    'component "Nest Hit Dust" EllipsoidParticleEmitter emit=false size=1,2 energy=0.3,0.5 emission=25,35 velocity=0,2,0 '
    'random=1.5,1,1.5 ellipsoid=0.2,0.1,0.2',
    'component "Nest Hit Dust" ParticleRenderer material=MissionDustPuff',
    'component "Nest Hit Dust" ' + AGEING,
    'prefab "Nest Hit Sparks" 0 0 0 parent "Nest Bullet"',
    'component "Nest Hit Sparks" EllipsoidParticleEmitter emit=false size=0.4,0.8 energy=0.1,0.2 emission=40,60 '
    'random=5,5,5 ellipsoid=0.1,0.1,0.1',
    'component "Nest Hit Sparks" ParticleRenderer material=MissionFire',
    'component "Nest Hit Sparks" ' + AGEING,
    'script "Nest Bullet" Projectile damage=4 model="Nest Slug" impactClips=[ImpactHard] impactEffects=["Nest Hit Blood";'
    '"Nest Hit Dust";"Nest Hit Sparks";"Nest Hit Sparks";"Nest Hit Dust";"Nest Hit Dust";"Nest Hit Blood"]',
    'prefab "Nest Slug" 0 0 0 parent "Nest Bullet"',
    'scale "Nest Slug" 0.25 0.25 1.2',
    'meshrenderer "Nest Slug" "Mission Block" "Mission Marked Look"',
]


def nest(name, x, z, tag):
    """A machine-gun nest: a ring of sandbags the squad shoots down like a building, with an
    enemy gun inside that fires on soldiers within its reach. The nest carries the ring and the
    bar the squad's fire is set on; its mount, the emplacement (its tag), holds the gun, whose
    weapon tag lets the squad's deployment hand it its targets."""
    gun = "%s Gun" % name
    mount = "%s Mount" % name
    lines = [
        'object "%s" %d 0 %d' % (name, x, z),
        'set "%s" tag=StructureA layer=TargetLayerA' % name,
        # The tap box holds the sandbags and the gun up to its shield (4.4 high).
        'collider "%s" box size=6,4.6,6 center=0,2.3,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'audiosource "%s" Alarm playonawake=false volume=0.5 mindistance=20' % name,
        'script "%s" UnitHealth Current=200 Maximum=200' % name,
        'script "%s" DestructibleStructureA statsKind=12 wreckPrefab="Mission Rubble"' % name,
        'script "%s" TargetMarker marker="Target Ring" widthFactor=1.3' % name,
    ]
    for k, (bx, bz, turn) in enumerate(((-2, 0, 90), (0, 2, 0), (0, -2, 0), (2, 0, 90))):
        bag = "%s Sandbags %d" % (name, k + 1)
        lines += ['object "%s" %g 0.55 %g parent "%s"' % (bag, bx, bz, name),
                  'rotate "%s" 0 %d 0' % (bag, turn),
                  'scale "%s" 4.4 1.1 0.9' % bag,
                  'meshrenderer "%s" "Mission Drum" "Mission Sandbag Look"' % bag]
    lines += [
        'object "%s" 0 0 0 parent "%s"' % (mount, name),
        'set "%s" tag=%s' % (mount, tag),
        'object "%s" 0 0.4 0 parent "%s"' % (gun, mount),
        'rotate "%s" 0 -90 0' % gun,
        'set "%s" tag=%s' % (gun, "WeaponA" if tag == "EmplacementA" else "WeaponB"),
        'unitmodel "%s" turret "Mission Steel Look" height=4' % gun,
        'audiosource "%s" TurretTurn playonawake=false volume=0.5 mindistance=20' % gun,
        'script "%s" MachineGunTurret projectilePrefab="Nest Bullet" fireClips=[TurretBurst] range=55 reloadTime=1'
        % gun,
        # The muzzle stands out of the nest's body, so that the gun's bullets leave it.
        'object "Muzzle" 0 1.2 3.2 parent "%s"' % gun,
        'audiosource "Muzzle" TurretBurst playonawake=false volume=0.6 mindistance=110',
        'object "MuzzleFlash" 0 0 0.5 parent "Muzzle"',
        'component "MuzzleFlash" EllipsoidParticleEmitter emit=false size=2,3 energy=0.05,0.09 emission=120,150 '
        'velocity=0,0,4 random=0.6,0.6,0.6 ellipsoid=0.15,0.15,0.15',
        'component "MuzzleFlash" ParticleRenderer material=MissionMuzzle',
        'component "MuzzleFlash" ' + AGEING,
        'object "HealthBar" 0 5 0 parent "%s"' % name,
        'script "HealthBar" HealthBar Fill="Enemy Bar Fill" Back="Bar Back" Frame="Bar Frame"',
    ]
    return lines


def crate(name, x, z):
    """A wooden crate with dark bands round its middle and over its top."""
    return ['object "%s" %d 1 %d' % (name, x, z), 'scale "%s" 2 2 2' % name,
            'meshrenderer "%s" "Mission Block" "Mission Crate Look"' % name,
            'object "%s Band" 0 0 0 parent "%s"' % (name, name), 'scale "%s Band" 1.04 0.2 1.04' % name,
            'meshrenderer "%s Band" "Mission Block" "Mission Crate Band Look"' % name,
            'object "%s Strap" 0 0 0 parent "%s"' % (name, name), 'scale "%s Strap" 0.2 1.04 1.04' % name,
            'meshrenderer "%s Strap" "Mission Block" "Mission Crate Band Look"' % name]


def mission_post(level):
    """Where a mission's enemies and targets stand: north-east of the squad's deployment (60, -60),
    short of the extraction zone (200, -60), shifted a little from one level to the next. An attack
    order fires from where the squad stands, so the post stands within the squad's rifles' reach
    (about 30 to 45 units) and where the battle camera, looking north over the deployed squad,
    shows its first targets on a phone and a tablet: a player can set the squad on them by taps
    alone, without walking first."""
    return 88 + 3 * (level % 4), -48 + 4 * (level % 3 - 1)


def mission_content(where, level, objectives, delays, column):
    """The scene lines of a mission's content column (kind:count items or -): riflemen (every
    enemy), second (the second enemies), targets, marked (the marked targets among them),
    structures (pairs of the two groups), third (the third group), wave (riflemen each wave
    brings), nests (machine-gun emplacements in front of the post) and props (crates); and the
    wave spawners' lines."""
    counts = {}
    for item in ([] if column == "-" else column.split(",")):
        kind, _, count = item.partition(":")
        if kind not in CONTENT or not count.isdigit() or int(count) < 1:
            fail(where, "content is kind:count with a kind of %s" % ", ".join(CONTENT))
        counts[kind] = int(count)
    needs = {"KillAllEnemies": ("riflemen", "wave"), "KillAllSecondEnemies": ("second",),
             "DestroyAllTargets": ("targets", "marked"), "DestroyMarkedTargets": ("marked",),
             "ClearBothGroups": ("structures",), "ClearThirdGroup": ("third",), "SurviveWaves": ("wave",)}
    if column != "-":
        for objective in objectives:
            if objective in needs and not any(kind in counts for kind in needs[objective]):
                fail(where, "%s needs content of %s" % (objective, " or ".join(needs[objective])))
        if delays and "wave" not in counts:
            fail(where, "waves need wave:count")
    x, z = mission_post(level)
    lines = []
    if counts.get("riflemen"):
        lines.append("# The enemy post the squad must clear.")
        for i in range(counts["riflemen"]):
            lines += rifleman("Enemy %d" % (i + 1), x + 7 * (i % 3), z + 8 * (i // 3) - 3 * (i % 2), "EnemySoldier")
    if counts.get("second"):
        lines.append("# The second enemies, the group the squad must defeat.")
        for i in range(counts["second"]):
            lines += rifleman("Second Enemy %d" % (i + 1), x + 7 * (i % 3), z - 8 * (i // 3) + 3 * (i % 2), "EnemyAlt")
    if counts.get("targets"):
        lines.append("# The targets to destroy.")
        for i in range(counts["targets"]):
            lines += structure("Target %d" % (i + 1), x + 4 + 12 * (i % 2), z + 14 - 12 * (i // 2), "Objective",
                               "ObjectiveTarget", "Mission Target Look", " statKind=7")
    if counts.get("marked"):
        lines.append("# The marked targets.")
        for i in range(counts["marked"]):
            lines += structure("Marked Target %d" % (i + 1), x + 24, z + 14 - 14 * i, "Objective",
                               "ObjectiveTarget", "Mission Marked Look", " statKind=19")
    if counts.get("structures"):
        lines.append("# The two groups of buildings.")
        for i in range(counts["structures"]):
            lines += structure("Building A%d" % (i + 1), x + 12 * i, z + 14, "StructureA",
                               "DestructibleStructureA", "Mission Structure Look", " statsKind=12")
            lines += structure("Building B%d" % (i + 1), x + 12 * i, z - 14, "StructureB",
                               "DestructibleStructureB", "Mission Structure Look", " statsKind=12")
    if counts.get("third"):
        lines.append("# The third group: buildings that carry its mark.")
        for i in range(counts["third"]):
            name = "Group Building %d" % (i + 1)
            lines += structure(name, x + 12 * (i % 3), z + 12 - 12 * (i // 3), "StructureA",
                               "DestructibleStructureA", "Mission Third Look", " statsKind=10")
            lines += ['object "%s Mark" 0 6 0 parent "%s"' % (name, name), 'set "%s Mark" tag=GroupC' % name]
    if counts.get("nests"):
        lines.append("# The machine-gun nests before the post, the first of each pair on the north side.")
        lines += EMPLACEMENT_PARTS
        for i in range(counts["nests"]):
            lines += nest("Gun Nest %d" % (i + 1), x - 4 + 8 * (i // 2), z + 11 - 22 * (i % 2),
                          "EmplacementA" if i % 2 == 0 else "EmplacementB")
    if counts.get("props"):
        lines.append("# Crates round the post.")
        for i in range(counts["props"]):
            lines += crate("Crate %d" % (i + 1), x + 30 + 5 * (i % 2), z - 20 + 10 * i)
    # The waves come from points north-east of the post and go for the squad at once.
    waves = []
    for wave in range(len(delays)):
        name = "Wave%d" % (wave + 1)
        count = counts.get("wave", 0)
        points = ["%sPoint%d" % (name, k + 1) for k in range(max(count, 1))]
        waves += ['object "%s" %d 0 %d' % (name, x + 10 * wave, z + 30),
                  'script "%s" EffectTrigger spawners=[%s]' % (name, ";".join(points))]
        for k, point in enumerate(points):
            waves += ['object "%s" %d 0 %d' % (point, x + 10 * wave + 5 * k, z + 30 + 3 * (k % 2)),
                      'script "%s" EffectAtPosition prefab="Wave Enemy"%s' % (point, " makeAggressive=true" if count else "")]
    if counts.get("wave"):
        lines.append("# The riflemen each wave brings.")
        lines += rifleman("Wave Enemy", 0, 0, "EnemySoldier", prefab=True)
    else:
        lines += ['prefab "Wave Enemy" 0 0 0', 'set "Wave Enemy" tag=EnemySoldier']
    return lines, waves, counts


def objective_spots(level, counts):
    """Where the targets and buildings of a mission stand, as mission_content places them:
    (x, z, target|marked|building)."""
    x, z = mission_post(level)
    spots = [(x + 4 + 12 * (i % 2), z + 14 - 12 * (i // 2), "target") for i in range(counts.get("targets", 0))]
    spots += [(x + 24, z + 14 - 14 * i, "marked") for i in range(counts.get("marked", 0))]
    for i in range(counts.get("structures", 0)):
        spots += [(x + 12 * i, z + 14, "building"), (x + 12 * i, z - 14, "building")]
    spots += [(x + 12 * (i % 3), z + 12 - 12 * (i // 3), "building") for i in range(counts.get("third", 0))]
    return spots
