"""The scripted first level's way: its road, markers, barriers, target groups and pickups, laid
over the missions' map and grid."""
from .placement import AGEING, rifleman, structure


# The scripted first level's way north along x = 200 of the missions' map (their grid), from
# the squad's start to the exit: the seven markers, the four barriers across the way and the
# target groups beside it, as (name, z) and (name, x, z).
TRAINING_START = (200, -372)
TRAINING_EXIT = (200, -72)
TRAINING_MARKERS = [("Marker1", -352), ("Marker2", -326), ("Marker3", -276), ("Marker4", -246),
                    ("Marker5", -200), ("Marker6", -150), ("Marker7", -104)]
TRAINING_BARRIERS = [("Barrier1", -290), ("Barrier2", -214), ("Barrier3", -164), ("Barrier4", -92)]
# The missions' grid takes its obstacles from this layer (LevelTools.MissionGrid), and its cells
# are 4 units a side: a barrier's bodies are a little deeper than a cell.
TRAINING_OBSTACLE_LAYER = 20
TRAINING_BARRIER_DEPTH = 4.4


def training_marker(name, z, sphere=False):
    """A waypoint marker: its trigger, clear of the ground's body (anything entering it counts),
    and on the ground the glow its emitter shows while it is on (its particles age under an
    animator, so the glow is gone soon after the marker is turned off)."""
    x = TRAINING_START[0]
    shape = "sphere radius=3 center=0,3.2,0" if sphere else "box size=6,4,6 center=0,2.5,0"
    return ['object "%s" %d 0 %d' % (name, x, z),
            'collider "%s" %s trigger' % (name, shape),
            'rigidbody "%s" kinematic gravity=false' % name,
            'object "%s Glow" 0 0.5 0 parent "%s"' % (name, name),
            'component "%s Glow" EllipsoidParticleEmitter emit=false size=2,3.5 energy=0.6,1.2 emission=12,18 '
            'velocity=0,3,0 random=0.5,1,0.5 ellipsoid=2.5,0.2,2.5' % name,
            'component "%s Glow" ParticleRenderer material=TrainingMarkerGlow' % name,
            'component "%s Glow" %s' % (name, AGEING),
            'script "%s" EmitterToggle Glow="%s Glow"' % (name, name)]


def training_barrier(name, z):
    """A barrier across the way: two gate wings between posts, with sandbag walls out to the
    grid's edges; the wings slide apart when it opens. Every part has a body on the grid's
    obstacle layer, as deep as a row of the grid's cells (a thinner one could lie between two
    rows of cell centres and block none): the level's scan of the grid leaves the closed gate's
    cells unwalkable, and the barrier's script re-scans where the wings leave and come to rest."""
    x = TRAINING_START[0]
    lines = ['object "%s" %d 0 %d' % (name, x, z),
             'audiosource "%s" BarrierOpen playonawake=false' % name]

    def body(part, depth):
        # The box in the part's own units: its scale's depth times the size is the world depth.
        return ['collider "%s" box size=1,1,%g' % (part, TRAINING_BARRIER_DEPTH / depth),
                'set "%s" layer=%d' % (part, TRAINING_OBSTACLE_LAYER)]

    wall_length = x - 6
    for wing, side in (("A", -1), ("B", 1)):
        part = "%s Wing %s" % (name, wing)
        lines += ['object "%s" %g 1.6 0 parent "%s"' % (part, 2.6 * side, name),
                  'scale "%s" 5 3.2 0.6' % part,
                  'meshrenderer "%s" "Mission Block" "Training Gate Look"' % part,
                  'animation "%s" trainingGate%s play=false' % (part, wing)] + body(part, 0.6)
        post = "%s Post %s" % (name, wing)
        lines += ['object "%s" %g 2 0 parent "%s"' % (post, 5.6 * side, name),
                  'scale "%s" 0.8 4 0.8' % post,
                  'meshrenderer "%s" "Mission Block" "Mission Roof Look"' % post] + body(post, 0.8)
        wall = "%s Wall %s" % (name, wing)
        lines += ['object "%s" %g 0.6 0 parent "%s"' % (wall, (6 + wall_length / 2) * side, name),
                  'scale "%s" %g 1.2 1.5' % (wall, wall_length),
                  'meshrenderer "%s" "Mission Block" "Mission Sandbag Look"' % wall] + body(wall, 1.5)
    lines.append('script "%s" AnimatedBarrier partA="%s Wing A" partB="%s Wing B"' % (name, name, name))
    return lines


def training_target(texts, name, x, z, kind, hit_zone=False):
    """A target of the level's groups: a supply dump, a bunker or a rifleman who holds still; each
    with the glow over it that the level turns on, and for the first group the hit zone whose
    collider the level enables."""
    if kind == "rifleman":
        lines = [l.replace("aiActive=true", "aiActive=false") for l in rifleman(name, x, z, "EnemySoldier")]
    elif kind == "bunker":
        lines = structure(name, x, z, "Objective", "ObjectiveTarget", "Mission Structure Look", " statKind=7")
    else:
        lines = structure(name, x, z, "Objective", "ObjectiveTarget", "Mission Target Look", " statKind=7")
    if hit_zone:
        zone = texts["HitZoneChildName"]
        lines += ['object "%s" 0 2 0 parent "%s"' % (zone, name), 'collider "%s" box size=4,4,4 trigger' % zone]
    glow = texts["TargetGlowChildName"]
    lines += ['object "%s" 0 6 0 parent "%s"' % (glow, name),
              'component "%s" EllipsoidParticleEmitter emit=false size=2,3 energy=0.5,1 emission=20,30 '
              'velocity=0,2,0 random=0.5,0.5,0.5 ellipsoid=1,0.5,1' % glow,
              'component "%s" ParticleRenderer material=TrainingTargetGlow' % glow,
              'component "%s" %s' % (glow, AGEING)]
    return lines


def training_content(texts):
    """The scene lines of the scripted first level's way: its road, markers, barriers, the four
    target groups and the two pickups."""
    x0, z0 = TRAINING_START
    lines = ['mesh "Training Road" strip width=9 %d,%d;%d,%d' % (x0, z0 - 30, x0, TRAINING_EXIT[1] + 20),
             'object "Training Road" 0 0.04 0',
             'meshrenderer "Training Road" "Training Road" "Mission Road Look"']
    for i, (name, z) in enumerate(TRAINING_MARKERS):
        lines += training_marker(name, z, sphere=(name == "Marker4"))
    for name, z in TRAINING_BARRIERS:
        lines += training_barrier(name, z)
    groups = [("TargetA1", 186, -306, "dump", True), ("TargetA2", 214, -306, "dump", True),
              ("TargetB1", 192, -228, "rifleman", False), ("TargetB2", 208, -228, "rifleman", False),
              ("TargetC1", 188, -182, "bunker", False), ("TargetC2", 212, -182, "dump", False),
              ("TargetD1", 194, -122, "rifleman", False), ("TargetD2", 206, -122, "rifleman", False)]
    for name, x, z, kind, zone in groups:
        lines += training_target(texts, name, x, z, kind, zone)
    return lines
