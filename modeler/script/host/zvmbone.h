// Skeletons and animation of model scripts: zvmBone names a bone (boneDef),
// zvmJoint a bone's value in a keyframe (jointDef), zvmKeyframe a keyframe
// and zvmSequence a sequence of an object.  Scripts read and change them in
// place; none is made or freed by a script.  Times are seconds to scripts,
// whole milliseconds in the records.
#pragma once

struct scriptContextDef;

// Declares bones, joints, keyframes and sequences, in that order, each with
// its families, builtins and documentation section.
void zvmBonesDeclare(scriptContextDef *ctx);
