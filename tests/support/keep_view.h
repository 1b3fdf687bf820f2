// Puts the player's view back when the scope ends: the view's angles and position, the player's
// position and the frame time. A case that flies or turns the view (a screen grab, recoil, a lean)
// would otherwise hand its view to the cases after it; a mission started in this process then looks
// where that case left the view, since only a mission's leave turns the view back.
#pragma once
#include <algorithm>

#include "core/frame_view.h"
#include "game/player/player_control.h"

class KeepPlayerView {
public:
    KeepPlayerView()
    {
        std::copy(g_frameView.viewPos, g_frameView.viewPos + 3, m_viewPos);
        std::copy(GameGetPlayerPos(), GameGetPlayerPos() + 3, m_playerPos);
    }
    ~KeepPlayerView()
    {
        std::copy(m_viewPos, m_viewPos + 3, g_frameView.viewPos);
        GameSetPlayerPos(m_playerPos);
        g_frameView.yaw = m_yaw;
        g_frameView.pitch = m_pitch;
        g_frameView.roll = m_roll;
        g_frameView.frameTime = m_frameTime;
    }
    KeepPlayerView(const KeepPlayerView&) = delete;
    KeepPlayerView& operator=(const KeepPlayerView&) = delete;

private:
    float m_viewPos[3] = {};
    float m_playerPos[3] = {};
    float m_yaw = g_frameView.yaw;
    float m_pitch = g_frameView.pitch;
    float m_roll = g_frameView.roll;
    float m_frameTime = g_frameView.frameTime;
};
