#pragma once
// The stored forms of the entry list that the drop list and the list box
// share: the current layout of its part of their records, and the pieces
// older layouts are built from.
#include "common/value_control_records.h"

// A font record for an entry of an older file: black, the icon-title font,
// the control's own font in use.
PROP_FONT DefaultListFont();
// The shared part, current layout: flags and names, the entries with their
// font records, eight reserved words. Loading replaces the record only once
// the whole part was read.
void SerializeListRecord(PROP_LIST& record, CArchive& ar);
// Older layouts: a count, then a name and a value for each entry (each
// given a default font record); the entries replace the record's.
void SerializeListEntriesOld(PROP_LIST& record, CArchive& ar, int* count);
// Older layouts: one font record for each entry already read.
void ReadListFonts(PROP_LIST& record, CArchive& ar);
// Colour, default flag, LOGFONT.
void SerializeFontRecord(PROP_FONT& font, CArchive& ar);
