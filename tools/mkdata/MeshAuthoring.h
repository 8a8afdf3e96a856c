// Mesh assets of a data description:
//
//     mesh "Quad" quad                   # a mesh asset in the current file: quad, cube or
//     mesh "Box" cube compressed         # triangle, stored plain or compressed (level 2)
//
// The shapes are centred on the origin with unit size, with normals and uvs, as one triangle
// list.
#pragma once

#include <string>
#include <vector>

class Mesh;

// Whether the tokens of a line are a mesh command (its first token is "mesh").
bool IsMeshCommand(const std::vector<std::string>& tokens);
// Fills mesh, made in its file by the caller, from the command; false with the reason in error.
bool AuthorMesh(const std::vector<std::string>& tokens, Mesh& mesh, std::string* error);
