// Percent gauge and cell table: gauge figures and degenerate values, cell
// defaults, editing keys and moves between cells, clicks (also scrolled),
// tables with no room or no cells, drawing, and the dialog's whole road with
// "Ok", "Cancel" and the close box.
#include <string.h>

#include <string>
#include <vector>

#include "celltab.h"
#include "draw.h"
#include "stddlgkit.h"
#include "tables.h"
#include "zvmem.h"

namespace {

class cellTable : public stddlgTest {
 protected:
  cellTableDef *table = NULL;
  graphObjDef widget;
  void TearDown() override
  {
    cellTableFree(table);
    stddlgTest::TearDown();
  }
  // The table shown as a widget of the second dialog at (5, 5).
  int showTable(int rows, int cols, int cellWidth, int cellHeight, int width, int height)
  {
    table = cellTableNew(rows, cols, cellWidth, cellHeight);
    table->vScroll = table->hScroll = -1;
    widget = uikitWidget(GO_FREE, 5, 5, width, height);
    widget.app.userData = table;
    widget.app.drawFn = cellTableDraw;
    widget.app.eventFn = cellTableEvent;
    dialogAddObj(&other, &widget);
    return uikitOpen(&other, "table", width + 10, height + 10);
  }
  void key(int k) { EXPECT_EQ(cellTableEvent(ZVEV_KEY, 0, 0, k, &widget), 1); }
  void keys(const char *s)
  {
    for (; *s; s++)
      key((unsigned char)*s);
  }
  void release(int x, int y) { EXPECT_EQ(cellTableEvent(ZVEV_LEFT_UP, x, y, 0, &widget), 1); }
  void setText(int col, int row, const char *s)
  {
    tableCellDef *c = cellTableCell(table, col, row);
    memFree(c->text);
    c->text = memStrdup(s);
  }
  std::string text(int col, int row)
  {
    tableCellDef *c = cellTableCell(table, col, row);
    return c && c->text ? c->text : "";
  }
  void current(int col, int row, int cursor)
  {
    EXPECT_EQ(table->curCol, col);
    EXPECT_EQ(table->curRow, row);
    EXPECT_EQ(table->cursorPos, cursor);
  }
};

// ---- percent gauge ----

TEST_F(cellTable, gaugeFillsItsShareAndPrintsTheStoredValue)
{
  const uint8_t done = 30, remaining = 129;
  struct {
    int value, doneWidth;
    const char *text;
  } cases[] = {
      {500, 90, "50 %"}, {1000, 180, "100 %"}, {-5, 0, "0 %"}, {1500, 180, "150 %"}, {0, 0, "0 %"}, {334, 60, "33 %"},
  };
  std::vector<graphObjDef *> gauges;
  int top = 5;
  for (auto &c : cases) {
    graphObjDef place = uikitWidget(GO_FREE, 5, top, 182, 20);
    gauges.push_back(percentGaugeNew(&place, c.value, remaining, done));
    dialogAddObj(&other, gauges.back());
    top += 25;
  }
  int key = uikitOpen(&other, "gauges", 192, top);
  for (size_t i = 0; i < gauges.size(); i++) {
    SCOPED_TRACE(cases[i].value);
    graphObjDef *g = gauges[i];
    EXPECT_EQ(g->type, GO_FREE);
    EXPECT_EQ(g->window, &other.windowKey);
    EXPECT_EQ(percentGaugeOf(g)->value, cases[i].value);
    // Row 1 holds no text: black edge, done part, remaining part, black edge.
    std::vector<uint32_t> row = uikitGrab(key, g->left, g->top + 1, 183, 1);
    std::vector<uint32_t> want(183, 0);
    for (int x = 1; x <= 180; x++)
      want[x] = colorIndexToRgb(x <= cases[i].doneWidth ? done : remaining);
    EXPECT_EQ(row, want);
  }
  stddlgExpectGolden(key, "gauges.ppm");
  dialogFreeObjs(&other);
  for (graphObjDef *g : gauges)
    percentGaugeFree(g);
  percentGaugeFree(NULL);
  EXPECT_EQ(percentGaugeNew(NULL, 0, 0, 0), nullptr);
}


// ---- cell table ----

TEST_F(cellTable, newTableHasDefaultCells)
{
  table = cellTableNew(4, 2, 80, 15);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->nbRows, 4);
  EXPECT_EQ(table->nbCols, 2);
  EXPECT_EQ(table->cellWidth, 80);
  EXPECT_EQ(table->cellHeight, 15);
  EXPECT_EQ(table->vScroll, 0);
  EXPECT_EQ(table->hScroll, 0);
  EXPECT_EQ(table->flags, 0);
  current(0, 0, 0);
  for (int i = 0; i < 8; i++) {
    const tableCellDef &c = table->cells[i];
    EXPECT_EQ(c.textColour, 0);
    EXPECT_EQ(c.backColour, 215);
    EXPECT_EQ(c.text, nullptr);
    EXPECT_EQ(c.editable, 1);
    EXPECT_EQ(c.borders, 15);
    EXPECT_EQ(c.align, 4);
    EXPECT_EQ(c.callback, nullptr);
  }
  EXPECT_EQ(cellTableCell(table, 1, 3), &table->cells[7]);
  EXPECT_EQ(cellTableCell(table, 2, 0), nullptr);
  EXPECT_EQ(cellTableCell(table, 0, 4), nullptr);
  EXPECT_EQ(cellTableCell(table, -1, 0), nullptr);
  setText(1, 3, "freed with the table");
  // No cells at all.
  cellTableDef *empty = cellTableNew(0, 3, 10, 10), *negative = cellTableNew(-2, 3, 10, 10);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->cells, nullptr);
  EXPECT_EQ(cellTableCell(empty, 0, 0), nullptr);
  EXPECT_EQ(negative->nbRows * negative->nbCols, 0);
  cellTableFree(empty);
  cellTableFree(negative);
  cellTableFree(NULL);
}

TEST_F(cellTable, keysEditTheCurrentCellAndMoveBetweenCells)
{
  showTable(2, 2, 60, 20, 130, 50);
  keys("2.5");
  EXPECT_EQ(text(0, 0), "2.5");
  current(0, 0, 3);
  key(ZVKEY_LEFT);
  key(8);  // backspace removes the '.'
  EXPECT_EQ(text(0, 0), "25");
  current(0, 0, 1);
  key(ZVKEY_DELETE);  // removes the '5'
  EXPECT_EQ(text(0, 0), "2");
  key(ZVKEY_DELETE);  // at the end: nothing
  key(ZVKEY_LEFT);
  key(8);  // at 0: nothing
  EXPECT_EQ(text(0, 0), "2");
  current(0, 0, 0);
  key(ZVKEY_LEFT);  // at 0 of the first cell: stays, cursor after its text
  current(0, 0, 1);
  key(ZVKEY_RIGHT);  // at the end: the next cell, cursor 0
  current(1, 0, 0);
  keys("abc");
  key('\t');  // Tab keeps the cursor index
  current(0, 1, 3);
  keys("x");  // the index is taken within the text, so typing goes at its end
  EXPECT_EQ(text(0, 1), "x");
  current(0, 1, 1);
  key(ZVKEY_UP);  // the cell above, cursor after its text
  current(0, 0, 1);
  key(ZVKEY_UP);  // none above: nothing
  current(0, 0, 1);
  key(ZVKEY_DOWN);
  key(ZVKEY_RIGHT);
  key(ZVKEY_RIGHT);  // past the end of (0, 1)
  current(1, 1, 0);
  key(ZVKEY_RIGHT);  // the last cell stays current, cursor 0
  current(1, 1, 0);
  key(ZVKEY_DOWN);
  current(1, 1, 0);
  key('\t');  // no next cell
  current(1, 1, 0);
  key(ZVKEY_LEFT);  // at 0: the previous cell, cursor after its text
  current(0, 1, 1);
  keys("\xe9");  // characters up to 255 are typed
  EXPECT_EQ(text(0, 1), "x\xe9");
  key(0xFF05);  // other library keys and the control characters do nothing
  for (int control : {1, 10, 26, 27, 31, 127})
    key(control);
  EXPECT_EQ(text(0, 1), "x\xe9");
  EXPECT_EQ(text(1, 0), "abc");
}

TEST_F(cellTable, readOnlyCellsBecomeCurrentButKeepTheirText)
{
  showTable(1, 2, 60, 20, 130, 30);
  setText(1, 0, "fixed");
  cellTableCell(table, 1, 0)->editable = 0;
  key('\t');
  current(1, 0, 0);
  keys("zz");
  key(ZVKEY_DELETE);
  key(ZVKEY_RIGHT);  // the cursor still moves
  key(8);
  EXPECT_EQ(text(1, 0), "fixed");
  current(1, 0, 1);
  // Empty read-only cells take nothing either.
  cellTableCell(table, 0, 0)->editable = 0;
  key(ZVKEY_LEFT);
  keys("q");
  EXPECT_EQ(text(0, 0), "");
}

int clickedCol, clickedRow;
void recordClick(graphObjDef *, int col, int row)
{
  clickedCol = col;
  clickedRow = row;
}

TEST_F(cellTable, clicksMakeACellCurrentThenCallItsCallback)
{
  // Cells at x0 = 8, y0 = 8; 60 x 20 each.
  showTable(3, 2, 60, 20, 130, 70);
  setText(1, 2, "abcd");
  cellTableCell(table, 1, 2)->callback = recordClick;
  clickedCol = clickedRow = -1;
  release(8 + 60 + 5, 8 + 40 + 5);
  current(1, 2, 4);
  EXPECT_EQ(clickedCol, -1);
  release(8 + 60 + 5, 8 + 40 + 5);
  EXPECT_EQ(clickedCol, 1);
  EXPECT_EQ(clickedRow, 2);
  // Outside the cell area, past the last row, presses and drags: nothing.
  release(3, 10);
  release(20, 8 + 60 + 1);
  EXPECT_EQ(cellTableEvent(ZVEV_LEFT_DOWN, 20, 10, 0, &widget), 1);
  EXPECT_EQ(cellTableEvent(ZVEV_DRAG, 20, 10, 0, &widget), 1);
  current(1, 2, 4);
  // The dialog router hands the release over.
  uikitIdleSteps({});
  harnessClick(other.windowKey, 8 + 10, 8 + 10);
  harnessDrain();
  current(0, 0, 0);
}

TEST_F(cellTable, scrolledClicksMapThroughTheScrollPositions)
{
  // 10 rows of 20 pixels in a 64-pixel area (a horizontal bar takes 18):
  // 200 - 40 = 160 pixels to scroll; at 500 the offset is 80, so the first
  // row shown is 4 and no shift.
  showTable(10, 3, 50, 20, 130, 64);
  table->hScroll = 500;  // three 50-pixel columns in 106: offset 22
  table->vScroll = 500;
  // The visible width is 130 - 24 = 106, the height 64 - 24 = 40.
  cellTableDraw(&widget);
  release(8 + 1, 8 + 1);
  current(0, 4, 0);
  release(8 + 50 - 22 + 1, 8 + 20 + 1);
  current(1, 5, 0);
  // The scroll bars take the events on them: a release below the thumb
  // pages down by 100, one right of it right by 100.
  release(5 + 130 - 10, 45);
  EXPECT_EQ(table->vScroll, 600);
  release(100, 5 + 64 - 10);
  EXPECT_EQ(table->hScroll, 600);
  current(1, 5, 0);
  // A press on the thumb drags it wherever the pointer goes, and the
  // release there still belongs to the bar.
  int thumbY = 8 + 1 + (43 - 2 - 15) * 600 / 1000 + 7;
  EXPECT_EQ(cellTableEvent(ZVEV_LEFT_DOWN, 5 + 130 - 10, thumbY, 0, &widget), 1);
  EXPECT_EQ(cellTableEvent(ZVEV_DRAG, 20, thumbY - 100, 0, &widget), 1);
  EXPECT_EQ(table->vScroll, 0);
  release(20, 20);
  current(1, 5, 0);
  table->vScroll = 500;
  // Scroll positions past 1000 are taken as 1000.
  table->vScroll = 4000;
  release(8 + 1, 8 + 1);
  current(0, 8, 0);
}

TEST_F(cellTable, tablesWithoutRoomOrCellsDrawAndIgnoreClicks)
{
  showTable(3, 3, 0, 0, 100, 60);
  cellTableDraw(&widget);
  release(20, 20);
  key('a');  // keys still edit the current cell
  EXPECT_EQ(text(0, 0), "a");
  table->cellWidth = 30;  // a zero height alone
  cellTableDraw(&widget);
  release(20, 20);
  table->vScroll = table->hScroll = 300;
  cellTableDraw(&widget);
  current(0, 0, 1);
  cellTableDef *none = cellTableNew(0, 0, 10, 10);
  widget.app.userData = none;
  cellTableDraw(&widget);
  release(20, 20);
  key(ZVKEY_RIGHT);
  key(ZVKEY_LEFT);
  key(ZVKEY_DOWN);
  key('b');
  EXPECT_EQ(none->curCol, 0);
  widget.app.userData = NULL;
  cellTableDraw(&widget);
  key('b');
  cellTableFree(none);
}

TEST_F(cellTable, drawsCellsByTheirSettings)
{
  int key = showTable(3, 3, 60, 20, 186, 66);
  const char *texts[] = {"right", "top", "left", "bottom", "centre", "", "ro", "wide text cut", "x"};
  for (int i = 0; i < 9; i++) {
    setText(i % 3, i / 3, texts[i]);
    table->cells[i].align = (uint8_t)(i < 5 ? i : 4);
  }
  table->cells[1].backColour = 214;
  table->cells[2].textColour = 5;
  table->cells[3].borders = CELL_TOP | CELL_LEFT;
  table->cells[6].editable = 0;
  table->cells[6].backColour = 172;
  table->curCol = 1;
  table->curRow = 1;
  table->cursorPos = 2;
  cellTableDraw(&widget);
  stddlgExpectGolden(key, "celltable.ppm");
  // An empty current cell shows the cursor at its centre.
  table->curCol = 2;
  table->curRow = 1;
  cellTableDraw(&widget);
  // Cell (2, 1) spans x 128..188, y 28..48: centre x 158, text bottom 45.
  EXPECT_EQ(uikitPixel(key, 158, 45), 0u);
  EXPECT_EQ(uikitPixel(key, 158, 30), 0u);
  EXPECT_EQ(uikitPixel(key, 159, 38), 0xFFFFFFu);
}

// ---- the dialog ----

struct tableDialogSeen {
  int winWidth = 0, winHeight = 0;
  graphObjDef ok, cancel, table;
};

tableDialogSeen seeTableDialog()
{
  tableDialogSeen s;
  dialogDef *top = stddlgTop();
  windowDef *win = windowDefOf(top->windowKey);
  s.winWidth = win->width;
  s.winHeight = win->height;
  s.ok = *stddlgFind(top, GO_BUTTON, "Ok");
  s.cancel = *stddlgFind(top, GO_BUTTON, "Cancel");
  s.table = *stddlgNth(top, GO_FREE, 0);
  return s;
}

TEST_F(cellTable, dialogEditsInPlaceAndAnswersOkCancelAndCloseBox)
{
  table = cellTableNew(4, 2, 80, 15);
  setText(0, 0, "bone");
  table->cells[0].editable = 0;
  table->vScroll = 200;
  tableDialogSeen seen;
  uikitIdleSteps({
      [&] {
        seen = seeTableDialog();
        int key = stddlgTop()->windowKey;
        uikitPress(key, ZVK_TAB);
        harnessType(key, "0.75");
      },
      [&] { stddlgClickButton("Ok"); },
  });
  EXPECT_EQ(cellTableDialog("Weights", 170, 70, table), 1);
  EXPECT_EQ(text(1, 0), "0.75");
  EXPECT_EQ(table->vScroll, -1);  // no scroll bars in the dialog
  EXPECT_EQ(seen.winWidth, 180);
  EXPECT_EQ(seen.winHeight, 130);
  EXPECT_EQ(seen.table.left, 5);
  EXPECT_EQ(seen.table.top, 5);
  EXPECT_EQ(seen.table.width, 170);
  EXPECT_EQ(seen.table.height, 70);
  EXPECT_EQ(seen.table.app.userData, table);
  EXPECT_EQ(seen.ok.left, 26);  // gap (180 - 100) / 3
  EXPECT_EQ(seen.cancel.left, 102);
  EXPECT_EQ(seen.ok.top, 100);
  EXPECT_EQ(seen.cancel.top, 100);
  EXPECT_EQ(seen.ok.width, 50);
  EXPECT_EQ(seen.ok.height, 20);

  // Cancel: the edits stay in the cells; the answer is 0.  A narrow table
  // still gets a 130-pixel dialog.
  uikitIdleSteps({
      [&] {
        seen = seeTableDialog();
        harnessType(stddlgTop()->windowKey, "9");
      },
      [&] { stddlgClickButton("Cancel"); },
  });
  EXPECT_EQ(cellTableDialog("Weights", 50, 40, table), 0);
  EXPECT_EQ(seen.winWidth, 130);
  EXPECT_EQ(seen.winHeight, 100);
  EXPECT_EQ(seen.table.left, 40);
  current(0, 0, 0);  // the first cell is read-only: nothing typed
  EXPECT_EQ(text(0, 0), "bone");

  // After an "Ok", the close box still answers 0.
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); }});
  EXPECT_EQ(cellTableDialog("Weights", 170, 70, table), 1);
  int windows = windowCount();
  uikitIdleSteps({[&] { harnessUserClose(stddlgTop()->windowKey); }});
  EXPECT_EQ(cellTableDialog("Weights", 170, 70, table), 0);
  EXPECT_EQ(windowCount(), windows);  // the closed window's record is gone too
  EXPECT_EQ(stddlgTop(), &dlg);
  EXPECT_EQ(harnessExitCount(), 0);
  EXPECT_EQ(cellTableDialog("Nothing", 10, 10, NULL), 0);
}

}  // namespace
