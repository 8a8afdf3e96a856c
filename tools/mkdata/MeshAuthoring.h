// Mesh assets of a data description:
//
//     mesh "Quad" quad                   # a mesh asset in the current file of a shape,
//     mesh "Box" cube compressed         # stored plain or compressed (level 2)
//     mesh "Floor" plane tiles=8         # the plane with its picture repeated 8 × 8 times
//     mesh "Road" strip width=8 0,0;40,10;90,0
//                                        # a flat band of the width along the points (x,z),
//                                        # u across it, v along it a unit a width's length
//
// The shapes are centred on the origin, with normals and uvs, as one triangle list: quad, cube
// and triangle of unit size, sphere of diameter 1, cylinder and capsule of diameter 1 and
// height 2 along y, and the 10 × 10 plane facing up.
#pragma once

#include <string>
#include <vector>

class Mesh;

// Whether the tokens of a line are a mesh command (its first token is "mesh").
bool IsMeshCommand(const std::vector<std::string>& tokens);
// Fills mesh, made in its file by the caller, from the command; false with the reason in error.
bool AuthorMesh(const std::vector<std::string>& tokens, Mesh& mesh, std::string* error);
// Fills mesh with a shape by its name; false with the reason in error for an unknown shape.
bool AuthorMeshShape(const std::string& name, const std::string& shape, bool compressed, Mesh& mesh,
                     std::string* error);
constexpr const char* kMeshShapes = "quad|cube|triangle|plane|sphere|cylinder|capsule";
