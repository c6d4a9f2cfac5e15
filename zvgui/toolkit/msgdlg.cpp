// The message and question dialog.
#include "msgdlg.h"

#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "label.h"
#include "stddlg.h"
#include "wingraph.h"

#define MSG_BUTTONS 3
#define MSG_BUTTON_HEIGHT 20
#define MSG_BUTTON_MIN_WIDTH 70
#define MSG_MIN_WIDTH 310

// One dialog record and four widgets that every call reuses.
static dialogDef msgDlg;
static graphObjDef msgButtons[MSG_BUTTONS];
static graphObjDef msgText;
static int msgCount;   // buttons shown, 1..3
static int msgAnswer;  // 1..3, the button clicked; -1 until one is

static int msgAnswerClick(graphObjDef *button)
{
  msgAnswer = (int)(button - msgButtons) + 1;
  dialogClose(msgDlg.windowKey);
  return 0;
}

// Buttons share the free width in equal gaps; every button keeps its width.
static void msgPlaceButtons(int width, int buttonsTop)
{
  int sum = 0;
  for (int i = 0; i < msgCount; i++)
    sum += msgButtons[i].width;
  int gap = (width - sum) / (msgCount + 1);
  int x = gap;
  for (int i = 0; i < msgCount; i++) {
    msgButtons[i].left = x;
    msgButtons[i].top = buttonsTop;
    x += msgButtons[i].width + gap;
  }
}

// The window was resized: the text fills it above the button row, which
// stays 30 pixels above the bottom edge.
static void msgResize(int width, int height)
{
  msgText.left = 10;
  msgText.top = 10;
  msgText.width = width - 20;
  msgText.height = height - 50;
  msgPlaceButtons(width, height - 30);
}

int warningDialog(const char *title, const char *text, const char *button1, const char *button2,
                  const char *button3)
{
  if (!button1 || msgDlg.isOpen)
    return -1;
  const char *labels[MSG_BUTTONS] = {button1, button2, button2 ? button3 : NULL};
  msgCount = !button2 ? 1 : !button3 ? 2 : 3;

  memset(&msgDlg, 0, sizeof msgDlg);
  int sum = 0;
  for (int i = 0; i < msgCount; i++) {
    graphObjDef *b = &msgButtons[i];
    int tw;
    stringExtent(labels[i], &tw, NULL);
    stdDialogButton(b, labels[i], msgAnswerClick, 0, 0,
                    tw + 10 < MSG_BUTTON_MIN_WIDTH ? MSG_BUTTON_MIN_WIDTH : tw + 10, MSG_BUTTON_HEIGHT);
    sum += b->width;
  }
  int width = 40 + sum < MSG_MIN_WIDTH ? MSG_MIN_WIDTH : 40 + sum;

  stdDialogWidget(&msgText, GO_TEXT_BLOCK, 10, 10, width - 20, 0);
  msgText.textBlock.label = text;
  msgText.textBlock.color = GO_BLACK;
  // Lines of the text block are lineHeight apart, so the button row is
  // placed by that, not by the font's cell height, or long messages would
  // run under the buttons.
  int textHeight = textBlockLineCount(&msgText) * lineHeight;
  msgText.height = textHeight;
  int buttonsTop = textHeight + 20;
  msgPlaceButtons(width, buttonsTop);

  for (int i = 0; i < msgCount; i++)
    dialogAddObj(&msgDlg, &msgButtons[i]);
  dialogAddObj(&msgDlg, &msgText);
  msgDlg.modal = 1;
  msgDlg.resizeHook = msgResize;
  msgAnswer = -1;
  if (dialogOpen(&msgDlg, 1, 0, title, width, buttonsTop + 30))
    stdDialogModalLoop(&msgDlg);
  dialogFreeObjs(&msgDlg);
  return msgAnswer;
}

void warningDialogReset()
{
  stdDialogForget(&msgDlg);
  msgCount = 0;
  msgAnswer = -1;
}
