// Ending the SDK: at shutdown the singletons are released (the data store saves) before the
// memory they took goes away; tests reset everything between cases.
#pragma once

// Releases the edition object, the session and the data store (which saves its file), and the
// notification observers they registered.
void ReleasePlayerServices();
// ReleasePlayerServices, then every other SDK singleton and platform stand-in state back to a
// process that has not used the SDK yet (files on disk stay). Tests only.
void ResetPlayerServicesForTests();
