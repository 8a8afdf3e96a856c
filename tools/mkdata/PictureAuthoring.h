// Pictures painted by the data tool itself, for textures no file holds:
//
//     picture "White" solid 1,1,1,1           # a 4 × 4 picture of one colour
//     picture "Squad Look" palette c;c;...    # cells of 8 × 8 texels side by side, one colour
//                                             # (r,g,b,a in 0..1) each, for models whose faces
//                                             # take their colour from a cell's centre
//     picture "Field" ground size=1024 seed=3 tile=0 stones=1 grass=r,g,b sand=r,g,b road=r,g,b
//             rock=r,g,b pool=r,g,b roads=u0,v0,u1,v1,width;... water=u,v,radius;...
//             walls=u0,v0,u1,v1;... rocks=u,v,radius;... marks=u,v,radius,r,g,b;...
//                                             # a battlefield floor: grass with blades and
//                                             # patches of sand, roads, water, walls, rock
//                                             # patches and marks (a map's spots) placed in the
//                                             # picture's 0..1 coordinates; tile=1 paints a
//                                             # floor that repeats seamlessly side by side,
//                                             # stones=0 leaves out the scattered stones;
//                                             # pool is the water's colour (a pale one for ice)
//     picture "Puff" blot r,g,b,a size=64 seed=1 ragged=0.3
//                                             # a round blot, its alpha falling to a rough rim
//     picture "Pool" pond r,g,b,a size=64 seed=1 ragged=0.3
//                                             # water in a pale shore, clear beyond its rim
//     picture "Dirt" road r,g,b,a size=64 seed=1
//                                             # a dirt road along v, repeating along it, clear
//                                             # at its sides
//     picture "Stream" river r,g,b,a size=64 seed=1
//                                             # a river along v, repeating along it: water
//                                             # between sandy banks, clear at its sides
//     picture "Marker" ring r,g,b,a size=64 band=0.2 gaps=4
//                                             # a ring across the picture, its band a share of
//                                             # the radius, broken by even gaps
//     picture "Kit" cross r,g,b,a back=r,g,b,a size=32 arm=0.25 span=0.75
//                                             # a cross over a back of its own, its arms a
//                                             # share of the side wide and long
//
// The texels are RGBA, row 0 at the bottom, as the textures keep them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, bottom row first
};

// Whether the tokens of a line are a picture command (its first token is "picture").
bool IsPictureCommand(const std::vector<std::string>& tokens);
// Paints the picture of a command; false with the reason in error.
bool PaintPicture(const std::vector<std::string>& tokens, Picture* picture, std::string* error);
