#pragma once
// What the design-mode files of the screen view share.
#include <vector>

class CScreenView;

// The views of the open mini screens and tab pages, `except` left out.
std::vector<CScreenView*> DesignMiniViews(CScreenView* except);
