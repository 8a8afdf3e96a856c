// Puts the font in place of its stand-in.
#pragma once

void RegisterTextClasses();
