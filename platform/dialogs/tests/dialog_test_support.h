#pragma once
// Helpers of the dialog tests: a builder of template bytes, and small
// stand-in controls that answer WM_GETDLGCODE and the button messages the
// way the standard ones do, logging what the dialog manager sends them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_manager.h"
#include "platform/win32/input.h"
#include "platform/win32/thread.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"

namespace dialog_test {

// Builds DLGTEMPLATE (or DLGTEMPLATEEX) bytes item by item.
class template_builder {
 public:
  struct item_desc {
    item_desc(DWORD style_, short x_, short y_, short cx_, short cy_, DWORD id_, WORD class_ordinal_,
              std::u16string class_name_, std::u16string text_, WORD text_ordinal_ = 0, std::vector<uint8_t> data_ = {},
              DWORD ex_style_ = 0)
        : style(style_),
          x(x_),
          y(y_),
          cx(cx_),
          cy(cy_),
          id(id_),
          class_ordinal(class_ordinal_),
          class_name(std::move(class_name_)),
          text(std::move(text_)),
          text_ordinal(text_ordinal_),
          data(std::move(data_)),
          ex_style(ex_style_) {}
    DWORD style = WS_VISIBLE;
    short x = 0, y = 0, cx = 40, cy = 12;
    DWORD id = 0;
    WORD class_ordinal = 0;  // 0x80..; 0 uses class_name
    std::u16string class_name;
    std::u16string text;
    WORD text_ordinal = 0;  // non-zero: the text is an ordinal
    std::vector<uint8_t> data;
    DWORD ex_style = 0;
  };

  template_builder(DWORD style, short cx, short cy, std::u16string caption = u"Test", bool extended = false)
      : style_(style), cx_(cx), cy_(cy), caption_(std::move(caption)), extended_(extended) {}

  template_builder& font(WORD points, std::u16string face, WORD weight = 0, BYTE italic = 0) {
    style_ |= DS_SETFONT;
    points_ = points;
    face_ = std::move(face);
    weight_ = weight;
    italic_ = italic;
    return *this;
  }
  template_builder& at(short x, short y) {
    x_ = x;
    y_ = y;
    return *this;
  }
  template_builder& dialog_class(std::u16string name) {
    class_ = std::move(name);
    return *this;
  }
  template_builder& add(item_desc item) {
    items_.push_back(std::move(item));
    return *this;
  }
  // The count written in the header (normally the number of items).
  template_builder& claim_count(WORD count) {
    claimed_ = count;
    has_claim_ = true;
    return *this;
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b;
    const WORD count = has_claim_ ? claimed_ : WORD(items_.size());
    if (extended_) {
      put16(b, 1);
      put16(b, 0xFFFF);
      put32(b, 0);  // help id
      put32(b, 0);  // extended style
      put32(b, style_);
    } else {
      put32(b, style_);
      put32(b, 0);
    }
    put16(b, count);
    put16(b, WORD(x_));
    put16(b, WORD(y_));
    put16(b, WORD(cx_));
    put16(b, WORD(cy_));
    put16(b, 0);  // no menu
    put_text(b, class_);
    put_text(b, caption_);
    if (style_ & DS_SETFONT) {
      put16(b, points_);
      if (extended_) {
        put16(b, weight_);
        b.push_back(italic_);
        b.push_back(0);
      }
      put_text(b, face_);
    }
    for (const item_desc& it : items_) {
      while (b.size() % 4) b.push_back(0);
      if (extended_) {
        put32(b, 0);
        put32(b, it.ex_style);
        put32(b, it.style);
      } else {
        put32(b, it.style);
        put32(b, it.ex_style);
      }
      put16(b, WORD(it.x));
      put16(b, WORD(it.y));
      put16(b, WORD(it.cx));
      put16(b, WORD(it.cy));
      if (extended_)
        put32(b, it.id);
      else
        put16(b, WORD(it.id));
      if (it.class_ordinal) {
        put16(b, 0xFFFF);
        put16(b, it.class_ordinal);
      } else {
        put_text(b, it.class_name);
      }
      if (it.text_ordinal) {
        put16(b, 0xFFFF);
        put16(b, it.text_ordinal);
      } else {
        put_text(b, it.text);
      }
      put16(b, WORD(it.data.size()));
      b.insert(b.end(), it.data.begin(), it.data.end());
    }
    return b;
  }

  static void put16(std::vector<uint8_t>& b, WORD v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  static void put32(std::vector<uint8_t>& b, DWORD v) {
    put16(b, WORD(v));
    put16(b, WORD(v >> 16));
  }
  static void put_text(std::vector<uint8_t>& b, const std::u16string& s) {
    for (char16_t c : s) put16(b, WORD(c));
    put16(b, 0);
  }

 private:
  DWORD style_;
  short x_ = 0, y_ = 0, cx_, cy_;
  std::u16string caption_, class_, face_;
  bool extended_;
  WORD points_ = 0, weight_ = 0;
  BYTE italic_ = 0;
  std::vector<item_desc> items_;
  WORD claimed_ = 0;
  bool has_claim_ = false;
};

// Bytes copied into 4-byte aligned storage, as a module would hold them.
struct aligned_template {
  explicit aligned_template(const std::vector<uint8_t>& b) : words((b.size() + 3) / 4 + 1, 0), size(b.size()) {
    std::memcpy(words.data(), b.data(), b.size());
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data()); }
  std::vector<uint32_t> words;
  size_t size;
};

// One logged message of a stand-in control.
struct sent {
  int id;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
std::vector<sent>& control_log();
// The stand-ins "TButton" (push, default, check, radio, group box by
// style), "TEdit" (wants characters, has EM_SETSEL), "TStatic" and
// "TList" (wants arrows), registered once.
void register_stand_ins();

// The messages of one kind a control with `id` received.
std::vector<sent> received(int id, UINT message);
// The creation data each control found in lpCreateParams (count word first).
std::map<int, std::vector<uint8_t>>& creation_data();

// A dialog procedure whose behaviour the test sets.
struct dialog_script {
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> on_message;
  std::vector<std::pair<UINT, WPARAM>> commands;  // WM_COMMAND wParams in order
  std::vector<UINT> messages;
};
dialog_script& script();
INT_PTR script_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Resets the logs, the script, input state and leftover windows.
class fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace dialog_test
