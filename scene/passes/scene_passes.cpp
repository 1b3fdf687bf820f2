/*
 * Runs the three per-frame pass lists (outdoor, indoor cell and external camera), each calling the
 * world renderer's passes in a fixed order and setting stencil and depth states between them.
 * Every pass goes through Run, which shows it to the tracer, skips it if its hook is null, and
 * times the hook under the timed pass it belongs to. ListScope records which list is running in
 * g_list for the length of one list call, so hooks such as DecalUpdate, Vegetation and the volume
 * passes can act differently per list. In a shadowed frame, shader sets 1 and 3 write 9 into the
 * stencil and the first object pass writes 0. The shadow volumes then run, and the second object
 * pass draws only where the stencil equals 0.
 */
#include "scene/passes/scene_passes.h"

#include "core/frame_view.h"
#include "scene/plugin_bridges/particles_draw.h"
#include "scene/sky/rain.h"

#include <cmath>

#include "actors/actor.h"
#include "map/map_cvars.h"
#include "render/camera.h"
#include "render/draw2d/hud.h"
#include "render/device/pass_timing.h"
#include "render/device/render_context.h"
#include "render/render_cvars.h"
#include "render/device/state_cache.h"
#include "render/draw2d/sun_flare.h"
#include "render/land/visible_nodes.h"
#include "scene/draw_records/batch_records.h"
#include "scene/views/camera_angles.h"
#include "scene/hud/command_menu.h"
#include "scene/meshes/connection_draw.h"
#include "scene/passes/decal_list.h"
#include "scene/passes/decal_pass.h"
#include "scene/draw_records/draw_record_replay.h"
#include "scene/draw_records/draw_records.h"
#include "scene/views/first_person_view.h"
#include "scene/meshes/object_draw.h"
#include "scene/passes/object_pass.h"
#include "scene/hud/object_preview.h"
#include "scene/scene_cvars.h"
#include "scene/scene_state.h"
#include "scene/hud/screen_fade.h"
#include "scene/views/secondary_views.h"
#include "scene/passes/shader_set_pass.h"
#include "scene/draw_records/sprite_batches.h"
#include "scene/passes/stats_overlay.h"
#include "scene/passes/stencil_shadows.h"
#include "scene/vegetation/vegetation.h"
#include "scene/passes/visibility_pass.h"
#include "scene/passes/water_surface.h"
#include "scene/views/wide_projection.h"
#include "world/objects/dyn_objects_passes.h"

// Read only by the indoor list: rbfx gates the sun flare and rbgg the HUD layers, and both start
// as "true".
ConsoleVar rbfx("rbfx", CVAR_BOOL, "true");
ConsoleVar rbgg("rbgg", CVAR_BOOL, "true");
ConsoleVar rbfp("rbfp", CVAR_BOOL, "true");

// Zero-filled as a global, then filled during this file's dynamic initialisation through
// g_hooksMade.
ScenePassHook g_scenePassHooks[SCENE_PASS_COUNT];
ScenePassGameState g_scenePassGame;

namespace {

// Null means no tracer; when set, Run calls it before the null-hook check, so it also sees passes
// that have no hook.
ScenePassTracer g_tracer = nullptr;
// Which list runs: the external camera's volumes ignore the shadow distance limit, and only the
// indoor list has a cell object whose decals come first.
enum class ListKind { Outdoor, Indoor, External };
// Outdoor outside any list call as well, so a pass called through ScenePassRun behaves as in the
// outdoor list.
ListKind g_list = ListKind::Outdoor;

void ShaderSetVisibility()
{
    // The 6 is the plane count of the visibility frustum the visibility pass stored.
    DynObjectsUpdateShaderSetVisibility(g_visible.visibilityFrustum, 6);
}

void DecalUpdate()
{
    // Outside an indoor cell no object holds the camera; the indoor road names its cell's object
    // before the indoor list runs.
    if (g_list != ListKind::Indoor)
        DecalPassesSetCellObject(nullptr);
    // Runs after the cell object is settled, whichever list is running.
    DecalListUpdate();
}

void ShaderSet0()
{
    RenderShaderSetPass(0);
}

void ShaderSet1()
{
    RenderShaderSetPass(1);
}

void ShaderSet2()
{
    RenderShaderSetPass(2);
}

void ShaderSet3()
{
    RenderShaderSetPass(3);
}

void Vegetation()
{
    // The frame camera's yaw is used by default, including outdoors in third person.
    float yaw = g_camera.yaw;
    // The orbit camera of the third-person view looks along its own direction, not the player's yaw.
    if (g_list == ListKind::Indoor && gbthirdperson.Bool())
        CameraGetYawPitch(&yaw, nullptr, nullptr);
    VegetationRender(&g_camera.position.x, yaw, g_camera.fov);
}

void VolumesZPass()
{
    // Only the external list passes true here.
    ShadowVolumePassZPass(g_shadowList.records, g_shadowList.count, g_list == ListKind::External);
}

void VolumesZFail()
{
    ShadowVolumePassZFail(g_shadowList.records, g_shadowList.count, g_list == ListKind::External);
}

void SpriteBatches()
{
    // Drawing before the reset means each call draws the batches queued since the previous call
    // and no batch is drawn twice.
    BatchRecordsDraw();
    BatchRecordReset();
}

// Sets the running list for the length of one list call.
class ListScope {
public:
    // Lists do not nest: the destructor puts back Outdoor, not the kind that was set before.
    explicit ListScope(ListKind kind) { g_list = kind; }
    ~ListScope() { g_list = ListKind::Outdoor; }
    ListScope(const ListScope&) = delete;
    ListScope& operator=(const ListScope&) = delete;
};

// Indexed by ScenePass, so the entries must stay in enum order and SCENE_PASS_COUNT long, or
// ScenePassName reports the wrong name.
constexpr const char* kNames[SCENE_PASS_COUNT] = {"prepare objects",  "shader-set visibility",
                                                  "decal update",     "map decals",
                                                  "shader set 0",     "shader set 1",
                                                  "shader set 2",     "shader set 3",
                                                  "objects",          "vegetation",
                                                  "records sort",     "plant replay",
                                                  "records clear",    "volumes z-pass",
                                                  "volumes z-fail",   "object decals",
                                                  "darkening",        "wires",
                                                  "menu indicators",  "water",
                                                  "water second",     "rain",
                                                  "record replay",    "sprite batches",
                                                  "first person",     "sun flare",
                                                  "particles",        "hud layers",
                                                  "water reflection", "hud layers external",
                                                  "stats overlay",    "secondary views",
                                                  "object previews",  "screen fade"};

// The timed pass a pass counts towards, or RENDER_TIMED_PASS_COUNT for none.
RenderTimedPass TimedPassOf(ScenePass pass)
{
    // For example, SCENE_PASS_SHADER_SET_2 counts towards TIMED_PASS_WIRES, and SCENE_PASS_RAIN
    // falls to the default. Run still hands that RENDER_TIMED_PASS_COUNT value to the timing
    // calls.
    switch (pass) {
        case SCENE_PASS_OBJECTS:
            return TIMED_PASS_OBJECTS;
        case SCENE_PASS_PLANT_REPLAY:
        case SCENE_PASS_RECORD_REPLAY:
            return TIMED_PASS_RECORDS;
        case SCENE_PASS_HUD_LAYERS:
        case SCENE_PASS_HUD_LAYERS_EXTERNAL:
        case SCENE_PASS_STATS_OVERLAY:
            return TIMED_PASS_OVERLAYS;
        case SCENE_PASS_VEGETATION:
            return TIMED_PASS_VEGETATION;
        case SCENE_PASS_DECAL_UPDATE:
        case SCENE_PASS_MAP_DECALS:
        case SCENE_PASS_OBJECT_DECALS:
            return TIMED_PASS_DECALS;
        case SCENE_PASS_VOLUMES_ZPASS:
        case SCENE_PASS_VOLUMES_ZFAIL:
        case SCENE_PASS_DARKENING:
            return TIMED_PASS_SHADOWS;
        case SCENE_PASS_SHADER_SET_0:
        case SCENE_PASS_SHADER_SET_1:
        case SCENE_PASS_SHADER_SET_2:
        case SCENE_PASS_SHADER_SET_3:
        case SCENE_PASS_WIRES:
            return TIMED_PASS_WIRES;
        case SCENE_PASS_SPRITE_BATCHES:
            return TIMED_PASS_SPRITES;
        default:
            return RENDER_TIMED_PASS_COUNT;
    }
}

void Run(ScenePass pass)
{
    if (g_tracer)
        g_tracer(pass);
    // The hook is read into a local before the call, so a hook that rewrites its own table slot
    // still ends the timing it began.
    ScenePassHook hook = g_scenePassHooks[pass];
    if (!hook)
        return;
    const RenderTimedPass timed = TimedPassOf(pass);
    RenderTimingBegin(timed);
    hook();
    RenderTimingEnd(timed);
}

void State(u32_t state, u32_t value)
{
    RenderSetState(state, value);
}

bool ShadowsOn()
{
    // Either cvar alone selects the shadowed road of the outdoor list.
    return rbflm.Bool() || rbshadows.Bool();
}

// "Recording on" sets the recording-off byte (nothing is queued), "recording off" clears it.
void RecordingOn()
{
    DrawRecordSetRecordingOff(true);
}

void RecordingOff()
{
    DrawRecordSetRecordingOff(false);
}

// Step 6's stencil states: the shader sets write 9 where the depth test passes.
void ShaderSetStencil()
{
    State(D3DRS_STENCILENABLE, 1);
    // With ALWAYS as the compare, the only thing that decides a write is the depth test. If that
    // test passes, or the stencil test fails (which it never does here), the reference 9 is
    // written; if the depth test fails, the stencil keeps its old value.
    State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    State(D3DRS_STENCILFAIL, D3DSTENCILOP_REPLACE);
    State(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    State(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    State(D3DRS_STENCILREF, STENCIL_SHADER_SETS);
    State(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    State(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
}

void FirstObjectPass()
{
    State(D3DRS_ZWRITEENABLE, 1);
    State(D3DRS_ZENABLE, 1);
    // Index 0 tells the object pass that this is the first of its two runs; the lists put 0 back
    // after the second run.
    RenderMeshPassIndex = 0;
    Run(SCENE_PASS_OBJECTS);
}

// Step 8: the static map's value again for what follows.
void AfterFirstObjectPass()
{
    State(D3DRS_STENCILENABLE, 0);
    State(D3DRS_STENCILENABLE, 1);
    // The compare is still ALWAYS and passing pixels still REPLACE from step 6. With reference 8,
    // the vegetation drawn next in the outdoor and indoor lists writes 8 where it passes the depth
    // test.
    State(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    State(D3DRS_STENCILREF, STENCIL_STATIC_MAP);
}

void SortReplayClear()
{
    // Sorts the queued records, replays the plant records, then clears the queue before the shadow
    // volumes run.
    Run(SCENE_PASS_RECORDS_SORT);
    Run(SCENE_PASS_PLANT_REPLAY);
    Run(SCENE_PASS_RECORDS_CLEAR);
}

// Step 10 after the volumes: the shader sets' third mode over the map's value, then the second
// object pass where the stencil still holds 0.
void SecondStencilAndMode2(bool masksAgain)
{
    // The stencil is switched on again because the external list turns it off before its volumes.
    State(D3DRS_STENCILENABLE, 1);
    State(D3DRS_STENCILFAIL, D3DSTENCILOP_REPLACE);
    State(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    State(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    State(D3DRS_STENCILREF, STENCIL_STATIC_MAP);
    State(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    State(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    // Shader set 2 writes 8 wherever it passes the depth test, over whatever the volumes left.
    Run(SCENE_PASS_SHADER_SET_2);
    State(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    State(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // Only the external list passes true. The masks are then written once more after shader set 2.
    if (masksAgain) {
        State(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        State(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    }
    State(D3DRS_STENCILREF, STENCIL_FIRST_OBJECTS);
    // From here on a pixel is drawn only if its stencil equals 0, and KEEP leaves the stencil as
    // it is.
    State(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
}

void SecondObjectPass()
{
    RenderMeshPassIndex = 1;
    Run(SCENE_PASS_OBJECTS);
}

bool MenuIndicatorsShown()
{
    // Mission kind 1 shows the indicators, and so does a map the game flow marks as the tutorial,
    // whatever its mission kind.
    return g_scenePassGame.missionKind == 1 || g_scenePassGame.tutorialMap;
}

bool FirstPersonShown()
{
    if (gbthirdperson.Bool() || g_scenePassGame.noWeaponView)
        return false;
    // With no player actor the view is shown; only a player who is a driver hides it.
    return !(PlayerActor() && PlayerActor()->IsDriver());
}

void WaterLayers()
{
    // Each of the two water passes tests rbwater separately.
    if (rbwater.Bool())
        Run(SCENE_PASS_WATER);
    if (rbwater.Bool())
        Run(SCENE_PASS_WATER_SECOND);
}

void ReplayAndClear()
{
    Run(SCENE_PASS_RECORD_REPLAY);
    Run(SCENE_PASS_RECORDS_CLEAR);
}

// Steps 1 to 5, shared by the three lists.
void FrameStart()
{
    Run(SCENE_PASS_PREPARE_OBJECTS);
    Run(SCENE_PASS_SHADER_SET_VISIBILITY);
    // The wide projection is refreshed after shader-set visibility and before the decal passes.
    RenderWideProjectionUpdate();
    Run(SCENE_PASS_DECAL_UPDATE);
    Run(SCENE_PASS_MAP_DECALS);
    Run(SCENE_PASS_SHADER_SET_0);
}

// Step 6 as the indoor and external lists run it.
void ShaderSetStencilIndoorOrder(bool cullNone)
{
    ShaderSetStencil();
    // Culling is turned off before shader sets 1 and 3, and only the external list asks for this.
    if (cullNone)
        State(D3DRS_CULLMODE, D3DCULL_NONE);
    Run(SCENE_PASS_SHADER_SET_1);
    Run(SCENE_PASS_SHADER_SET_3);
    // The same state as the outdoor shadowed road, but with the pass selector set before recording
    // is turned on.
    RenderSetPassSelector(PASS_SELECTOR_SHADOWED);
    State(D3DRS_STENCILREF, STENCIL_FIRST_OBJECTS);
    RecordingOn();
}

}  // namespace

bool ScenePassFirstPersonShown()
{
    // Exposes the test the lists use to code outside this file.
    return FirstPersonShown();
}

void ScenePassHooksReset()
{
    // Clearing every slot first means a pass with no entry below, or one a test emptied, ends up
    // null rather than keeping an old hook.
    for (ScenePassHook& hook : g_scenePassHooks)
        hook = nullptr;
    g_scenePassHooks[SCENE_PASS_PREPARE_OBJECTS] = RenderPrepareVisibleObjects;
    g_scenePassHooks[SCENE_PASS_SHADER_SET_VISIBILITY] = ShaderSetVisibility;
    g_scenePassHooks[SCENE_PASS_DECAL_UPDATE] = DecalUpdate;
    g_scenePassHooks[SCENE_PASS_MAP_DECALS] = DecalListDraw;
    g_scenePassHooks[SCENE_PASS_SHADER_SET_0] = ShaderSet0;
    g_scenePassHooks[SCENE_PASS_SHADER_SET_1] = ShaderSet1;
    g_scenePassHooks[SCENE_PASS_SHADER_SET_2] = ShaderSet2;
    g_scenePassHooks[SCENE_PASS_SHADER_SET_3] = ShaderSet3;
    g_scenePassHooks[SCENE_PASS_OBJECTS] = RenderObjectPass;
    g_scenePassHooks[SCENE_PASS_VEGETATION] = Vegetation;
    g_scenePassHooks[SCENE_PASS_RECORDS_SORT] = DrawRecordsSort;
    g_scenePassHooks[SCENE_PASS_PLANT_REPLAY] = DrawRecordsReplayPlants;
    g_scenePassHooks[SCENE_PASS_RECORDS_CLEAR] = DrawRecordsClear;
    g_scenePassHooks[SCENE_PASS_VOLUMES_ZPASS] = VolumesZPass;
    g_scenePassHooks[SCENE_PASS_VOLUMES_ZFAIL] = VolumesZFail;
    g_scenePassHooks[SCENE_PASS_OBJECT_DECALS] = DrawObjectDecals;
    g_scenePassHooks[SCENE_PASS_DARKENING] = ShadowDarkenPass;
    g_scenePassHooks[SCENE_PASS_WIRES] = RenderConnectionObjects;
    g_scenePassHooks[SCENE_PASS_RECORD_REPLAY] = DrawRecordsReplay;
    g_scenePassHooks[SCENE_PASS_SPRITE_BATCHES] = SpriteBatches;
    g_scenePassHooks[SCENE_PASS_SUN_FLARE] = SunFlareDraw;
    g_scenePassHooks[SCENE_PASS_HUD_LAYERS] = HudDrawLayers;
    g_scenePassHooks[SCENE_PASS_HUD_LAYERS_EXTERNAL] = HudDrawLayersExternal;
    g_scenePassHooks[SCENE_PASS_STATS_OVERLAY] = RenderStatsOverlay;
    g_scenePassHooks[SCENE_PASS_PARTICLES] = ParticlesDraw;
    g_scenePassHooks[SCENE_PASS_RAIN] = RainPass;
    g_scenePassHooks[SCENE_PASS_WATER] = RenderWaterSurface;
    g_scenePassHooks[SCENE_PASS_WATER_SECOND] = RenderWaterOverlay;
    g_scenePassHooks[SCENE_PASS_WATER_REFLECTION] = RenderReflectionViewExternal;
    g_scenePassHooks[SCENE_PASS_SECONDARY_VIEWS] = RenderSecondaryViews;
    g_scenePassHooks[SCENE_PASS_FIRST_PERSON] = RenderFirstPersonView;
    g_scenePassHooks[SCENE_PASS_SCREEN_FADE] = ScreenFadeDraw;
    g_scenePassHooks[SCENE_PASS_MENU_INDICATORS] = CommandMenuDrawIndicators;
    g_scenePassHooks[SCENE_PASS_OBJECT_PREVIEWS] = ObjectPreviewDrawAll;
}

namespace {
// The start table is in place before the first frame.
const bool g_hooksMade = (ScenePassHooksReset(), true);
}  // namespace

void ScenePassRun(ScenePass pass)
{
    // Values at or past SCENE_PASS_COUNT are ignored silently and never reach the tracer.
    if (pass < SCENE_PASS_COUNT)
        Run(pass);
}

void ScenePassSetTracer(ScenePassTracer tracer)
{
    g_tracer = tracer;
}

const char* ScenePassName(ScenePass pass)
{
    // Out-of-range values give "?" instead of reading past the table.
    return pass < SCENE_PASS_COUNT ? kNames[pass] : "?";
}

void StencilMarkBegin()
{
    State(D3DRS_STENCILENABLE, 1);
    State(D3DRS_STENCILFAIL, D3DSTENCILOP_REPLACE);
    State(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    State(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    State(D3DRS_STENCILREF, STENCIL_STATIC_MAP);
    State(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // ZFAIL is also REPLACE, unlike the list code, so pixels that fail the depth test are marked
    // as well.
    State(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
}

void StencilEnable()
{
    State(D3DRS_STENCILENABLE, 1);
}

void RenderScenePasses()
{
    const ListScope scope(ListKind::Outdoor);
    // Read once, so both the states before the first object pass and those after it follow the
    // same decision even if a cvar changes during the frame.
    const bool shadows = ShadowsOn();
    FrameStart();
    if (shadows) {
        ShaderSetStencil();
        Run(SCENE_PASS_SHADER_SET_1);
        Run(SCENE_PASS_SHADER_SET_3);
        // In the shadowed road the first object pass queues no records; without shadows recording
        // stays on, so the single object pass queues them for the replays further down.
        RecordingOn();
        RenderSetPassSelector(PASS_SELECTOR_SHADOWED);
        State(D3DRS_STENCILREF, STENCIL_FIRST_OBJECTS);
    } else {
        RecordingOff();
        RenderSetPassSelector(PASS_SELECTOR_FULL);
    }
    FirstObjectPass();
    if (shadows) {
        RecordingOff();
        AfterFirstObjectPass();
    }
    Run(SCENE_PASS_VEGETATION);
    if (shadows) {
        SortReplayClear();
        // rbzpass picks the z-pass volume method; the indoor and external lists always use z-fail.
        Run(rbzpass.Bool() ? SCENE_PASS_VOLUMES_ZPASS : SCENE_PASS_VOLUMES_ZFAIL);
        SecondStencilAndMode2(false);
        // Depth writes are off but the depth test stays on, so the second object pass tests
        // against the first pass's depth without changing it.
        State(D3DRS_ZWRITEENABLE, 0);
        State(D3DRS_ZENABLE, 1);
        RenderSetPassSelector(PASS_SELECTOR_FULL);
        SecondObjectPass();
        State(D3DRS_STENCILENABLE, 0);
        RenderMeshPassIndex = 0;
    }
    Run(SCENE_PASS_RECORDS_SORT);
    Run(SCENE_PASS_OBJECT_DECALS);
    if (shadows)
        Run(SCENE_PASS_DARKENING);
    Run(SCENE_PASS_WIRES);
    if (MenuIndicatorsShown())
        Run(SCENE_PASS_MENU_INDICATORS);
    // Above water, water and rain are drawn before the record replay. Under water, rain is skipped
    // and water is drawn after the sprite batches, so it lies over them.
    const bool underWater = RenderViewUnderWater != 0;
    if (!underWater) {
        WaterLayers();
        if (rbrain.Bool())
            Run(SCENE_PASS_RAIN);
    }
    ReplayAndClear();
    Run(SCENE_PASS_SPRITE_BATCHES);
    if (underWater)
        WaterLayers();
    if (FirstPersonShown())
        Run(SCENE_PASS_FIRST_PERSON);
    Run(SCENE_PASS_SUN_FLARE);
    Run(SCENE_PASS_PARTICLES);
    // The second replay draws what was queued after the first clear, such as records from the
    // first-person view and particles.
    ReplayAndClear();
    Run(SCENE_PASS_HUD_LAYERS);
    Run(SCENE_PASS_STATS_OVERLAY);
}

void RenderScenePassesIndoor()
{
    const ListScope scope(ListKind::Indoor);
    FrameStart();
    // The indoor list always takes the shadowed road, whatever ShadowsOn returns, with culling
    // left as it was.
    ShaderSetStencilIndoorOrder(false);
    FirstObjectPass();
    RecordingOff();
    AfterFirstObjectPass();
    Run(SCENE_PASS_VEGETATION);
    SortReplayClear();
    Run(SCENE_PASS_VOLUMES_ZFAIL);
    SecondStencilAndMode2(false);
    RenderSetPassSelector(PASS_SELECTOR_FULL);
    State(D3DRS_ZWRITEENABLE, 0);
    State(D3DRS_ZENABLE, 1);
    SecondObjectPass();
    // Unlike the outdoor list, records are sorted here while the stencil is still enabled.
    Run(SCENE_PASS_RECORDS_SORT);
    State(D3DRS_STENCILENABLE, 0);
    RenderMeshPassIndex = 0;
    Run(SCENE_PASS_OBJECT_DECALS);
    Run(SCENE_PASS_DARKENING);
    Run(SCENE_PASS_WIRES);
    if (MenuIndicatorsShown())
        Run(SCENE_PASS_MENU_INDICATORS);
    ReplayAndClear();
    Run(SCENE_PASS_SPRITE_BATCHES);
    if (FirstPersonShown())
        Run(SCENE_PASS_FIRST_PERSON);
    if (rbfx.Bool())
        Run(SCENE_PASS_SUN_FLARE);
    if (rbparticles.Bool()) {
        Run(SCENE_PASS_PARTICLES);
        // The replay runs only with particles on, but the clear below always runs, so queued
        // records are dropped when rbparticles is off.
        Run(SCENE_PASS_RECORD_REPLAY);
    }
    Run(SCENE_PASS_RECORDS_CLEAR);
    if (rbgg.Bool())
        Run(SCENE_PASS_HUD_LAYERS);
    Run(SCENE_PASS_STATS_OVERLAY);
}

void RenderScenePassesExternal()
{
    const ListScope scope(ListKind::External);
    FrameStart();
    // Culling is off for the shader sets; this list draws no vegetation and does no
    // sort-replay-clear before its volumes.
    ShaderSetStencilIndoorOrder(true);
    FirstObjectPass();
    RecordingOff();
    // The stencil is switched off for the volume pass, and SecondStencilAndMode2 switches it on
    // again.
    State(D3DRS_STENCILENABLE, 0);
    Run(SCENE_PASS_VOLUMES_ZFAIL);
    SecondStencilAndMode2(true);
    RenderSetPassSelector(PASS_SELECTOR_FULL);
    State(D3DRS_ZWRITEENABLE, 0);
    State(D3DRS_ZENABLE, 1);
    SecondObjectPass();
    Run(SCENE_PASS_RECORDS_SORT);
    State(D3DRS_STENCILENABLE, 0);
    RenderMeshPassIndex = 0;
    // No object decals run here, while DecalUpdate and the map decals still run in FrameStart.
    Run(SCENE_PASS_DARKENING);
    Run(SCENE_PASS_WIRES);
    if (MenuIndicatorsShown())
        Run(SCENE_PASS_MENU_INDICATORS);
    Run(SCENE_PASS_PARTICLES);
    ReplayAndClear();
    // The HUD world overlay is drawn as the batched sprites.
    Run(SCENE_PASS_SPRITE_BATCHES);
    // The external list draws no first-person view and no sun flare. Water is drawn after its
    // reflection and after the sprite batches.
    Run(SCENE_PASS_WATER_REFLECTION);
    Run(SCENE_PASS_WATER);
    Run(SCENE_PASS_HUD_LAYERS_EXTERNAL);
    Run(SCENE_PASS_STATS_OVERLAY);
}
