// Cameras and lights of model scripts: zvmCamera names a scene camera
// (cameraDef), zvmLight a scene light (sceneLightDef), both lent handles on
// the scene's own records.  Scripts create them at the end of the scene's
// lists, read and change their names, positions, colours, fall-off and
// cones, and aim them at a free point or at a scene object's centre or one
// of its vertices with a displacement.  A record the scene frees (the user's
// Delete, File > New, Load) has its handles revoked in every loaded script.
#pragma once

struct scriptContextDef;

// Declares zvmCamera, then zvmLight, each with its families, builtins and
// documentation section.
void zvmCamLightDeclare(scriptContextDef *ctx);
