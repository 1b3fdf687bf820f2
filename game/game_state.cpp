/*
 * Holds the one game state record and sets the player's vehicle.
 */
#include "game/game_state.h"

GameState g_game;

void GameSetPlayerVehicle(Vehicle* vehicle)
{
    g_game.playerVehicle = vehicle;
}
