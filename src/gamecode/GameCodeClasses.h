// The game-code area's registration point: the delayed-call manager in place of its stand-in,
// and the behaviour update lists as the class set-up and tear-down of Behaviour. Start-up calls
// it after RegisterBaseClasses and before the registry initialises.
#pragma once

void RegisterGameCodeClasses();
