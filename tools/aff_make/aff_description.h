// Animated meshes from a plain-text description: textured boxes and dummies placed over a number of
// frames, and zone records. One statement per line; words are separated by blanks; '#' starts a
// comment that runs to the end of the line.
//
//   frames <count> [<rate>]
//       The frame count (1 to 1000) and the frame rate in frames per second (default 25). Once, before
//       the first box or dummy.
//   box <name> <size x> <size y> <size z> <texture | none> <x> <y> <z> [<x> <y> <z>]
//       [turn <axis> <first> <last> [about <x> <y> <z> | hinge <x> <y> <z>]]
//       A box mesh of that size centred on the first placement in the first frame and on the last
//       placement (default: the first) in the last frame; frames between lie on the straight line.
//       Each face carries the whole texture. With "turn" the box turns about its middle as a dummy's
//       axes do (below), and with "about" its middle turns with it about that point. With "hinge" the
//       placements are where a point of the box lies (given from its middle, as laid before the turn):
//       the box turns about that point, which moves on the straight line (a limb hung from a joint).
//   dummy <name> <x> <y> <z> [<x> <y> <z>] [axes <X> <Z>]
//       [turn <axis> <first> <last> [about <x> <y> <z> | hinge <x> <y> <z>]]
//       A dummy: a three-vertex mesh at the placement, with its axes X = +z, Y = +y, Z = +x, as
//       graphic nodes hang on them and turn about them, or X and Z as given ("+x", "-y", ...; at right
//       angles), and Y = X x Z. Placed over the frames like a box. With "turn" its axes turn about the
//       axis named ("+x", "-y", ...; by the right hand: a positive angle about +x takes +y towards +z)
//       from the first angle in the first frame to the last in the last frame, in degrees, in equal
//       steps; with "about" its placement turns with them about that point, and with "hinge" it lies
//       that far from the placement, turned with the axes.
//   material ambient <r> <g> <b> diffuse <r> <g> <b>
//       The material of the boxes and dummies described after it, up to the next "material" line:
//       its ambient colour, the share of the map's ambient light a face takes, and its diffuse
//       colour, the share of the sun's light a face turned toward it takes; each value from 0 to 1.
//       Before the first such line both are 0.8 grey, the share the land takes of each: a face
//       turned from the sun is then as light as the land turned from it, and a soldier or a vehicle
//       beside a hut as light as its wall.
//   zone <name> [parent <zone>] [inside] <x> <y> <z> ...
//       A zone record: its points (at least one), hung under an earlier zone or at the top. An inside
//       zone (one that routes may enter) is a zone whose name contains "cross": "inside" adds
//       "_cross" to a name without it, and a name with it must say "inside".
//
// Names of boxes and dummies are unique, at most 63 characters; meshes keep the order of the lines.
#pragma once
#include <string>

#include "tools/aff_make/aff_writer.h"

namespace aff {

// Reads a description into a file record. False, with a message that names the line, for any fault.
bool ParseAffDescription(const std::string& text, AffFile* file, std::string* error);
// Reads the description file and writes the ".aff" file. False, with a message, when either fails.
bool MakeAffFromDescription(const std::string& descriptionPath, const std::string& outputPath, std::string* error);

}  // namespace aff
