// The text editor widget: a model test (random keys and clicks against a
// plain string model, the line table and the pixels checked after every
// step), the edge cases of wrapping, marking, killing and shifted moves,
// scrolling, hooks, resizing, and a golden image.
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "editkit.h"
#include "services.h"
#include "tecmd.h"
#include "zvmem.h"

namespace {

// ---- a plain model of the display lines ----

struct modelLine {
  // start + raw is the start of the next line, so the lines cover the text without gaps.
  int start, raw;  // offset and characters, its line feed included
  bool lf;
  // The last column the caret can take. The line feed is left out: "ab\n" has raw 3 but len() 2,
  // which puts the caret before its line feed.
  int len() const { return raw - (lf ? 1 : 0); }
};

// The splitting rule written out plainly: a line ends after a line feed or
// at wrap characters; a line follows a line feed always, a full line only
// when text is left.
std::vector<modelLine> modelLines(const std::string &t, int wrap)
{
  // The result holds at least one line, even for "". With wrap 8, "abcdefgh\n" gives three: the
  // full line, a line holding only the line feed, and the empty line behind it.
  std::vector<modelLine> v;
  // wrap must be at least 1: with 0 the inner loop would take no character and a non-empty text
  // would add lines without end.
  size_t i = 0;
  for (;;) {
    modelLine l = {(int)i, 0, false};
    while (i < t.size() && l.raw < wrap) {
      l.raw++;
      if (t[i++] == '\n') {
        l.lf = true;
        break;
      }
    }
    v.push_back(l);
    // Running out of text ends the list only after a line without a line feed; "ab\n" therefore
    // goes round once more and adds its empty last line.
    if (!l.lf && i >= t.size())
      return v;
  }
}

// Keys and pointer events go straight to the editor through graphObjEvent. Only the Shift state
// takes the way through the harness, because these calls carry no modifier.
class textEdit : public editorTest {
 protected:
  int send(int k) { return graphObjEvent(ZVEV_KEY, 0, 0, k, ed); }
  void type(const char *s)
  {
    // The cast keeps characters above 127 from arriving as negative key codes.
    for (; *s; s++)
      send((unsigned char)*s);
  }
  void shift(int down)
  {
    if (down)
      harnessKeyDown(0, ZVK_SHIFT);
    else
      harnessKeyUp(0, ZVK_SHIFT);
    // Drained at once, so that the next send() already meets the new Shift state.
    harnessDrain();
  }
  // Pixel of the middle of column c, row r of the text area.
  int colX(int c) { return ed->left + 6 + c * 7; }
  int rowY(int r) { return ed->top + 3 + r * 18 + 9; }
  void click(int c, int r)
  {
    // Two pixels right of the middle is still the same 7-pixel cell: column 3 gives left + 29,
    // which is 26 pixels into the text, and 26 / 7 = 3.
    graphObjEvent(ZVEV_LEFT_DOWN, colX(c) + 2, rowY(r), 0, ed);
    graphObjEvent(ZVEV_LEFT_UP, colX(c) + 2, rowY(r), 0, ed);
  }
  // The line table against the plain split.
  void tableSound(int wrap)
  {
    // A failed ASSERT leaves only this helper; run() goes on until its next HasFatalFailure check.
    std::vector<modelLine> v = modelLines(text(), wrap);
    ASSERT_EQ(te()->nbLines, (int)v.size());
    ASSERT_EQ(te()->lines[0], te()->text);
    // The table has one entry more than there are lines. The last one points at the terminator, so
    // lines[k + 1] - lines[k] is valid for the last line too.
    ASSERT_EQ(te()->lines[te()->nbLines], te()->text + strlen(te()->text));
    for (int k = 0; k < te()->nbLines; k++) {
      ASSERT_EQ(te()->lines[k] - te()->text, v[k].start) << "line " << k;
      ASSERT_LE(te()->lines[k + 1] - te()->lines[k], wrap);
      if (k + 1 < te()->nbLines) {
        // Only the last line may hold no characters at all, so the starts before it must strictly
        // ascend.
        ASSERT_LT(te()->lines[k], te()->lines[k + 1]);
      }
    }
  }
};

// ---- the model test ----

struct modelState {
  // Places are kept as offsets, not as column and line. s and e count only while sel is true; then
  // s <= e, and both may be equal (an empty selection).
  std::string text, clip;
  int caret = 0;  // offset
  bool sel = false;
  int s = 0, e = 0;
};

// Deletion of [at, at + n) as it moves an offset.
int mapDel(int x, int at, int n) { return x >= at + n ? x - n : x > at ? at : x; }

// Each step changes the model by its own rules and sends the same action to the editor, then run()
// compares the two. The model has no view and no column and line of its own: it borrows firstLine
// and the cursor place from the editor, so these must be read before the event is sent.
class textEditModel : public textEdit {
 protected:
  // The generator's sequence is fixed by the C++ standard, and rnd() takes a plain remainder
  // instead of a library distribution, so a seed printed by a failure gives the same numbers
  // again.
  std::mt19937 rng;
  modelState m;
  int wrap = 1, rows = 1;
  int rnd(int n) { return (int)(rng() % (unsigned)n); }

  int off(int col, int line) { return (int)(te()->lines[line] - te()->text) + col; }
  std::vector<modelLine> lines() { return modelLines(m.text, wrap); }
  // Never more than the lines there are and never less than 1: two lines in a view of 5 rows count
  // as 2.
  int visible() { return std::max(1, std::min((int)lines().size(), rows)); }

  void modelDelete(int at, int n)
  {
    // The caret and both selection ends move with the text. Deleting [3, 5) takes offset 7 to 5,
    // pulls 4 back to 3 and leaves 2 alone.
    m.text.erase((size_t)at, (size_t)n);
    m.caret = mapDel(m.caret, at, n);
    if (m.sel) {
      m.s = mapDel(m.s, at, n);
      m.e = mapDel(m.e, at, n);
    }
  }
  void modelInsert(const std::string &s)
  {
    // Only the caret moves. The selection ends are not adjusted, so callers drop the selection
    // first or set it anew, as paste does.
    m.text.insert((size_t)m.caret, s);
    m.caret += (int)s.size();
  }
  // Pointer position of a pixel by the model's lines and the editor's view.
  int pointerOffset(int x, int y)
  {
    // Call this before sending the event, since the event may scroll and change firstLine. Points
    // below the last line count as on it, points right of a line's end as its end.
    std::vector<modelLine> v = lines();
    int dy = y - (ed->top + 3), dx = x - (ed->left + 3);
    int line = te()->firstLine + (dy < 0 ? 0 : dy / 18);
    line = std::max(0, std::min(line, (int)v.size() - 1));
    int col = std::max(0, std::min(dx < 0 ? 0 : dx / 7, v[line].len()));
    return v[line].start + col;
  }
  // A caret move on the model's lines from the editor's own place.
  int moved(int k, int *newCol, int *newLine)
  {
    std::vector<modelLine> v = lines();
    int col = te()->cursorCol, line = te()->cursorLine, n = (int)v.size(), vis = visible();
    // Paging keeps one line of the old view: 5 visible lines move by 4. A single visible line
    // still moves by 1.
    int page = std::max(1, vis - 1);
    switch (k) {
    case ZVKEY_RIGHT:
      // Crossing a wrap costs a key press without changing the offset: Right at column 8 of a full
      // line goes to column 0 of the next, the same offset.
      if (col < v[line].len())
        col++;
      else if (line < n - 1)
        line++, col = 0;
      break;
    case ZVKEY_LEFT:
      if (col > 0)
        col--;
      else if (line > 0)
        line--, col = v[line].len();
      break;
    case ZVKEY_UP:
      // The column is cut to the shorter line and not remembered; a further move starts from the
      // cut column.
      if (line > 0)
        line--, col = std::min(col, v[line].len());
      break;
    case ZVKEY_DOWN:
      if (line < n - 1)
        line++, col = std::min(col, v[line].len());
      break;
    case ZVKEY_PAGE_UP:
      line = std::max(0, line - page), col = std::min(col, v[line].len());
      break;
    case ZVKEY_PAGE_DOWN:
      line = std::min(n - 1, line + page), col = std::min(col, v[line].len());
      break;
    case ZVKEY_HOME:
      // Home passes over wrapped pieces back to the display line that follows a line feed, or to
      // the start of the text. End does the same forwards.
      while (line > 0 && !v[line - 1].lf)
        line--;
      col = 0;
      break;
    case ZVKEY_END:
      while (line < n - 1 && !v[line].lf)
        line++;
      col = v[line].len();
      break;
    }
    *newCol = col;
    *newLine = line;
    return v[line].start + col;
  }

  void step(std::string &what)
  {
    static const int moves[] = {ZVKEY_RIGHT, ZVKEY_LEFT, ZVKEY_UP,   ZVKEY_DOWN,
                                ZVKEY_HOME,  ZVKEY_END,  ZVKEY_PAGE_UP, ZVKEY_PAGE_DOWN};
    // Typing takes 5 of the 20 values, caret moves 3, clicks 2, and each other action 1.
    int op = rnd(20);
    int p = m.caret;
    if (op <= 4) {
      static const char chars[] = "abcm@ x";
      char c = chars[rnd(7)];
      what = std::string("type ") + c;
      // Typing drops the selection but does not replace the selected text.
      m.sel = false;
      modelInsert(std::string(1, c));
      send((unsigned char)c);
    } else if (op == 5) {
      what = "enter";
      m.sel = false;
      modelInsert("\n");
      send(13);
    } else if (op == 6) {
      what = "tab";
      std::vector<modelLine> v = lines();
      // The lines and the caret place are read before the insertion changes them; the insertion
      // itself then uses count alone.
      int count = 4, line = te()->cursorLine, col = te()->cursorCol;
      if (line > 0 && col < v[line - 1].len()) {
        const modelLine &a = v[line - 1];
        int i = col;
        // From the caret's column, first the rest of a word and then the blanks behind it are
        // skipped. Over "ab cd" at column 1 the scan stops at 3, giving 2 blanks; if it reaches
        // the end of the line, 4 are used.
        while (i < a.len() && m.text[a.start + i] != ' ')
          i++;
        while (i < a.len() && m.text[a.start + i] == ' ')
          i++;
        count = i >= a.len() ? 4 : i - col;
      }
      m.sel = false;
      modelInsert(std::string((size_t)count, ' '));
      send(9);
    } else if (op == 7) {
      what = "backspace";
      // Backspace takes the one character before the caret even when there is a selection, which
      // stays and is moved by modelDelete.
      if (p > 0)
        modelDelete(p - 1, 1);
      send(8);
    } else if (op == 8) {
      what = "delete";
      // Delete removes the selection only when the caret is at its end; anywhere else it takes the
      // one character after the caret. An empty selection at the caret removes nothing but is
      // dropped.
      if (m.sel && p == m.e) {
        modelDelete(m.s, m.e - m.s);
        m.sel = false;
      } else if (p < (int)m.text.size()) {
        modelDelete(p, 1);
      }
      send(ZVKEY_DELETE);
    } else if (op <= 11) {
      int k = moves[rnd(8)];
      bool sh = rnd(3) == 0;
      what = (sh ? "shift move " : "move ") + std::to_string(k - ZVKEY_RIGHT);
      // Worked out before send(), because moved() reads the caret place the editor still has.
      int cc, cl, to = moved(k, &cc, &cl);
      if (sh) {
        // The first shifted move starts with an empty selection at the caret, so the case p == m.e
        // below applies and the old caret place becomes the fixed end.
        if (!m.sel)
          m.sel = true, m.s = m.e = p;
        int a;
        if (p == m.e) {
          a = m.s;  // the end at the caret moves, the other stays
        } else if (p == m.s) {
          a = m.e;
        } else {
          // A caret away from the selection takes the end its key points to.
          int sc = te()->selStartCol, sl = te()->selStartLine, ec = te()->selEndCol, el = te()->selEndLine;
          // Compared by column and line instead of offset, since the two places at a wrap share
          // one offset. When toStart holds, the selection's end stays fixed, otherwise its start.
          bool toStart;
          if (k == ZVKEY_LEFT || k == ZVKEY_HOME)
            toStart = cl < sl || (cl == sl && cc < sc);
          else if (k == ZVKEY_UP || k == ZVKEY_PAGE_UP)
            toStart = cl < sl || (cl == sl && cc > sc);
          else
            toStart = !(cl > el || (cl == el && cc > ec));
          a = toStart ? m.e : m.s;
        }
        // The moving end may cross the fixed one: with a = 5, a move to 3 gives 3 to 5 and a move
        // to 8 gives 5 to 8.
        m.s = std::min(a, to);
        m.e = std::max(a, to);
        shift(1);
      }
      m.caret = to;
      send(k);
      if (sh)
        shift(0);
    } else if (op == 12) {
      what = "mark";
      // With a selection from 2 to 6, marking at 1 gives 1 to 6, at 4 gives 2 to 4 and at 9 gives
      // 2 to 9, while marking at 2 or 6 drops it.
      if (!m.sel) {
        m.sel = true;
        m.s = p;
        // At the end of the text there is no character to take: the selection is empty and the
        // caret stays.
        m.caret = m.e = std::min(p + 1, (int)m.text.size());
      } else if (p < m.s) {
        m.s = p;
      } else if (p == m.e || p == m.s) {
        m.sel = false;
      } else {
        m.e = p;
      }
      send(ZVKEY_CTRL_SPACE);
    } else if (op == 13) {
      what = "copy or cut";
      bool cut = rnd(2);
      // An empty selection leaves the clipboard as it was, though a cut still drops it below.
      if (m.sel && m.e > m.s) {
        m.clip = m.text.substr((size_t)m.s, (size_t)(m.e - m.s));
      }
      if (cut && m.sel) {
        modelDelete(m.s, m.e - m.s);
        // The caret may have been far from the selection; a cut brings it to where the text was
        // removed.
        m.caret = m.s;
        m.sel = false;
      }
      send(cut ? ZVKEY_CUT : ZVKEY_COPY);
    } else if (op == 14) {
      what = "paste";
      if (!m.clip.empty()) {
        m.sel = true;
        // Pasting doesn't replace an old selection; the pasted text becomes the new one, from the
        // old caret to the new. An empty clipboard changes nothing.
        m.s = p;
        modelInsert(m.clip);
        m.e = m.caret;
      }
      send(ZVKEY_PASTE);
    } else if (op == 15) {
      what = "kill";
      m.sel = false;
      if (p < (int)m.text.size()) {
        // The search runs to the next real line feed, across wrapped display lines. On the line
        // feed itself e == p, and that one character goes, joining the lines.
        size_t lf = m.text.find('\n', (size_t)p);
        int e = lf == std::string::npos ? (int)m.text.size() : (int)lf;
        modelDelete(p, e == p ? 1 : e - p);
      }
      send(ZVKEY_CTRL_K);
    } else if (op == 16) {
      what = "recentre or new clipboard";
      if (rnd(2)) {
        // This changes only the view, so the model has nothing to do; the checks in run() show
        // that text, caret and selection stayed.
        send(ZVKEY_CTRL_L);
      } else {
        std::string s;
        // About one clipboard in three has 600 to 1199 characters, so that a paste can push the
        // text across the 1024-character steps of its buffer.
        int n = rnd(3) ? 1 + rnd(12) : 600 + rnd(600);
        for (int i = 0; i < n; i++)
          s += "ab \nm@"[rnd(6)];
        putClipboardText(s.c_str(), (int)s.size());
        m.clip = s;
      }
    } else if (op <= 18) {
      what = "click";
      // The ranges keep the press inside the text area and left of the scroll bar, which would
      // otherwise take the click.
      int x = ed->left + 4 + rnd(ed->width - 28), y = ed->top + 4 + rnd(ed->height - 8);
      int q = pointerOffset(x, y);
      graphObjEvent(ZVEV_LEFT_DOWN, x, y, 0, ed);
      m.sel = false;
      m.caret = q;
      graphObjEvent(ZVEV_LEFT_UP, x, y, 0, ed);
    } else {
      what = "drag";
      int x = ed->left + 4 + rnd(ed->width - 28), y = ed->top + 4 + rnd(ed->height - 8);
      int a = pointerOffset(x, y);
      graphObjEvent(ZVEV_LEFT_DOWN, x, y, 0, ed);
      m.sel = true;
      m.s = m.e = a;
      for (int i = 0, n = 1 + rnd(4); i < n; i++) {
        int dx = ed->left + rnd(ed->width), dy = ed->top - 10 + rnd(ed->height + 20);
        // Read before the drag event, because a drag outside the area changes firstLine by one.
        int first = te()->firstLine, limit = std::max(0, (int)lines().size() - visible());
        bool inside = dy > ed->top + 3 && dy < ed->top + ed->height - 3;
        int q = inside ? pointerOffset(dx, dy) : 0;
        graphObjEvent(ZVEV_DRAG, dx, dy, 0, ed);
        if (!inside) {
          EXPECT_EQ(te()->firstLine, dy <= ed->top + 3 ? std::max(0, first - 1) : std::min(limit, first + 1));
        } else if (q != a) {
          // The selection runs between the press and the pointer in either direction. A drag back
          // onto the press point itself leaves the selection of the drag before it.
          m.s = std::min(a, q);
          m.e = std::max(a, q);
        }
        ASSERT_TRUE(pixelsFresh()) << "drag step " << i;
      }
      x = ed->left + 4 + rnd(ed->width - 28), y = ed->top + 4 + rnd(ed->height - 8);
      // The release sets the caret wherever the pointer is and leaves the selection, so the caret
      // may end up outside it.
      m.caret = pointerOffset(x, y);
      graphObjEvent(ZVEV_LEFT_UP, x, y, 0, ed);
      if (m.s == m.e)
        m.sel = false;
    }
  }

  void run(unsigned seed, int width, int height, int steps)
  {
    rng.seed(seed);
    // The editor's wrap column from its width: (87 - 24) / 7 - 1 = 8. For 34 pixels this gives 0,
    // raised to 1. The rows follow likewise: (103 - 6) / 18 = 5.
    wrap = std::max(1, (width - 24) / 7 - 1);
    rows = (height - 6) / 18;
    m = modelState();
    m.text = "one two\nthree\n";
    open(m.text.c_str(), width, height);
    // The clipboard gets a known content in both places, so a paste before the first copy can be
    // compared too.
    putClipboardText("q", 1);
    m.clip = "q";
    // Until the first click the editor passes keys to its owner. This one lands on column 0 of row
    // 0, matching the model's caret of 0.
    graphObjEvent(ZVEV_LEFT_DOWN, ed->left + 5, ed->top + 5, 0, ed);
    graphObjEvent(ZVEV_LEFT_UP, ed->left + 5, ed->top + 5, 0, ed);
    ASSERT_EQ(te()->mode, 2);
    for (int i = 0; i < steps; i++) {
      std::string what;
      step(what);
      // An ASSERT inside step() returns only from step(), so the failure has to be picked up here.
      if (HasFatalFailure())
        return;
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << i << ": " << what);
      ASSERT_EQ(text(), m.text);
      ASSERT_EQ(caret(), m.caret);
      ASSERT_LE(te()->cursorCol, textEditLineLength(ed, te()->cursorLine));
      ASSERT_EQ(te()->selStartCol >= 0, m.sel);
      if (m.sel) {
        ASSERT_EQ(off(te()->selStartCol, te()->selStartLine), m.s);
        ASSERT_EQ(off(te()->selEndCol, te()->selEndLine), m.e);
      }
      tableSound(wrap);
      ASSERT_LE(strlen(te()->text) + 1, (size_t)textEditCapacity((int64_t)strlen(te()->text)) + 1);
      ASSERT_TRUE(pixelsFresh());
    }
  }
};

TEST_F(textEditModel, randomKeysAndClicksMatchTheModel)
{
  // Each run opens a new editor and resets the model, so a failing seed doesn't depend on the ones
  // before it.
  for (unsigned seed : {1u, 2u, 3u}) {
    run(seed, 87, 103, 400);  // 8 columns, 5 rows and a strip
    if (HasFatalFailure())
      return;
  }
}

TEST_F(textEditModel, oneColumnOneRowEditorStaysSound)
{
  // 34 pixels wide leaves no whole column: the editor still wraps at one.
  run(7, 34, 30, 300);
}

// ---- edge cases ----

TEST_F(textEdit, emptyTextHasOneEmptyLineThatKeysLeaveAlone)
{
  open("");
  click(0, 0);
  EXPECT_EQ(te()->nbLines, 1);
  EXPECT_EQ(textEditLineLength(ed, 0), 0);
  // Backspace, Left and Up have nothing before the caret, Delete and Ctrl+K nothing after it; none
  // of them may set modified.
  for (int k : {8, (int)ZVKEY_LEFT, (int)ZVKEY_UP, (int)ZVKEY_DELETE, (int)ZVKEY_CTRL_K}) {
    send(k);
    EXPECT_EQ(text(), "");
    caretIs(0, 0);
  }
  EXPECT_FALSE(te()->modified);
}

TEST_F(textEdit, finalLineFeedGivesAnEmptyLineTheCaretCanReach)
{
  open("ab\n");
  EXPECT_EQ(te()->nbLines, 2);
  click(3, 1);
  caretIs(0, 1);
  send(ZVKEY_DOWN);
  caretIs(0, 1);
}

TEST_F(textEdit, longHardLineWrapsAndHomeEndSpanIt)
{
  open("abcdefghijklmnopqrstuvwxyz\nz", 87, 103);  // 8 columns
  // 26 letters fill three lines of 8 and leave 2 on a fourth; the "z" makes the fifth.
  EXPECT_EQ(te()->nbLines, 5);
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(textEditLineLength(ed, k), 8);
  EXPECT_EQ(textEditLineLength(ed, 3), 2);
  click(1, 1);
  send(ZVKEY_END);
  caretIs(2, 3);
  send(ZVKEY_HOME);
  caretIs(0, 0);
}

TEST_F(textEdit, typingAtTheWrapColumnStartsTheNextLine)
{
  open("abcdefgh", 87, 103);
  click(8, 0);
  caretIs(8, 0);
  // X goes in at offset 8, so the caret moves to offset 9, column 1 of the new second line.
  type("X");
  EXPECT_EQ(text(), "abcdefghX");
  EXPECT_EQ(te()->nbLines, 2);
  caretIs(1, 1);
  // A line feed typed at a wrap goes behind the full line.
  click(8, 0);
  send(13);
  EXPECT_EQ(text(), "abcdefgh\nX");
  EXPECT_EQ(textEditOffset(ed, te()->cursorCol, te()->cursorLine), 9);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, enterAtTheStartInsertsAnEmptyFirstLine)
{
  open("abc");
  click(0, 0);
  send(13);
  EXPECT_EQ(text(), "\nabc");
  caretIs(0, 1);
  EXPECT_EQ(editHooks.otherCount, 1);
  EXPECT_EQ(editHooks.otherKeys[0], ZVKEY_RETURN);
}

TEST_F(textEdit, markTwiceLeavesNoSelectionOnePlaceFurther)
{
  open("abcdef");
  click(2, 0);
  send(ZVKEY_CTRL_SPACE);
  EXPECT_EQ(selected(), "c");
  caretIs(3, 0);
  // The first mark left the caret at the end of its selection, where a second mark drops it.
  send(ZVKEY_CTRL_SPACE);
  EXPECT_EQ(selected(), "<none>");
  caretIs(3, 0);
  // Marking, moving on and marking again selects what lies between.
  send(ZVKEY_CTRL_SPACE);
  send(ZVKEY_RIGHT);
  send(ZVKEY_RIGHT);
  send(ZVKEY_CTRL_SPACE);
  EXPECT_EQ(selected(), "def");
}

TEST_F(textEdit, killJoinsLinesAndDeletesToTheEnd)
{
  open("ab\ncd\nef");
  click(1, 0);
  send(ZVKEY_CTRL_K);
  EXPECT_EQ(text(), "a\ncd\nef");
  send(ZVKEY_CTRL_K);
  EXPECT_EQ(text(), "acd\nef");
  click(1, 1);
  send(ZVKEY_CTRL_K);
  EXPECT_EQ(text(), "acd\ne");
  // At the end of the text there is nothing left to kill.
  send(ZVKEY_CTRL_K);
  EXPECT_EQ(text(), "acd\ne");
  EXPECT_TRUE(te()->modified);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, deleteAtTheEndChangesNothingAndDeletesForwardAtAWrap)
{
  open("abcdefghij", 87, 103);
  click(2, 1);
  send(ZVKEY_DELETE);
  EXPECT_EQ(text(), "abcdefghij");
  EXPECT_FALSE(te()->modified);
  // At the end of a full line the character after the caret goes, not the
  // one before it.
  click(8, 0);
  caretIs(8, 0);
  send(ZVKEY_DELETE);
  EXPECT_EQ(text(), "abcdefghj");
  EXPECT_EQ(textEditOffset(ed, te()->cursorCol, te()->cursorLine), 8);
}

TEST_F(textEdit, shiftedMovesSelectWhatTheyPassOver)
{
  open("abcdef\nghijkl\nmnopqr");
  click(3, 1);
  shift(1);
  send(ZVKEY_LEFT);
  send(ZVKEY_RIGHT);
  EXPECT_EQ(selected(), "");  // equal ends, nothing highlighted
  send(ZVKEY_RIGHT);
  send(ZVKEY_RIGHT);
  EXPECT_EQ(selected(), "jk");
  send(ZVKEY_UP);
  EXPECT_EQ(selected(), "f\nghi");
  send(ZVKEY_DOWN);
  send(ZVKEY_DOWN);
  EXPECT_EQ(selected(), "jkl\nmnopq");
  // The caret was on the third line, so Home stops at its start and the selection keeps the line
  // feed before it.
  send(ZVKEY_HOME);
  EXPECT_EQ(selected(), "jkl\n");
  EXPECT_TRUE(pixelsFresh());
  shift(0);
  // An unshifted move leaves the selection; the next shifted move starts a
  // new one at the caret, wherever the old one ended.
  send(ZVKEY_UP);
  send(ZVKEY_UP);
  caretIs(0, 0);
  send(ZVKEY_CTRL_SPACE);  // with the caret outside: the caret becomes the start
  EXPECT_EQ(selected(), "abcdef\nghijkl\n");
  click(2, 0);
  shift(1);
  send(ZVKEY_END);
  EXPECT_EQ(selected(), "cdef");
  shift(0);
  for (int i = 0; i < editHooks.otherCount; i++)
    EXPECT_EQ(editHooks.otherKeys[i], ZVKEY_SHIFT);  // the shift key itself goes to the owner
}

TEST_F(textEdit, pastedTabsStayAndCutCopiesFirst)
{
  open("x");
  click(1, 0);
  putClipboardText("a\tb\nc", 5);
  send(ZVKEY_PASTE);
  EXPECT_EQ(text(), "xa\tb\nc");
  EXPECT_EQ(selected(), "a\tb\nc");
  send(ZVKEY_CUT);
  EXPECT_EQ(text(), "x");
  char *clip = getClipboardText();
  EXPECT_STREQ(clip, "a\tb\nc");
  // The clipboard text is a copy that the caller has to free.
  memFree(clip);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, tabLinesUpWithTheWordsAbove)
{
  struct {
    const char *above;
    int col;
    int blanks;
  } cases[] = {
      {"int  x = 1;", 0, 5},  // over "int" and two blanks
      {"int  x = 1;", 5, 2},  // over "x" and one blank
      {"int  x = 1;", 9, 4},  // the scan runs to the end: 4
      {"ab", 5, 4},           // caret past the line above
  };
  for (auto &c : cases) {
    // The caret's line is filled with dots up to the wanted column, because a click can't put the
    // caret beyond the end of a line.
    std::string t = std::string(c.above) + "\n" + std::string((size_t)c.col, '.');
    open(t.c_str(), 300, 100);
    click(c.col, 1);
    send(9);
    EXPECT_EQ(text(), t + std::string((size_t)c.blanks, ' ')) << c.above << " col " << c.col;
  }
}

TEST_F(textEdit, keysGoToTheOwnerUntilTheFirstClick)
{
  open("abc");
  EXPECT_EQ(te()->mode, 1);
  type("xy");
  send(ZVKEY_RIGHT);
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(editHooks.otherCount, 3);
  EXPECT_EQ(editHooks.afterCount, 0);
  click(3, 0);
  EXPECT_EQ(te()->mode, 2);
  EXPECT_EQ(editHooks.afterCount, 1);
  // Counting starts again, so the indexes below refer to the keys sent after the click.
  editHooks.otherCount = 0;
  send(9);
  send(8);
  send(ZVKEY_F1);
  send(ZVKEY_INSERT);
  // The control characters are the owner's keys, never text: Ctrl+A's 1
  // (after its Home), Escape's 27, Ctrl+Backspace's 127.
  send(1);
  send(27);
  send(127);
  send('q');
  ASSERT_EQ(editHooks.otherCount, 7);
  EXPECT_EQ(editHooks.otherKeys[0], 9);
  EXPECT_EQ(editHooks.otherKeys[1], 8);
  EXPECT_EQ(editHooks.otherKeys[2], ZVKEY_F1);
  EXPECT_EQ(editHooks.otherKeys[3], ZVKEY_INSERT);
  EXPECT_EQ(editHooks.otherKeys[4], 1);
  EXPECT_EQ(editHooks.otherKeys[5], 27);
  EXPECT_EQ(editHooks.otherKeys[6], 127);
  // One call for the click and one for each of the eight keys, including those passed to the
  // owner.
  EXPECT_EQ(editHooks.afterCount, 9);
  // Tab put in 4 blanks, as there is no line above, and Backspace took one back.
  EXPECT_EQ(text(), "abc   q");
}

// ---- scrolling ----

std::string numberedLines(int n)
{
  std::string s;
  // Each line ends in a line feed, so the editor shows n + 1 lines, the last one empty.
  for (int i = 0; i < n; i++)
    s += "line " + std::to_string(i) + "\n";
  return s;
}

TEST_F(textEdit, scrollingByKeys)
{
  open(numberedLines(40).c_str(), 200, 96);  // 5 rows
  click(0, 0);
  EXPECT_EQ(textEditVisibleLines(), 5);
  for (int i = 0; i < 5; i++)
    send(ZVKEY_DOWN);
  caretIs(0, 5);
  EXPECT_EQ(te()->firstLine, 3);  // by two thirds of the view
  send(ZVKEY_PAGE_DOWN);
  caretIs(0, 9);
  EXPECT_EQ(te()->firstLine, 8);
  send(ZVKEY_PAGE_UP);
  EXPECT_EQ(te()->firstLine, 4);
  caretIs(0, 5);
  send(ZVKEY_CTRL_L);
  EXPECT_EQ(te()->firstLine, 3);
  EXPECT_TRUE(pixelsFresh());
  // Typing a line feed on the last visible row brings the caret into view.
  click(0, 4);
  send(13);
  EXPECT_GE(te()->cursorLine, te()->firstLine);
  EXPECT_LT(te()->cursorLine, te()->firstLine + 5);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, scrollBarAndDragOutsideTheArea)
{
  open(numberedLines(40).c_str(), 200, 96);
  int bx = ed->left + ed->width - 10, by = ed->top + ed->height - 8;
  // A release below the thumb pages the bar down by a tenth.
  graphObjEvent(ZVEV_LEFT_DOWN, bx, by, 0, ed);
  EXPECT_EQ(te()->scrolling, 1);
  graphObjEvent(ZVEV_LEFT_UP, bx, by, 0, ed);
  EXPECT_EQ(te()->scrolling, 0);
  // 41 lines in a view of 5 leave 36 as the highest first line; a tenth of it is 3.6, cut to 3.
  EXPECT_EQ(te()->firstLine, 36 * 100 / 1000);
  EXPECT_TRUE(pixelsFresh());
  // A drag below the text scrolls one line per move and keeps the selection.
  int first = te()->firstLine;
  graphObjEvent(ZVEV_LEFT_DOWN, colX(1), rowY(0), 0, ed);
  graphObjEvent(ZVEV_DRAG, colX(3), rowY(1), 0, ed);
  std::string sel = selected();
  graphObjEvent(ZVEV_DRAG, colX(3), ed->top + ed->height + 5, 0, ed);
  graphObjEvent(ZVEV_DRAG, colX(3), ed->top + ed->height + 5, 0, ed);
  EXPECT_EQ(te()->firstLine, first + 2);
  EXPECT_EQ(selected(), sel);
  graphObjEvent(ZVEV_LEFT_UP, colX(3), ed->top + ed->height + 5, 0, ed);
  EXPECT_EQ(selected(), sel);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, oneRowEditorPagesForward)
{
  // 30 pixels high holds one row: paging moves by at least one line.
  open(numberedLines(4).c_str(), 200, 30);
  click(0, 0);
  send(ZVKEY_PAGE_DOWN);
  caretIs(0, 1);
  EXPECT_EQ(te()->firstLine, 1);
  send(ZVKEY_DOWN);
  caretIs(0, 2);
  EXPECT_EQ(te()->firstLine, 2);
  send(ZVKEY_PAGE_UP);
  caretIs(0, 1);
  EXPECT_EQ(te()->firstLine, 1);
}

// ---- owner calls, resizing, the picture ----

TEST_F(textEdit, insertAndDeleteSelectionFromTheOwner)
{
  open("hello world");
  // The owner's calls work without a click: the caret is set directly and the editor has not yet
  // taken the keys.
  te()->cursorCol = 5;
  textEditInsertText(ed, ",", 0);
  EXPECT_EQ(text(), "hello, world");
  caretIs(5, 0);
  EXPECT_EQ(selected(), "<none>");
  textEditInsertText(ed, " big", 1);
  EXPECT_EQ(text(), "hello big, world");
  EXPECT_EQ(selected(), " big");
  caretIs(9, 0);
  // The tail of the editor's own text, inserted into itself.
  textEditInsertText(ed, te()->text + 9, 0);
  // The inserted text lies in the buffer being changed, so it must not be spoilt while the tail is
  // moved.
  EXPECT_EQ(text(), "hello big, world, world");
  textEditDeleteSelection(ed);  // no selection now: nothing
  EXPECT_EQ(text(), "hello big, world, world");
  te()->selStartCol = 0, te()->selStartLine = 0, te()->selEndCol = 6, te()->selEndLine = 0;
  textEditDeleteSelection(ed);
  EXPECT_EQ(text(), "big, world, world");
  caretIs(0, 0);
  textEditInsertText(ed, NULL, 1);
  textEditInsertText(ed, "", 1);
  EXPECT_EQ(text(), "big, world, world");
  // Doubling a text past a multiple of 1024 moves it into a new buffer.
  std::string big(700, 'x');
  textEditSetText(ed, big.c_str());
  // 1400 characters no longer fit in 1024, so the source is the very buffer that gets replaced and
  // must still be readable when it is copied.
  textEditInsertText(ed, te()->text, 1);
  EXPECT_EQ(text(), big + big);
  EXPECT_EQ(selected(), big);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, resizingRewrapsAndKeepsTheCaret)
{
  open("abcdefghijklmnop", 87, 103);
  click(3, 1);
  EXPECT_EQ(textEditOffset(ed, te()->cursorCol, te()->cursorLine), 11);
  ed->width = 300;
  textEditDraw(ed);
  EXPECT_EQ(te()->nbLines, 1);
  caretIs(11, 0);
  EXPECT_TRUE(pixelsFresh());
}

TEST_F(textEdit, editorWithoutAWindowPaintsNothing)
{
  graphObjDef h = uikitWidget(GO_TEXT_EDIT, 10, 10, 200, 100);
  ed = textEditNew(&h, "abc");
  textEditDraw(ed);
  textEditInsertText(ed, "x", 0);
  EXPECT_EQ(text(), "xabc");
}

TEST_F(textEdit, golden)
{
  open("Wrapped text: the quick brown fox jumps\n\tover the lazy dog.\nm@m@\n", 200, 100);
  // Selection, caret and mode are set directly, so the picture doesn't depend on how keys and
  // clicks are handled.
  te()->selStartCol = 6, te()->selStartLine = 0, te()->selEndCol = 4, te()->selEndLine = 2;
  te()->cursorCol = 4, te()->cursorLine = 2;
  te()->mode = 2;
  textEditDraw(ed);
  uikitExpectGolden(key, "textedit.ppm", ed->left, ed->top, ed->width + 1, ed->height + 1);
}

}  // namespace
