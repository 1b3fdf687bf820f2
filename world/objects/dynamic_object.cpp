/*
 * Gives the root object class its behaviour: construction makes the sound source, and destruction
 * first lets the holders drop the object through the forget hook, then frees the grid entry and
 * sound. The grid entry is unlinked from the grid before it is deleted. The remaining methods hold
 * the bounding box and drawn flag or answer plain defaults.
 */
#include "world/objects/dynamic_object.h"

#include <new>

#include "core/sound/sound_source.h"
#include "map/octree/object_grid.h"
#include "world/nodes/object_trace.h"

namespace {

DynObjectForgetFn g_forgetHook = nullptr;

}  // namespace

void DynObjectSetForgetHook(DynObjectForgetFn hook)
{
    g_forgetHook = hook;
}

// The nothrow form leaves sound null when allocation fails; the destructor and the sound-set
// keyword both check for that.
DynamicObject::DynamicObject() : sound(new (std::nothrow) SoundSource(this)) {}

DynamicObject::~DynamicObject()
{
    // Runs first, so the holders drop the pointer before any part of the object is torn down.
    if (g_forgetHook)
        g_forgetHook(this);
    destroyedReplacement = nullptr;
    replacedOriginal = nullptr;
    SetGridEntry(nullptr);
    if (sound) {
        // Releases only a path that was made and not yet released.
        if (sound->audioPathMade && !sound->released)
            sound->Release();
        delete sound;
        sound = nullptr;
    }
    infoName.Clear();
    name.Clear();
}

void DynamicObject::SetGridEntry(ObjectGridEntry* entry)
{
    // Setting the current entry again returns here; going on would delete the entry that is then
    // stored.
    if (entry == gridEntry)
        return;
    // An entry never outlives its links: a link left in a leaf would name freed memory.
    if (gridEntry)
        ObjectGridUnlink(gridEntry);
    delete gridEntry;
    gridEntry = entry;
}

float DynamicObject::TraceRay(const Vector3&, const Vector3&, ObjectTraceBlock*)
{
    // The root has no geometry, so no ray ever hits it.
    return OBJTRACE_NO_HIT;
}

void DynamicObject::GetGeometryBounds(float* box)
{
    const Vector3 p = GetPosition();
    box[0] = box[3] = p.x;
    box[1] = box[4] = p.y;
    box[2] = box[5] = p.z;
}

void DynamicObject::SetBoundingBox(const float* box)
{
    bboxMin = {box[0], box[1], box[2]};
    bboxMax = {box[3], box[4], box[5]};
}

void DynamicObject::GetBoundingBox(float* box)
{
    box[0] = bboxMin.x;
    box[1] = bboxMin.y;
    box[2] = bboxMin.z;
    box[3] = bboxMax.x;
    box[4] = bboxMax.y;
    box[5] = bboxMax.z;
}

bool DynamicObject::SetDrawn(bool draw)
{
    const bool previous = drawn != 0;
    drawn = draw ? 1 : 0;
    return previous;
}
