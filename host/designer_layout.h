#pragma once
// The designer's frame (delvo-host --type 2 and 11): the screen view at the
// left in a viewport of the screen's size, the Files and Properties panes
// docked to its right. A player's frame holds the viewport alone. Every project opened (the command line's, File/Open,
// the recent files, File/New) sizes the viewport to its design size and the
// frame around it and the panes, as far as the work area allows; a frame
// the user sizes keeps the panes at its right edge at their full height.
// Where the viewport is smaller than the screen it scrolls (bars, the
// wheel); where it is larger, what lies beyond the screen's edge is drawn
// apart, so a control reaching past the edge shows the part a player cuts.
#include <vector>

#include "platform/framework/afxwin.h"

class designer_layout {
 public:
  designer_layout();
  ~designer_layout();
  // The viewport, made in `frame` over `area`: the parent of the screen
  // view (which it passes its title and closing on to the frame).
  CWnd* create_viewport(CWnd* frame, const RECT& area);
  // The view made in the viewport and the two panes, with the widths they
  // ask for.
  void attach(HWND view, CWnd* files, CWnd* properties, int files_width, int properties_width);
  // After an open: the view takes the project's design size (`width` x
  // `height`), the frame grows or shrinks around it and the panes.
  void fit(int width, int height);
  // The frame's client area laid out again (its size changed).
  void arrange();
  // Whether the Files and Properties panes are docked (a designer); a
  // player's viewport holds the screen alone, at the size it was made.
  bool has_panes() const { return panes_.size() == 2 && panes_[0] && panes_[1]; }

 private:
  class viewport;
  viewport* port_ = nullptr;
  HWND frame_ = nullptr, view_ = nullptr;
  std::vector<CWnd*> panes_;
  int files_width_ = 0, properties_width_ = 0;
  int files_ = 0, properties_ = 0;  // the widths the work area leaves them
};
