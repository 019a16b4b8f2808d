// The external router's commands: the export of the design with its do file and script (309), the two
// ways of starting the router (305 on a design, 301 through a script) and the import of its routes (176).
#pragma once

void ExportShapeBasedDesign();
void RunSpecctra();
void RunShapeRouteBatch();
void ImportShapeBasedRoutes();

void RegisterShapeRouterCommands();
