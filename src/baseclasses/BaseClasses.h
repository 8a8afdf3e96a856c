// The base area's registration point: the class-id count and the class callbacks of the 87
// classes that have their own, the kit's real classes and the stand-ins of every class not built
// yet. Start-up calls it first in RegisterAllAreaClasses; the other areas then replace stand-ins.
#pragma once

// Sets the class-id count, then records the class callbacks ("GameObject" and "Component"
// first); "Object" and "GlobalGameManager" come in through their subclasses.
void RegisterBaseClasses();
