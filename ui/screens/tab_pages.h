#pragma once
// Lends the tab controls the screen documents and page frames of their
// pages (the controls stand below the screens). Filled as soon as the
// screen document is part of a program.
void FillTabPageHooks();
