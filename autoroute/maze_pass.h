// The maze router's stage of a routing run: the maze passes with rip-up and retry over every connection
// still unrouted, and the smoothing passes that route each net again with stricter costs and keep the old
// route wherever the new one fails.
#pragma once

#include "autoroute/maze_search.h"
#include "model/primitives.h"

#include <cstdint>

constexpr std::uint8_t ViaModeNone = 2;

// Picks the next connection for the maze-only command; nil ends the picking (headless: none).
extern TConnection* (*MazePickConnection)();

void RunMazeRouter(bool Interactive);
void RouteConnectionMaze(TConnection* Conn);
void RouteConnectionAttempts(const TPad* Source, const TPad* Target, TConnection* Conn, bool FinalAttempt);
void SetPassCostParameters(int PassId, int Repeat);
void ComputeCellClearances();
void ChoosePreferredLayers();
int CountOccupiedAround(const TPad* Pad);
void PrepareMazePass();
void RunMazePass(bool Interactive);
void RunSmoothingPass();
void SmoothNet(TNet* Net);
// The maze pass's module state back to start-up (tests).
void ResetMazePassState();
