#include "baseclasses/Behaviour.h"

IMPLEMENT_OBJECT_CLASS(Behaviour, true)
