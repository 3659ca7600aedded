#pragma once
// The room around the Mentrix cube: sectors of textured triangles, read from
// a small text file (lines end in LF or CR LF):
//
//                                    <- empty lines are skipped anywhere
//   NUMSECTORS 3
//   // Floor                         <- so are lines that begin with '/'
//   NUMPOLLIES 2
//   -1.0 -1.0 -1.0 0.0 1.0           <- one vertex: x y z u v
//   ...                                 (three lines per triangle)
//
// A count line must begin with its keyword; a vertex line may begin with
// blanks (so " // x" is no comment but a bad vertex). The file comes from
// outside, so the reader takes it all or nothing: a missing or unparsable
// count or vertex line, a negative count, more than MAX_WORLD_SECTORS
// sectors, more than MAX_SECTOR_TRIANGLES triangles in a sector, a line
// longer than MAX_WORLD_LINE bytes or a number that is not finite gives no
// sectors and a message naming the line. Counts are checked before anything
// is allocated; numbers are read the same in every locale.

#include <QIODevice>
#include <QString>

#include <vector>

namespace Zuvion {

inline constexpr int MAX_WORLD_SECTORS = 64;
inline constexpr int MAX_SECTOR_TRIANGLES = 4096;
inline constexpr int MAX_WORLD_LINE = 1024;

struct WorldVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f; // position
    float u = 0.0f, v = 0.0f;           // texture coordinate
};

struct WorldTriangle {
    WorldVertex vertex[3];
};

struct Sector {
    std::vector<WorldTriangle> triangles;
    int numTriangles() const { return static_cast<int>(triangles.size()); }
};

// Reads a world from an open device. True with the sectors; false with no
// sectors and, in *error when given, what was wrong and on which line
// (counting from 1).
bool readCubeWorld(QIODevice& device, std::vector<Sector>& sectors, QString* error = nullptr);

} // namespace Zuvion
