// The overlay painter that shows the connection being routed or traced.
#pragma once

// Draws CurrentConnection when there is one; the router installs it among the overlay painters.
void DrawCurrentConnection();
