#include "navigation/NavigationClasses.h"

void RegisterNavigationClasses() {}
