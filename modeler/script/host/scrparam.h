// The parameter panel of the script tool: while a create-object or modifier
// script is the current tool, the parameter area shows one field per
// element of the script's global `params` array (zvmparam.h); each change
// writes the values back into the array and runs the script's main entry
// again, so the script rebuilds its result live.
//
// The panel is one frame box titled by the script's label resource (else
// "Script") holding a one-column grid: a label cell and a value cell per
// element (a check box alone for a bool; nothing for colour, palette and
// vector elements).  It is built on the first scriptParamsPanel after a run
// and kept, with its values, until scriptParamsClose.
//
// Fields remember their element by index, never a data-memory address: the
// record is looked up again at every apply.
#pragma once

#include <stdint.h>

struct modelScriptDef;
struct graphObjDef;

struct scriptParamFieldDef {
  modelScriptDef *script;    // the script of the panel
  int type;                  // zvmParamType of the element
  int index;                 // the element in params
  char *label;               // owned: the element's name, else "Undefined"
  char **lines;              // owned splitLines array over optionText (choice and combo)
  char *optionText;          // owned copy of the element's selectOptions
  graphObjDef *labelWidget;  // owned; NULL for a bool
  graphObjDef *valueWidget;  // owned; NULL for colour, palette and vector elements
};

// Builds the panel of script when needed and adds its frame to area (a
// scroll panel; NULL: nowhere).  Nothing when the script has no parameters.
void scriptParamsPanel(modelScriptDef *script, graphObjDef *area);
// The widgets' values into the params records of the document's parameter
// script, then its main entry, as a repeat of the run before
// (modelScriptRunMainAgain): the run's result (0 when nothing ran).
// Objects a create-object script made (selected, scripted mesh) keep its
// identity and parameter values.
int scriptParamsApply();
// A field's change: scriptParamsApply and the views redrawn.  1.
int scriptParamsChanged(graphObjDef *w);
// The script's zvmClose, then the fields freed and the frame emptied.
void scriptParamsClose();
// The fields freed without running anything (exit, tests).
void scriptParamsPanelFree();

// NULL-terminated array of pointers into text, cut in place at each
// newline (count of newlines + 2 entries, memFree it); NULL for NULL.
char **splitLines(char *text);

// The panel's frame and its fields (tests); the frame is empty while no
// panel is built.
graphObjDef *scriptParamsFrame();
int scriptParamsFieldCount();
scriptParamFieldDef *scriptParamsField(int i);
