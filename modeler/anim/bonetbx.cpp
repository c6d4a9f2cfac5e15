// The bone mode's toolbox tables.
#include "bonetbx.h"

#include <stddef.h>

#include "bonecmd.h"
#include "bonetool.h"
#include "boneweight.h"
#include "tbxtable.h"
#include "view.h"

// A toolbox callback running a bone command.
#define BONE_CMD(fn) [](graphObjDef *) { return fn(); }

// Six static tables describe the bone mode's toolbox buttons, and a parallel array for each gives
// the icon file names, matched to the rows by index. initAnimToolboxes passes each table with its
// icons and row count to toolboxHandOver; after that a press reaches the row's callback. Callbacks
// made with BONE_CMD are captureless lambdas that ignore the pressed object and return the
// command's own result. The load and save rows share boneLoadSave, and other rows use noAction.
// Rows, icon names and count constants have to change together.
int boneLoadSave(graphObjDef *) { return viewResetToolboxSelection(); }

// Each constant is the dimension of an icon array, the value asserted against the matching table,
// and the count given to toolboxHandOver. A new row therefore needs its constant raised and an
// icon slot at the same position.
enum {
  BONE_ENTRIES = 12, WEIGHT_ENTRIES = 4, SEQUENCE_ENTRIES = 6, KEYFRAME_ENTRIES = 9, POSE_ENTRIES = 4,
  PLAY_ENTRIES = 3
};

// Icons come from the built-in pictures at initialisation.  ORDER BONETBX
static toolboxEntryDef boneToolbox[] = {
    {NULL, NULL, BONE_CMD(boneSelect), "Select bones", "boneSelect"},
    {NULL, NULL, BONE_CMD(boneMove), "Move selected bone", "boneMove"},
    {NULL, NULL, BONE_CMD(boneAdd), "Add a bone, son of the selected one", "boneAdd"},
    {NULL, NULL, BONE_CMD(boneDel), "Remove the selected bone", "boneDel"},
    {NULL, NULL, BONE_CMD(boneJoint), "Define the joint type between the selected bone and its father", "boneJoint"},
    {NULL, NULL, BONE_CMD(boneVertex), "Weights the vertices", "boneVertex"},
    {NULL, NULL, BONE_CMD(boneAttach), "Attach vertices to the selected bone", "boneAttach"},
    {NULL, NULL, BONE_CMD(boneWeight), "Weight vertices", "boneWeight"},
    {NULL, NULL, BONE_CMD(boneSequence), "Sequence editing toolbox", "boneSequence"},
    {NULL, NULL, BONE_CMD(boneDeform), "Test deformation", "boneDeform"},
    {NULL, NULL, boneLoadSave, "Load skeleton and animation", "boneLoad"},
    {NULL, NULL, boneLoadSave, "save skeleton and animation", "boneSave"},
};
// Name i belongs to row i of boneToolbox: "topnew.tga" at index 2 goes with boneAdd. A list longer
// than the dimension does not compile, but a shorter one does and leaves NULL in the last slots.
static const char *const boneIcons[BONE_ENTRIES] = {
    "anim.tga",     "cursormove.tga", "topnew.tga",   "topdelete.tga", "rotate.tga",  "animselvtx.tga",
    "vertices.tga", "skin.tga",       "keyframe.tga", "deform.tga",    "topopen.tga", "topsave.tga"};

// ORDER WEIGHTTBX
static toolboxEntryDef weightToolbox[] = {
    {NULL, NULL, BONE_CMD(boneWeightSelect), "Select vertices by retangle", "boneWeightSelect"},
    {NULL, NULL, BONE_CMD(boneWeightSelect), NULL, NULL},
    {NULL, NULL, BONE_CMD(boneWeightOk), "Weight the selected vertices", "boneWeightOk"},
    {NULL, NULL, BONE_CMD(boneWeightCancel), "Cancel", "boneWeightCancel"},
};
// The NULL at index 1 keeps the later names in step: that row has no text or name, though it runs
// the same command as row 0.
static const char *const weightIcons[WEIGHT_ENTRIES] = {"animselvtx.tga", NULL, "play.tga", "viewquit.tga"};

// ORDER SEQTBX
static toolboxEntryDef sequenceToolbox[] = {
    {NULL, NULL, noAction, "Select a sequence in the sequence list", "animSeqSelect"},
    {NULL, NULL, BONE_CMD(animSeqNew), "New sequence", "animSeqNew"},
    {NULL, NULL, noAction, "Remove a sequence", "animSeqDel"},
    {NULL, NULL, BONE_CMD(animSeqEdit), "Edit the selected sequence", "animSeqEdit"},
    {"Dup", NULL, noAction, "Not done", "animSeqDup"},
    {NULL, NULL, BONE_CMD(animSeqOk), "Go back to bone editing toolbox", "animSeqOk"},
};
// Index 4 is NULL because that row carries the text "Dup" in its first field in place of a
// picture.
static const char *const sequenceIcons[SEQUENCE_ENTRIES] = {"anim.tga",     "topnew.tga", "topdelete.tga",
                                                            "keyframe.tga", NULL,         "viewquit.tga"};

// ORDER KEYTBX
static toolboxEntryDef keyframeToolbox[] = {
    {NULL, NULL, noAction, "Select a keyframe in the keyframe list", "animKeySelect"},
    {NULL, NULL, BONE_CMD(animKeyAdd), "Add a keyframe", "animKeyAdd"},
    {NULL, NULL, BONE_CMD(animKeyEdit), "Edit the selected keyframe", "animKeyEdit"},
    {NULL, NULL, BONE_CMD(animKeyDel), "Delete the selected keyframe", "animKeyDel"},
    {NULL, NULL, BONE_CMD(animKeyPlay), "Play the sequence", "animKeyPlay"},
    {NULL, NULL, BONE_CMD(animKeyCut), "Cut the selected keyframe", "animKeyCut"},
    {"Cpy", NULL, BONE_CMD(animKeyCopy), "Copy the selected keyframe", "animKeyCopy"},
    {NULL, NULL, BONE_CMD(animKeyPaste), "Paste a cut/copy keyframe", "animKeyPaste"},
    {NULL, NULL, BONE_CMD(animKeyOk), "Finish sequence editing", "animKeyOk"},
};
// Index 6 is NULL for the row labelled "Cpy"; without this placeholder "toppaste.tga" would land
// on the copy row.
static const char *const keyframeIcons[KEYFRAME_ENTRIES] = {
    "keyframe.tga", "topnew.tga", "editpos.tga", "topdelete.tga", "play.tga",
    "topcut.tga",   NULL,         "toppaste.tga", "viewquit.tga"};

// ORDER POSETBX
static toolboxEntryDef poseToolbox[] = {
    {"edt", NULL, BONE_CMD(animPosEdit), "Kinematic edit", "animPosEdit"},
    {"ik", NULL, BONE_CMD(animPosIk), "Inverse Kinematic edit", "animPosIk"},
    {NULL, NULL, BONE_CMD(animPosShow), "Show/hide bones", "animPosShow"},
    {NULL, NULL, BONE_CMD(animPosOk), "End", "animPosOk"},
};
// The first two rows carry the texts "edt" and "ik", so picture names start at index 2.
static const char *const poseIcons[POSE_ENTRIES] = {NULL, NULL, "anim.tga", "viewquit.tga"};

// ORDER PLAYTBX
static toolboxEntryDef playToolbox[] = {
    {NULL, NULL, noAction, NULL, NULL},
    {NULL, NULL, BONE_CMD(animPlayShow), "Show/hide bones", "animPlayShow"},
    {NULL, NULL, BONE_CMD(animPlayOk), "Stop playing", "animPlayOk"},
};
// Row 0 is a blank entry running noAction, so its slot is NULL and "anim.tga" falls on
// animPlayShow at index 1.
static const char *const playIcons[PLAY_ENTRIES] = {NULL, "anim.tga", "viewquit.tga"};

// Works on true arrays only, since sizeof a pointer would give a wrong count. The cast makes the
// result an int, like the counts it is compared with.
#define ENTRIES(t) (int)(sizeof t / sizeof *t)
// The tables are declared without a size, so their length follows their initialisers. A row added
// or removed without its constant stops the build here, before a wrong count can reach
// toolboxHandOver.
static_assert(ENTRIES(boneToolbox) == BONE_ENTRIES && ENTRIES(boneIcons) == BONE_ENTRIES, "twelve bone entries");
static_assert(ENTRIES(weightToolbox) == WEIGHT_ENTRIES, "four weighting entries");
static_assert(ENTRIES(sequenceToolbox) == SEQUENCE_ENTRIES, "six sequence entries");
static_assert(ENTRIES(keyframeToolbox) == KEYFRAME_ENTRIES, "nine keyframe entries");
static_assert(ENTRIES(poseToolbox) == POSE_ENTRIES, "four pose entries");
static_assert(ENTRIES(playToolbox) == PLAY_ENTRIES, "three play entries");

// The tables and icon arrays have static storage, so their addresses stay valid after this
// returns. The types do not tie the three arguments together: each call must name the table, icons
// and count of the same toolbox.
void initAnimToolboxes()
{
  toolboxHandOver(TBX_BONE, boneToolbox, boneIcons, BONE_ENTRIES);
  toolboxHandOver(TBX_BONE_WEIGHT, weightToolbox, weightIcons, WEIGHT_ENTRIES);
  toolboxHandOver(TBX_SEQUENCE, sequenceToolbox, sequenceIcons, SEQUENCE_ENTRIES);
  toolboxHandOver(TBX_KEYFRAME, keyframeToolbox, keyframeIcons, KEYFRAME_ENTRIES);
  toolboxHandOver(TBX_POSE, poseToolbox, poseIcons, POSE_ENTRIES);
  toolboxHandOver(TBX_PLAY, playToolbox, playIcons, PLAY_ENTRIES);
}
