// The player area's registration point: PreloadData in place of its stand-in, with its transfer
// passes. Start-up calls it last in RegisterAllAreaClasses.
#pragma once

void RegisterPlayerClasses();
