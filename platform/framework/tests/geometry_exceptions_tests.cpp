// CRect arithmetic and the exceptions' causes and texts.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/framework/afx.h"

namespace {

// Compares rectangle and point arithmetic with values worked out by hand, then checks how errno
// values map to exception causes and how the message text is delivered. The tests share no state.
TEST(CRect, IntersectUnionAndNormalise) {
  CRect a(0, 0, 10, 10), b(5, 5, 20, 20), far(30, 30, 40, 40);
  EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
  EXPECT_EQ(a | b, CRect(0, 0, 20, 20));
  CRect r;
  EXPECT_FALSE(r.IntersectRect(&a, &far));
  EXPECT_TRUE(r.IsRectEmpty());
  // An empty rectangle takes no part in a union.
  EXPECT_EQ(a | CRect(100, 100, 100, 200), a);
  CRect n(10, 20, 0, 5);
  n.NormalizeRect();
  // Each axis is swapped on its own: 10 and 0 across, 20 and 5 down.
  EXPECT_EQ(n, CRect(0, 5, 10, 20));
  EXPECT_TRUE(a.PtInRect(CPoint(0, 9)));
  EXPECT_FALSE(a.PtInRect(CPoint(10, 0)));  // right edge is outside
  CRect m = a;
  m.DeflateRect(2, 3);
  m.OffsetRect(CPoint(1, 1));
  // Deflating takes 2 from the left and right and 3 from the top and bottom, giving (2, 3, 8, 7);
  // the offset then adds 1 to each.
  EXPECT_EQ(m, CRect(3, 4, 9, 8));
  EXPECT_EQ(m.Size(), CSize(6, 4));
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
  // The low word is x. The high word FFFE is read as signed, giving -2.
  EXPECT_EQ(CPoint(static_cast<DWORD>(0xFFFE0003)), CPoint(3, -2));
}

TEST(CFileException, CausesFromErrno) {
  struct { int error; int cause; } cases[] = {
      {ENOENT, CFileException::fileNotFound}, {EACCES, CFileException::accessDenied},
      {ENOTDIR, CFileException::badPath},     {ENOSPC, CFileException::diskFull},
      {EMFILE, CFileException::tooManyOpenFiles}, {EXDEV, CFileException::genericException},
  };
  for (const auto& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;
  try {
    CFileException::ThrowOsError(ENOENT, u"C:\\x.txt");
    FAIL();
  } catch (const CException& e) {
    char16_t buffer[12];
    EXPECT_TRUE(e.GetErrorMessage(buffer, 12));
    EXPECT_EQ(CString(buffer).GetLength(), 11);  // cut to fit, terminated
    EXPECT_NE(std::string(e.what()).find("C:\\x.txt"), std::string::npos);
    const auto& fe = dynamic_cast<const CFileException&>(e);
    EXPECT_EQ(fe.m_lOsError, ENOENT);
  }
}

}  // namespace
