// The memory pass: families of equal-length connections on one horizontal (or vertical) line, a whole
// number of lengths apart, as on the bus pins of a row of identical chips, each laid as one straight
// track or as a five-piece detour around a pad in the way.
#pragma once

void RunMemoryPass();
