// Help browser: a modal window showing the installation's HTML help, the
// table of contents in an HTML viewer on the left and the chosen page in
// another on the right, with Back and Forward history, a search over the
// help folder's pages and a button that brings the contents back.
//
// Every link, of any page and of the search results, resolves against the
// folder of the table of contents (the help folder), and may not leave it.
// One browser at a time: its dialog, widgets and state are static.
#pragma once

#include "dialog.h"
#include "graphobj.h"
#include "htmlview.h"
#include "list.h"

// The browser's state, static; valid while helpShow runs (tests read it).
struct helpBrowserDef {
  dialogDef dlg;
  // In the order they are added to the dialog.
  graphObjDef closeButton, backButton, forwardButton, indexButton, searchButton;
  graphObjDef pageView, contentsView;  // free widgets showing page and contents
  htmlDocDef *contents;  // left viewer's document (contents or search results), owned
  htmlDocDef *page;      // right viewer's document, owned
  char *tocPath;         // owned copy of the contents' path, kept for "Index"; NULL when none
  char *helpDir;         // owned: the folder links resolve against
  char *pagePath;        // owned: the page shown, or NULL
  listDef *back;         // earlier pages (owned path strings), most recent first
  listDef *forward;      // pages left by "Back", most recent first
  int contentsFlag;      // 1 while the left viewer shows the contents, 0 for search results
  char *title;           // owned copy of the window title
};

// Runs the browser as a modal dialog (800 x 550, centred) with the title,
// or the contents page's title when it is NULL, and returns when it is
// closed.  Either path may be NULL; both NULL does nothing.  Without a page
// the right viewer opens on the page of the contents' first link to a file
// (none when it has no such link), so it never starts blank beside a
// contents page.  Everything it opened is freed when it returns.
void helpShow(const char *title, const char *tocPath, const char *pagePath);

// The viewers' link callback: shows the page the href names in the help
// folder (a "#" fragment is ignored) after the current one in the history.
void helpFollowLink(const char *href);

// The buttons' callbacks; helpClose ends the modal loop (returns 0).
int helpBack(graphObjDef *w);
int helpForward(graphObjDef *w);
int helpIndex(graphObjDef *w);
int helpSearch(graphObjDef *w);
int helpClose(graphObjDef *w);

// Places the widgets for a client area of width x height; the dialog's
// resize hook.
void helpLayout(int width, int height);

// Asks the search's question: title, prompt and initial text, returning the
// answer (the asker's buffer, read at once) or NULL when cancelled.  With
// none set, "Search ..." asks through inputDialog; tests set their own.
typedef char *(*helpAskFn)(const char *title, const char *prompt, const char *initial);
void helpSetAskFn(helpAskFn fn);

helpBrowserDef *helpBrowserState();
// Tests: forgets the asker.
void helpReset();
