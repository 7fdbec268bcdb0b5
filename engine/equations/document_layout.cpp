// The document settings the equation renderers follow.
#include "engine/equations/document_layout.h"

int32_t document_line_width = 512;
int32_t document_join_mode = 0;
