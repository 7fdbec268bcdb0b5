#pragma once
// The drawn shapes of a screen: their common base and the list a screen
// keeps them in, first = bottom. The list is part of the screen file: a
// count, then each shape as an archive object of its own class.
#include "platform/framework/afxwin.h"

class CDrawObj : public CObject {
  DECLARE_DYNAMIC(CDrawObj)

 public:
  CDrawObj() = default;
  ~CDrawObj() override = default;
  // Draws the shape on the screen's context.
  virtual void Draw(CDC*) {}
  // A shape that came from the template screen.
  BOOL m_bFromTemplate = 0;
  // Its position on the screen.
  CRect m_position;
};

class CDrawObjsArray : public CArray<CDrawObj*, CDrawObj*> {
 public:
  CDrawObjsArray() = default;
  ~CDrawObjsArray() override;
  // Deletes every shape and empties the list.
  void DeleteAll();
  // Storing: the count, then each shape. Loading: the count (checked
  // against the bytes left), then each shape; a damaged list raises the
  // archive's exception and keeps nothing.
  void Serialize(CArchive& ar) override;
};
