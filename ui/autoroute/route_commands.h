// The route menu: Auto Route (all, net, connection, on component, selected components, pad to pad, the
// maze pass alone), Setup Auto Route, Un-Route (all, net, connection, on component, selected) and the
// Optimize Net and Optimize All Nets commands that rebuild connection lists.
#pragma once

class Window;

constexpr int RouteMazeOnlyCommand = 5;
constexpr int OptimizeAllNetsCommand = 211;
constexpr int OptimizeNetCommand = 213;
constexpr int RouteSelectedComponentsCommand = 276;
constexpr int RouteAllCommand = 277;
constexpr int RouteOnComponentCommand = 278;
constexpr int RouteConnectionCommand = 279;
constexpr int RouteNetCommand = 281;
constexpr int RoutePadToPadCommand = 282;
constexpr int SetupAutoRouteCommand = 506;
constexpr int UnrouteAllCommandNumber = 531;
constexpr int UnrouteSelectedCommandNumber = 532;
constexpr int UnrouteComponentCommandNumber = 533;
constexpr int UnrouteConnectionCommandNumber = 534;
constexpr int UnrouteNetCommandNumber = 535;

void RouteNet();
void RouteOnComponent();
void RouteSelectedComponents();
void RouteConnection();
void RoutePadToPad();
void UnrouteAllCommand();
void UnrouteNetCommand();
void UnrouteConnectionCommand();
void UnrouteComponentCommand();
void UnrouteSelectedCommand();
void OptimizeNet();
void OptimizeAllNets();

// Installs the handlers and the route status window. ShapeRouterSetup runs the external router's
// set-up, which the Setup Autorouter dialog's "&Shape Based" button opens.
void RegisterAutorouteCommands(bool (*ShapeRouterSetup)(Window* Parent));
