// A gunner enemy at a fixed post. Only the class is here yet: a large unit, whose hit effects
// are doubled and which takes no push-back.
using KorvaEngine;

public class EnemyGunner : UnitBase
{
}
