// One-shot sounds at a point: distance rules, the shared channels, the delay queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/console/console.h"
#include "tests/core/sound/sound_fixture.h"

using namespace sound_test;

namespace {

class SoundTempTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The console is started before the sound so that the overflow line written by a play can
        // be read back through NewestLine; TearDown shuts the two down in the opposite order.
        ConStartup();
        ASSERT_TRUE(WriteWave("sound/hit.wav"));
        StartSound();
        SoundWave* wave = SoundWaveGet("hit");
        ASSERT_NE(wave, nullptr);
        // Every test plays this one segment of the hit wave.
        segment = wave->segment;
        SoundUpdate();  // the first pass
    }
    void TearDown() override
    {
        ConShutdown();
        SoundTest::TearDown();
    }
    // Only a channel whose lastUse equals the given time counts, so channels taken at an earlier
    // time are left out.
    static int ChannelsUsedAt(u32_t time)
    {
        int used = 0;
        for (const SoundChannel& channel : g_sound.channels)
            used += channel.lastUse == time ? 1 : 0;
        return used;
    }
    // A queue slot counts as taken when its segment is set; the tests empty a slot by setting its
    // segment to null.
    static int QueuedEntries()
    {
        int queued = 0;
        for (const TempSoundEntry& entry : g_sound.queue)
            queued += entry.segment ? 1 : 0;
        return queued;
    }
    // The newest line of console buffer 0 sits in its last slot; "" stands for an empty console,
    // so EXPECT_STREQ has a string to compare.
    static const char* NewestLine()
    {
        char** lines = ConLines(0);
        const int capacity = ConLineCapacity(0);
        return lines && lines[capacity - 1] ? lines[capacity - 1] : "";
    }
    // Passes of the update until the clock reaches the time.
    static void UpdateUntil(u32_t time)
    {
        while (Now() < time) {
            // Steps are at most 50 ms and the last one is cut short so the clock lands exactly on
            // the time: from 0 to 120 that is 50, 50, then 20. A time already reached runs no
            // pass.
            Advance(time - Now() < 50 ? time - Now() : 50);
            SoundUpdate();
        }
    }

    IDirectMusicSegment8* segment = nullptr;
};

// The viewer is off the origin, so both functions must measure from the viewer. The rows give
// level 0 up to 100 units, 1 up to 500 and 2 from 500.5. The delay is zero at 199.9 and is
// distance / 3.3 ms truncated from 200 on, so 500 gives 151 and 10000 gives 3030.
TEST(SoundDistanceRulesTest, LevelOfDetailAndTravelDelayByDistance)
{
    SetViewer(10.0f, 5.0f, -3.0f);
    struct Case {
        Vector3 offset;
        s32_t lod;
        u32_t delay;
    };
    for (const Case& c : {
             Case{{0, 0, 0}, 0, 0},
             Case{{100, 0, 0}, 0, 0},
             Case{{0, 100.5f, 0}, 1, 0},
             Case{{0, 0, -199.9f}, 1, 0},
             Case{{200, 0, 0}, 1, 60},
             Case{{300, 0, 400}, 1, 151},
             Case{{0, 500.5f, 0}, 2, 151},
             Case{{0, 0, 1500}, 2, 454},
             Case{{3300, 0, 0}, 2, 1000},
             Case{{-6000, 0, 8000}, 2, 3030},
         }) {
        const Vector3 point{10.0f + c.offset.x, 5.0f + c.offset.y, -3.0f + c.offset.z};
        EXPECT_EQ(SoundLodForPoint(point), c.lod) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        EXPECT_EQ(SoundTravelDelay(point), c.delay) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
    // The viewer goes back to the origin so that later tests start there.
    SetViewer(0.0f, 0.0f, 0.0f);
}

TEST_F(SoundTempTest, NearSoundsPlayNowFartherOnesWaitForTheirTravelTimeFarOnesAreDropped)
{
    struct Case {
        float distance;
        bool playsNow;
        bool queued;
        u32_t delay;
    };
    // A sound up to 500 units away plays now, one from just past 500 up to 1000 is queued with its
    // travel delay, and one farther out is dropped.
    for (const Case& c : {Case{3.0f, true, false, 0}, Case{500.0f, true, false, 0}, Case{500.01f, false, true, 151},
                          Case{1000.0f, false, true, 303}, Case{1000.1f, false, false, 0}}) {
        // More than a second passes between cases, so the channel taken by the case before is free
        // again and the play lands in channel 0.
        Advance(1001);
        for (TempSoundEntry& entry : g_sound.queue)
            entry.segment = nullptr;
        const Vector3 point{0.0f, 0.0f, c.distance};
        PlayTempSoundAt(point, segment, false);
        EXPECT_EQ(ChannelsUsedAt(Now()), c.playsNow ? 1 : 0) << c.distance;
        ASSERT_EQ(QueuedEntries(), c.queued ? 1 : 0) << c.distance;
        if (c.playsNow) {
            EXPECT_EQ(g_sound.channels[0].source.position.z, c.distance);
            EXPECT_FALSE(g_sound.channels[0].followsListener);
        }
        if (c.queued) {
            EXPECT_EQ(g_sound.queue[0].startTime, Now() + c.delay) << c.distance;
            EXPECT_EQ(g_sound.queue[0].position.z, c.distance);
        }
    }
}

TEST_F(SoundTempTest, AThirtyThirdSoundWithinASecondOverflows)
{
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i)
        PlayTempSoundAt({0.0f, 0.0f, 10.0f}, segment, false);
    EXPECT_EQ(ChannelsUsedAt(Now()), SOUND_CHANNEL_COUNT);
    EXPECT_STREQ(NewestLine(), "");

    PlayTempSoundAt({0.0f, 0.0f, 10.0f}, segment, false);
    EXPECT_STREQ(NewestLine(), "Tmp sound buffer overflow!\n");

    // A channel is free again once more than a second has passed.
    Advance(1000);
    // Clearing the console lets NewestLine show only what the next play writes.
    ConClear(0);
    PlayTempSoundAt({0.0f, 0.0f, 10.0f}, segment, false);
    EXPECT_STREQ(NewestLine(), "Tmp sound buffer overflow!\n");
    Advance(1);
    ConClear(0);
    PlayTempSoundAt({0.0f, 0.0f, 10.0f}, segment, false);
    EXPECT_STREQ(NewestLine(), "");
    EXPECT_EQ(ChannelsUsedAt(Now()), 1);
}

TEST_F(SoundTempTest, QueuedSoundsPlayWhenDueAndLeaveTheQueue)
{
    const u32_t due = Now() + 151;
    QueueTempSound(due, segment, {0.0f, 0.0f, 600.0f}, false);
    // One millisecond before it is due the entry is still waiting; one 50 ms step past due it has
    // played and left the queue.
    UpdateUntil(due - 1);
    EXPECT_EQ(QueuedEntries(), 1);
    const int before = g_sound.performance->PlayingVoiceCount();

    UpdateUntil(due + 49);
    EXPECT_EQ(QueuedEntries(), 0);
    EXPECT_EQ(g_sound.performance->PlayingVoiceCount(), before + 1);
    EXPECT_EQ(g_sound.channels[0].source.position.z, 600.0f);
}

// A shot 600 units off, asked for just before the menu opens: the mission is left while its sound is
// on its way, and the next load's sound passes (the viewer elsewhere by then) play nothing of it.
TEST_F(SoundTempTest, AFarSoundOnItsWayWhenTheMissionIsLeftIsNotPlayedAfterwards)
{
    PlayTempSoundAt({0.0f, 0.0f, 600.0f}, segment, false);
    ASSERT_EQ(QueuedEntries(), 1);
    SoundFreeMission();
    EXPECT_EQ(QueuedEntries(), 0) << "the queue is emptied with the mission";
    const int voices = g_sound.performance->PlayingVoiceCount();

    // Seen from here the point would be only 200 units off, so a queued entry that survived the
    // leave would play at once.
    SetViewer(0.0f, 0.0f, 400.0f);
    const u32_t left = Now();
    UpdateUntil(left + 500);
    EXPECT_EQ(g_sound.performance->PlayingVoiceCount(), voices) << "a sound of the mission left was played";
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i)
        EXPECT_LT(g_sound.channels[i].lastUse, left) << "channel " << i << " played after the leave";
}

TEST_F(SoundTempTest, AListenerRelativeSoundIsPlacedTenUnitsTowardsItsPoint)
{
    SetViewer(100.0f, 0.0f, 0.0f);
    // The first point lies 700 units straight ahead and should end up 10 units ahead of the
    // viewer; the second has no direction, and its coordinates must stay finite.
    QueueTempSound(Now(), segment, {100.0f, 0.0f, 700.0f}, true);
    QueueTempSound(Now(), segment, {100.0f, 0.0f, 0.0f}, true);  // at the viewer: no direction
    Advance(50);
    SoundUpdate();
    const Vector3& first = g_sound.channels[0].source.position;
    EXPECT_FLOAT_EQ(first.x, 100.0f);
    EXPECT_FLOAT_EQ(first.z, 10.0f);
    EXPECT_TRUE(g_sound.channels[0].followsListener);
    const Vector3& second = g_sound.channels[1].source.position;
    EXPECT_TRUE(std::isfinite(second.x) && std::isfinite(second.z));
    EXPECT_FLOAT_EQ(second.x, 100.0f);
}

TEST_F(SoundTempTest, DueSoundsWithoutAFreeChannelAndAFullQueueAreDroppedSilently)
{
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i)
        PlayTempSoundAt({0.0f, 0.0f, 10.0f}, segment, false);
    ConClear(0);
    // Every slot past TEMP_SOUND_QUEUE_SIZE is refused. About 242 ms later the 800-unit entries
    // come due while every channel is still within its second, so they are dropped with no console
    // line.
    for (int i = 0; i < TEMP_SOUND_QUEUE_SIZE + 5; ++i)
        PlayTempSoundAt({0.0f, 0.0f, 800.0f}, segment, false);
    EXPECT_EQ(QueuedEntries(), TEMP_SOUND_QUEUE_SIZE);
    UpdateUntil(Now() + 300);
    EXPECT_EQ(QueuedEntries(), 0);
    EXPECT_EQ(ChannelsUsedAt(Now()), 0);
    EXPECT_STREQ(NewestLine(), "");
}

TEST_F(SoundTempTest, AFollowingChannelKeepsItsOffsetToTheViewerForASecond)
{
    // The viewer moves 2 units a pass, 50 ms apart. For the first second the channel keeps its
    // offset of 5 units; after that it stays where the twentieth pass left it, at 5 + 40.
    PlayTempSoundAt({5.0f, 0.0f, 20.0f}, segment, true);
    const u32_t started = Now();
    for (int pass = 1; Now() - started < 1500; ++pass) {
        Advance(50);
        SetViewer(2.0f * pass, 0.0f, 0.0f);
        SoundUpdate();
        const Vector3& at = g_sound.channels[0].source.position;
        if (Now() - started <= 1000) {
            ASSERT_FLOAT_EQ(at.x, 5.0f + 2.0f * pass) << pass;
        } else {
            ASSERT_FLOAT_EQ(at.x, 5.0f + 2.0f * 20) << pass;  // held where the last following pass left it
        }
        ASSERT_FLOAT_EQ(at.z, 20.0f);
    }
}

TEST_F(SoundTempTest, AnInstanceOrSegmentThatIsMissingPlaysNothing)
{
    // A null segment, whether played now, played at a point or queued, takes no channel and no
    // queue slot.
    PlayTempSound({0.0f, 0.0f, 5.0f}, nullptr, false);
    PlayTempSoundAt({0.0f, 0.0f, 5.0f}, nullptr, false);
    QueueTempSound(Now(), nullptr, {0.0f, 0.0f, 5.0f}, false);
    EXPECT_EQ(ChannelsUsedAt(Now()), 0);
    EXPECT_EQ(QueuedEntries(), 0);
}

}  // namespace
