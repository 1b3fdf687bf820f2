/*
 * Turns a line-based text description into an AffFile. ParseAffDescription runs a fresh Parser,
 * whose Parse splits each line into words and hands it to the reader for its first word. Those
 * readers collect the frame count and rate, the current material, the placed boxes and dummies and
 * the zone lines, checking each statement as it is read; 'frames' must come before any mesh. Only
 * when every line has parsed does Build lay out the file: the textures, one name string per mesh,
 * then for each frame one mesh per described line, built from the interpolated placement and turn,
 * with later frames referring back to frame 0 for what does not change. MakeAffFromDescription
 * adds reading the text file and writing the result with WriteAff.
 */
#include "tools/aff_make/aff_description.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace aff {

namespace {

// The messages in Frames and Name spell out 1000 and 63, so they change together with these
// limits.
constexpr u32_t kMaxFrames = 1000;
constexpr size_t kMaxNameLength = 63;
// The material of meshes described before any "material" line: the land's lightmap gives both the
// ambient and the sun's light 0.8 of the map's colours, and a mesh standing on it takes the same.
constexpr float kDefaultAmbient = 0.8f;
constexpr float kDefaultDiffuse = 0.8f;

// Copied into each Placed when its line is read, so a later "material" line leaves earlier meshes
// as they were.
struct Colours {
    float ambient[3] = {kDefaultAmbient, kDefaultAmbient, kDefaultAmbient};
    float diffuse[3] = {kDefaultDiffuse, kDefaultDiffuse, kDefaultDiffuse};
};

// One box or dummy line as read, before it is expanded into a mesh per frame.
struct Placed {
    enum Kind { Box, Dummy } kind;
    std::string name;
    Vector3 size;
    std::string texture;  // empty: none
    // Placements for frame 0 and the last frame; Along puts the frames between on the straight
    // line, and last equals first when the line gives one placement.
    Vector3 first;
    Vector3 last;
    // A dummy's axes X and Z (Y = X x Z): by default X = +z, Z = +x.
    Vector3 axisX{0.0f, 0.0f, 1.0f};
    Vector3 axisZ{1.0f, 0.0f, 0.0f};
    // A dummy that turns over the frames: about the unit axis, from the first angle to the last
    // (degrees), its placement about the pivot when one is given.
    bool turns = false;
    // Set by Axis, so one component is +1 or -1 and the others 0: the unit axis Turned needs.
    Vector3 turnAxis{};
    float turnFirst = 0.0f;
    float turnLast = 0.0f;
    bool pivots = false;
    Vector3 pivot{};
    // Or a point of its own (from its middle, as laid before the turn) that the placement gives and
    // it turns about: a limb hung from a moving joint, or tipping over an edge that slides.
    bool hinged = false;
    Vector3 hinge{};
    // The material in force where it was described.
    Colours colours{};
};

// v turned about the unit axis k by the angle (radians), by the right hand.
Vector3 Turned(const Vector3& v, const Vector3& k, float angle)
{
    // The result is v cos + (k x v) sin + k (k . v)(1 - cos). Example: v = +y, k = +x, 90 degrees
    // gives across = (0, 0, 1) and along = 0, so the result is +z.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float along = (k.x * v.x + k.y * v.y + k.z * v.z) * (1.0f - c);
    const Vector3 across{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    return {v.x * c + across.x * s + k.x * along, v.y * c + across.y * s + k.y * along,
            v.z * c + across.z * s + k.z * along};
}

// A zone line as read; the name already carries any "_cross" that Zone added, and the parent name
// becomes an index only in Build.
struct ZoneLine {
    std::string name;
    std::string parent;
    bool inside = false;
    std::vector<Vector3> points;
};

// Used once: its members build up over a single Parse call, and ParseAffDescription makes a new
// one each time.
class Parser {
public:
    bool Parse(const std::string& text, AffFile* file, std::string* error)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // Counts from 1 so that Fail can name the line; blank and comment-only lines are
            // counted too.
            ++m_line;
            // Everything from the first '#' is dropped before splitting, so a '#' inside a word
            // also ends the line.
            const size_t comment = line.find('#');
            if (comment != std::string::npos)
                line.erase(comment);
            std::istringstream wordStream(line);
            // Splits on any whitespace; the words stay in m_words for Statement and every reader
            // it calls, which index into them.
            m_words.assign(std::istream_iterator<std::string>(wordStream), std::istream_iterator<std::string>());
            if (m_words.empty())
                continue;
            if (!Statement())
                return Fail(error);
        }
        // Checked after the last line; m_line is cleared so that the message carries no line
        // number.
        if (m_placed.empty()) {
            m_message = "no box or dummy described";
            m_line = 0;
            return Fail(error);
        }
        // Reached only on a fully valid description, so Build has no error path; on any failure
        // *file is left untouched.
        Build(file);
        return true;
    }

private:
    bool Fail(std::string* error) const
    {
        // A null error pointer is allowed; the message is then dropped.
        if (error)
            *error = m_line > 0 ? "line " + std::to_string(m_line) + ": " + m_message : m_message;
        return false;
    }

    // Records the message and returns false, so every check can end with return Error(...); Fail
    // adds the line number later.
    bool Error(const std::string& message)
    {
        m_message = message;
        return false;
    }

    bool Number(size_t index, float* out)
    {
        // A missing word is reported against the keyword, e.g. "'box' needs more values".
        if (index >= m_words.size())
            return Error("'" + m_words[0] + "' needs more values");
        const char* text = m_words[index].c_str();
        char* end = nullptr;
        // strtod must use up the whole word and give a finite value: "1.5x", "inf", "nan" and
        // "1e999" are refused.
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(value))
            return Error("'" + m_words[index] + "' is not a number");
        *out = static_cast<float>(value);
        return true;
    }

    bool Point(size_t index, Vector3* out)
    {
        // Reads three words in a row and stops at the first bad one.
        return Number(index, &out->x) && Number(index + 1, &out->y) && Number(index + 2, &out->z);
    }

    // An axis named by its sign and letter: "+x", "-y", ...
    bool Axis(size_t index, Vector3* out)
    {
        const std::string& word = m_words[index];
        // Example: "-y" gives (0, -1, 0), the letter's offset from 'x' picking the component.
        if (word.size() != 2 || (word[0] != '+' && word[0] != '-') || word[1] < 'x' || word[1] > 'z')
            return Error("'" + word + "' is not an axis (+x, -x, +y, -y, +z or -z)");
        *out = {};
        (&out->x)[word[1] - 'x'] = word[0] == '+' ? 1.0f : -1.0f;
        return true;
    }

    bool Name(size_t index, std::string* out)
    {
        if (index >= m_words.size())
            return Error("'" + m_words[0] + "' needs a name");
        // The limit is on the word's length in bytes.
        if (m_words[index].size() > kMaxNameLength)
            return Error("name '" + m_words[index] + "' is longer than 63 characters");
        *out = m_words[index];
        return true;
    }

    bool Statement()
    {
        const std::string& keyword = m_words[0];
        // Hands the line to the reader for its first word; any other word is an error naming it.
        if (keyword == "frames")
            return Frames();
        if (keyword == "box" || keyword == "dummy")
            return Mesh(keyword == "box" ? Placed::Box : Placed::Dummy);
        if (keyword == "zone")
            return Zone();
        if (keyword == "material")
            return Material();
        return Error("unknown statement '" + keyword + "'");
    }

    bool Frames()
    {
        // m_frameCount stays 0 until this succeeds; that is how both the "given twice" check and
        // Mesh's ordering check tell.
        if (m_frameCount)
            return Error("'frames' given twice");
        if (!m_placed.empty())
            return Error("'frames' must come before the boxes and dummies");
        if (m_words.size() != 2 && m_words.size() != 3)
            return Error("'frames' takes a count and an optional rate");
        float count = 0.0f;
        if (!Number(1, &count))
            return false;
        // The count is read as a float, so it must also be whole: "2.5" and "0" fail, "12" passes.
        if (count < 1.0f || count > static_cast<float>(kMaxFrames) || count != std::floor(count))
            return Error("the frame count must be a whole number from 1 to 1000");
        if (m_words.size() == 3) {
            if (!Number(2, &m_rate))
                return false;
            // Written as !(rate > 0) so that 0 and negative rates are refused.
            if (!(m_rate > 0.0f))
                return Error("the frame rate must be above 0");
        }
        m_frameCount = static_cast<u32_t>(count);
        return true;
    }

    bool Material()
    {
        // Exactly nine words with the labels in place: "ambient" at word 1, "diffuse" at word 5,
        // values at 2-4 and 6-8.
        if (m_words.size() != 9 || m_words[1] != "ambient" || m_words[5] != "diffuse")
            return Error("'material' takes ambient <r> <g> <b> diffuse <r> <g> <b>");
        Colours colours;
        for (int c = 0; c < 3; ++c) {
            if (!Number(2 + c, &colours.ambient[c]) || !Number(6 + c, &colours.diffuse[c]))
                return false;
            if (colours.ambient[c] < 0.0f || colours.ambient[c] > 1.0f || colours.diffuse[c] < 0.0f ||
                colours.diffuse[c] > 1.0f)
                return Error("the colours of 'material' take values from 0 to 1");
        }
        // The current colours change only when all six values pass.
        m_colours = colours;
        return true;
    }

    bool Mesh(Placed::Kind kind)
    {
        // No mesh before "frames", so every Placed can be expanded to m_frameCount frames.
        if (!m_frameCount)
            return Error("'frames' must come before the boxes and dummies");
        // Members not listed keep their defaults: no turn, no pivot or hinge, a dummy's X = +z and
        // Z = +x.
        Placed placed{kind, {}, {}, {}, {}, {}};
        placed.colours = m_colours;
        if (!Name(1, &placed.name))
            return false;
        // Names are compared with every earlier box and dummy; Build uses the description order
        // both as the name string index and as the mesh index.
        for (const Placed& other : m_placed) {
            if (other.name == placed.name)
                return Error("'" + placed.name + "' is described twice");
        }
        size_t next = 2;
        // A box has three sizes and a texture word before its placements, so they start at word 6;
        // a dummy's start at word 2.
        if (kind == Placed::Box) {
            if (!Point(2, &placed.size))
                return false;
            if (!(placed.size.x > 0.0f && placed.size.y > 0.0f && placed.size.z > 0.0f))
                return Error("the sizes of box '" + placed.name + "' must be above 0");
            if (m_words.size() <= 5)
                return Error("box '" + placed.name + "' needs a texture name or none");
            if (m_words[5] != "none")
                placed.texture = m_words[5];
            next = 6;
        }
        // The optional tails are taken off from the end, last written first: the point after a
        // turn, then the turn, then a dummy's axes. end marks where the words still unread stop.
        size_t end = m_words.size();
        if (!PointAfterTurn("hinge", placed, &end, &placed.hinged, &placed.hinge) ||
            !PointAfterTurn("about", placed, &end, &placed.pivots, &placed.pivot))
            return false;
        // Example: "dummy d 0 0 0 turn +y 0 90" has 8 words; word 4 is "turn", so the axis and
        // angles are read and end drops from 8 to 4.
        if (end >= 4 && m_words[end - 4] == "turn") {
            if (!Axis(end - 3, &placed.turnAxis) || !Number(end - 2, &placed.turnFirst) ||
                !Number(end - 1, &placed.turnLast))
                return false;
            placed.turns = true;
            end -= 4;
        }
        if (kind == Placed::Dummy && end >= 3 && m_words[end - 3] == "axes") {
            if (!Axis(end - 2, &placed.axisX) || !Axis(end - 1, &placed.axisZ))
                return false;
            // Both axes are single signed unit axes, so the dot product is 0 only for different
            // letters; "+x -x" gives -1 and is refused.
            if (std::fabs(placed.axisX.x * placed.axisZ.x + placed.axisX.y * placed.axisZ.y +
                          placed.axisX.z * placed.axisZ.z) > 0.0f)
                return Error("the axes of dummy '" + placed.name + "' must be at right angles");
            end -= 3;
        }
        // What is left between next and end must be one placement or two: a box line of 12 words
        // with no tail has 12 - 6 = 6 values.
        const size_t values = end - next;
        if (values != 3 && values != 6)
            return Error("'" + placed.name + "' needs a first placement and an optional last one (3 or 6 numbers)");
        if (!Point(next, &placed.first))
            return false;
        // With one placement last equals first, so At gives the same point in every frame unless a
        // turn moves it.
        placed.last = placed.first;
        if (values == 6 && !Point(next + 3, &placed.last))
            return false;
        m_placed.push_back(placed);
        return true;
    }

    static std::string KindName(Placed::Kind kind) { return kind == Placed::Box ? "box" : "dummy"; }

    // A point the line ends with after its turn, named by the word ("about", "hinge"): read when the
    // line's last words up to *end give it, which then ends before them.
    bool PointAfterTurn(const char* word, const Placed& placed, size_t* end, bool* given, Vector3* point)
    {
        // Example: "... turn +y 0 90 about 1 0 2" has "about" four words from the end and "turn"
        // eight, so the point is read and end moves back to just after the angles. Only one of
        // "about" and "hinge" may follow a turn: with both, the later one does not find "turn"
        // eight words back and fails.
        if (*end < 4 || m_words[*end - 4] != word)
            return true;
        if (*end < 8 || m_words[*end - 8] != "turn")
            return Error(std::string("'") + word + "' of " + KindName(placed.kind) + " '" + placed.name +
                         "' must follow a turn");
        if (!Point(*end - 3, point))
            return false;
        *given = true;
        *end -= 4;
        return true;
    }

    bool Zone()
    {
        ZoneLine zone;
        if (!Name(1, &zone.name))
            return false;
        size_t next = 2;
        // The parent must be a zone already stored, looked up by its stored name, so an inside
        // parent is found only in its "_cross" form.
        if (next < m_words.size() && m_words[next] == "parent") {
            if (!Name(next + 1, &zone.parent))
                return false;
            if (FindZone(zone.parent) < 0)
                return Error("zone '" + zone.parent + "' is not described before '" + zone.name + "'");
            next += 2;
        }
        if (next < m_words.size() && m_words[next] == "inside") {
            zone.inside = true;
            ++next;
        }
        // "inside" on a name without "cross" appends "_cross" ("pond" becomes "pond_cross"); a
        // name with "cross" must say "inside". The duplicate check then runs on the final name.
        const bool crossName = zone.name.find("cross") != std::string::npos;
        if (crossName && !zone.inside)
            return Error("zone '" + zone.name + "' has \"cross\" in its name but is not inside");
        if (zone.inside && !crossName)
            zone.name += "_cross";
        if (FindZone(zone.name) >= 0)
            return Error("zone '" + zone.name + "' is described twice");
        const size_t values = m_words.size() - next;
        if (values == 0 || values % 3 != 0)
            return Error("zone '" + zone.name + "' needs points of 3 numbers each");
        // The point count must fit in 16 bits: at most 65535.
        if (values / 3 > 0xFFFF)
            return Error("zone '" + zone.name + "' has too many points");
        for (size_t i = next; i < m_words.size(); i += 3) {
            Vector3 point;
            if (!Point(i, &point))
                return false;
            zone.points.push_back(point);
        }
        m_zones.push_back(zone);
        return true;
    }

    // Linear search by stored name; the index it gives is the zone's position, which Build writes
    // as the parent.
    s32_t FindZone(const std::string& name) const
    {
        for (size_t i = 0; i < m_zones.size(); ++i) {
            if (m_zones[i].name == name)
                return static_cast<s32_t>(i);
        }
        return -1;
    }

    float Along(u32_t frame) const
    {
        // Fraction of the way from the first frame to the last: with 5 frames, frame 2 gives 2 / 4
        // = 0.5; a single frame always gives 0.
        return m_frameCount > 1 ? static_cast<float>(frame) / static_cast<float>(m_frameCount - 1) : 0.0f;
    }

    // The turn of a turning dummy in the frame, in radians; 0 for the others.
    float TurnAt(const Placed& placed, u32_t frame) const
    {
        if (!placed.turns)
            return 0.0f;
        constexpr float kRadiansPerDegree = 0.017453292f;
        // The degrees are interpolated and then converted: 0 to 90 over 5 frames gives 45 degrees
        // at frame 2, about 0.785 radians.
        return (placed.turnFirst + (placed.turnLast - placed.turnFirst) * Along(frame)) * kRadiansPerDegree;
    }

    Vector3 At(const Placed& placed, u32_t frame) const
    {
        const float t = Along(frame);
        const Vector3 at{placed.first.x + (placed.last.x - placed.first.x) * t,
                         placed.first.y + (placed.last.y - placed.first.y) * t,
                         placed.first.z + (placed.last.z - placed.first.z) * t};
        // A hinged mesh's placement is where its hinge point lies, so its middle is that point
        // less the hinge offset turned by this frame's angle. Example: hinge (0, -1, 0) turned 90
        // degrees about +x becomes (0, 0, -1), putting the middle at the placement plus (0, 0, 1).
        if (placed.hinged) {
            const Vector3 arm = Turned(placed.hinge, placed.turnAxis, TurnAt(placed, frame));
            return {at.x - arm.x, at.y - arm.y, at.z - arm.z};
        }
        if (!placed.pivots)
            return at;
        // With a pivot, the interpolated placement itself is turned about the pivot by this
        // frame's angle.
        const Vector3 arm = Turned({at.x - placed.pivot.x, at.y - placed.pivot.y, at.z - placed.pivot.z},
                                   placed.turnAxis, TurnAt(placed, frame));
        return {placed.pivot.x + arm.x, placed.pivot.y + arm.y, placed.pivot.z + arm.z};
    }

    // A dummy's triangle in the frame: the corner opposite the longest edge at its placement, the far
    // end of the middle edge along X and that of the shortest along Z (as the reader takes them).
    std::array<Vector3, 3> DummyCorners(const Placed& placed, u32_t frame) const
    {
        const Vector3 at = At(placed, frame);
        const float angle = TurnAt(placed, frame);
        const Vector3 x = placed.turns ? Turned(placed.axisX, placed.turnAxis, angle) : placed.axisX;
        const Vector3 z = placed.turns ? Turned(placed.axisZ, placed.turnAxis, angle) : placed.axisZ;
        // The edges come out 2, 1 and sqrt(5) long, which gives the order that the comment above
        // describes.
        return {at, Vector3{at.x + 2.0f * x.x, at.y + 2.0f * x.y, at.z + 2.0f * x.z},
                Vector3{at.x + z.x, at.y + z.y, at.z + z.z}};
    }

    static void AddBoxFace(aff::Mesh& mesh, const Vector3& centre, const Vector3& half, int axis, float sign)
    {
        // The face's normal n and two tangents u, v with u x v = n. The corners are laid out
        // (-u-v), (+u-v), (+u+v), (-u+v); the triangles take them in the reverse order, so that seen
        // from the front they wind counter-clockwise, as the game's meshes do: the mesh passes cull
        // clockwise faces and the ray, sphere and shadow tests take the same side as front.
        Vector3 n{}, u{}, v{};
        // a and b are the other two axes in cyclic order: for axis 0 with sign + this gives u = +y
        // and v = +z, and y x z = +x; with sign - they swap, so that u x v = -x.
        const int a = (axis + 1) % 3;
        const int b = (axis + 2) % 3;
        float* pn = &n.x;
        float* pu = &u.x;
        float* pv = &v.x;
        pn[axis] = sign;
        if (sign > 0.0f) {
            pu[a] = 1.0f;
            pv[b] = 1.0f;
        } else {
            pu[b] = 1.0f;
            pv[a] = 1.0f;
        }
        const float* h = &half.x;
        // base is the index of this face's first corner; a box has 24 corners, so 16-bit indices
        // hold them.
        const u16_t base = static_cast<u16_t>(mesh.positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int c = 0; c < 4; ++c) {
            Vector3 p = centre;
            float* pp = &p.x;
            // Each component is scaled by the half-size on its own axis: the corner lies at centre
            // + n*h + (+/-u)*h + (+/-v)*h.
            for (int k = 0; k < 3; ++k)
                pp[k] += pn[k] * h[k] + pu[k] * corners[c][0] * h[k] + pv[k] * corners[c][1] * h[k];
            mesh.positions.push_back(p);
            // Unit normals are stored as signed bytes scaled by 127.
            mesh.normals.push_back(
                {static_cast<s8_t>(pn[0] * 127), static_cast<s8_t>(pn[1] * 127), static_cast<s8_t>(pn[2] * 127)});
            mesh.uvs.push_back({uv[c][0], uv[c][1]});
        }
        // Offset by base, so each face's two triangles name its own four corners.
        for (u16_t i : {0, 2, 1, 0, 3, 2})
            mesh.indices.push_back(static_cast<u16_t>(base + i));
    }

    // The box laid about the origin turned by the angle about the unit axis and moved to its place.
    static void TurnBox(aff::Mesh* mesh, const Vector3& axis, float angle, const Vector3& at)
    {
        // The positions were laid about the origin; each is turned there and then moved to at,
        // which is why MakeMesh builds a turning box at the origin.
        for (Vector3& p : mesh->positions) {
            const Vector3 turned = Turned(p, axis, angle);
            p = {at.x + turned.x, at.y + turned.y, at.z + turned.z};
        }
        for (std::array<s8_t, 3>& n : mesh->normals) {
            // Each normal is decoded from bytes, turned about the same axis by the same angle and
            // rounded back; a unit axis keeps it unit length, so it stays within -127 to 127.
            const Vector3 turned = Turned({static_cast<float>(n[0]) / 127.0f, static_cast<float>(n[1]) / 127.0f,
                                           static_cast<float>(n[2]) / 127.0f},
                                          axis, angle);
            n = {static_cast<s8_t>(std::lround(turned.x * 127.0f)), static_cast<s8_t>(std::lround(turned.y * 127.0f)),
                 static_cast<s8_t>(std::lround(turned.z * 127.0f))};
        }
    }

    aff::Mesh MakeMesh(const Placed& placed, u32_t nameIndex, u32_t frame, u32_t meshIndex) const
    {
        aff::Mesh mesh;
        // The mesh's index into the file's name strings.
        mesh.name = nameIndex;
        const Vector3 at = At(placed, frame);
        if (placed.kind == Placed::Box) {
            const Vector3 half{placed.size.x * 0.5f, placed.size.y * 0.5f, placed.size.z * 0.5f};
            // A turning box is laid about its middle and then turned there, its faces' normals with it.
            const Vector3 middle = placed.turns ? Vector3{} : at;
            for (int axis = 0; axis < 3; ++axis) {
                AddBoxFace(mesh, middle, half, axis, 1.0f);
                AddBoxFace(mesh, middle, half, axis, -1.0f);
            }
            if (placed.turns)
                TurnBox(&mesh, placed.turnAxis, TurnAt(placed, frame), at);
            // 0xFFFF marks no texture; TextureIndex finds the name in m_textures, which Build
            // fills before any mesh is made.
            mesh.material.textureWord = placed.texture.empty() ? 0xFFFFu : TextureIndex(placed.texture);
        } else {
            const std::array<Vector3, 3> corners = DummyCorners(placed, frame);
            // This replaces the whole mesh, so the colours are set after the branch for both
            // kinds.
            mesh = aff::TriangleMesh(nameIndex, corners[0], corners[1], corners[2]);
        }
        for (int c = 0; c < 3; ++c) {
            mesh.material.ambient[c] = placed.colours.ambient[c];
            mesh.material.diffuse[c] = placed.colours.diffuse[c];
        }
        if (frame > 0) {
            // What does not move is kept once, in the first frame.
            const s32_t first = AnimRef(0, meshIndex);
            mesh.materialRef = first;
            mesh.texCoordRef = first;
            mesh.faceRef = first;
            const Vector3 start = At(placed, 0);
            // Vertices are shared only when this frame's placement and turn equal frame 0's
            // exactly, as with a mesh that has one placement and no turn.
            if (at.x == start.x && at.y == start.y && at.z == start.z && TurnAt(placed, frame) == TurnAt(placed, 0))
                mesh.vertexRef = first;
        }
        return mesh;
    }

    // Frame in the upper 16 bits, mesh index in the lower: frame 0, mesh 3 gives 3; frame 2, mesh
    // 3 gives 0x20003.
    static s32_t AnimRef(u32_t frame, u32_t mesh) { return static_cast<s32_t>((frame << 16) | (mesh & 0xFFFF)); }

    // Linear search; 0xFFFF when the name is not listed yet.
    u32_t TextureIndex(const std::string& name) const
    {
        for (size_t i = 0; i < m_textures.size(); ++i) {
            if (m_textures[i] == name)
                return static_cast<u32_t>(i);
        }
        return 0xFFFFu;
    }

    void Build(AffFile* file)
    {
        // Lists each texture once, in order of first use, before MakeMesh asks for indices; the
        // file record is then reset so nothing of the caller's survives.
        for (const Placed& placed : m_placed) {
            if (!placed.texture.empty() && TextureIndex(placed.texture) == 0xFFFFu)
                m_textures.push_back(placed.texture);
        }
        *file = AffFile();
        file->frameRate = m_rate;
        file->textures = m_textures;
        // String m is mesh m's name, matching the nameIndex passed to MakeMesh.
        for (const Placed& placed : m_placed)
            file->strings.push_back(placed.name);
        // Every frame holds every mesh in description order, so a mesh's index is the same in each
        // frame that refers back to frame 0.
        for (u32_t frame = 0; frame < m_frameCount; ++frame) {
            aff::Frame out;
            for (u32_t m = 0; m < m_placed.size(); ++m)
                out.meshes.push_back(MakeMesh(m_placed[m], m, frame, m));
            file->frames.push_back(std::move(out));
        }
        // Zones stay unset when none were described.
        if (!m_zones.empty()) {
            std::vector<aff::Zone> zones;
            for (const ZoneLine& line : m_zones) {
                aff::Zone zone;
                zone.name = line.name;
                // Parents were checked to exist when read, so FindZone gives an earlier index
                // here; -1 marks a zone at the top.
                zone.parent = line.parent.empty() ? -1 : FindZone(line.parent);
                // The file keeps the points with their second and third components swapped.
                for (const Vector3& p : line.points)
                    zone.points.push_back({p.x, p.z, p.y});
                zones.push_back(zone);
            }
            file->zones = zones;
        }
    }

    std::vector<std::string> m_words;
    int m_line = 0;
    std::string m_message;
    // 0 until "frames" is read.
    u32_t m_frameCount = 0;
    // Frames per second; 25 unless "frames" gives a rate.
    float m_rate = 25.0f;
    std::vector<Placed> m_placed;
    Colours m_colours;
    std::vector<ZoneLine> m_zones;
    // Filled only in Build.
    std::vector<std::string> m_textures;
};

}  // namespace

bool ParseAffDescription(const std::string& text, AffFile* file, std::string* error)
{
    // A new Parser for each call, so line counts and collected meshes never carry over from one
    // description to the next.
    Parser parser;
    return parser.Parse(text, file, error);
}

bool MakeAffFromDescription(const std::string& descriptionPath, const std::string& outputPath, std::string* error)
{
    // Read in binary so the parser gets the bytes as stored; a '\r' left at a line end is only
    // whitespace to the word splitter.
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + descriptionPath;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AffFile file;
    std::string message;
    // Parse messages are prefixed with the description's path; a write failure names the output
    // path instead.
    if (!ParseAffDescription(text, &file, &message)) {
        if (error)
            *error = descriptionPath + ": " + message;
        return false;
    }
    if (!WriteAff(outputPath, file)) {
        if (error)
            *error = "cannot write " + outputPath;
        return false;
    }
    return true;
}

}  // namespace aff
