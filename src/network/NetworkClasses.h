// The network area's registration point: the network manager in place of its stand-in, with
// its transfer passes. Start-up calls it after RegisterBaseClasses and before the registry
// initialises.
#pragma once

void RegisterNetworkClasses();
