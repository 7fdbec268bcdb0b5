/* JPEG decoding behind a C-only frame (see jpeg_read.h). */
#include "platform/imagekit/jpeg_read.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

/* libjpeg only knows `base`; as it is the first member, its address is also that of the whole
   struct, so leave() can get back to the jump buffer. */
struct failing_error {
  struct jpeg_error_mgr base;
  jmp_buf exit;
};

/* libjpeg requires error_exit not to return. The jump lands in the setjmp branch of
   delvo_jpeg_read, so that frame must still be running. */
static void leave(j_common_ptr info) {
  struct failing_error* e = (struct failing_error*)info->err;
  longjmp(e->exit, 1);
}

static void quiet(j_common_ptr info, int level) {
  (void)info;
  (void)level;
}

/* A progressive picture may hold any number of scans; a damaged one with
   thousands of them would take minutes. No real picture needs this many. */
static void limit_scans(j_common_ptr info) {
  if (info->is_decompressor) {
    j_decompress_ptr d = (j_decompress_ptr)info;
    /* libjpeg calls this as it works. Scan 201 raises an ordinary error, so it takes the same
       clean-up path as damaged data. */
    if (d->input_scan_number > 200) {
      info->err->msg_code = JERR_NOT_COMPILED;
      info->err->error_exit(info);
    }
  }
}

int delvo_jpeg_read(const unsigned char* data, size_t size, long max_side, long long max_pixels,
                    unsigned char** rgb, int* width, int* height, char* message, size_t message_size) {
  struct jpeg_decompress_struct d;
  struct failing_error e;
  struct jpeg_progress_mgr progress;
  /* Both pointers are set after setjmp and read after a longjmp; without volatile their values
     there would be indeterminate. */
  unsigned char* volatile out = NULL;
  unsigned char* volatile row = NULL;
  *rgb = NULL;
  /* Zeroed so that jpeg_destroy_decompress in the error branch finds no memory manager if creation
     itself fails. */
  memset(&d, 0, sizeof d);
  d.err = jpeg_std_error(&e.base);
  e.base.error_exit = leave;
  e.base.emit_message = quiet;
  if (setjmp(e.exit)) {
    if (message && message_size) {
      char text[JMSG_LENGTH_MAX];
      e.base.format_message((j_common_ptr)&d, text);
      snprintf(message, message_size, "%s", text);
    }
    jpeg_destroy_decompress(&d);
    free(out);
    free(row);
    return 0;
  }
  jpeg_create_decompress(&d);
  d.mem->max_memory_to_use = 512L * 1024 * 1024;
  /* Set after jpeg_create_decompress, which clears the struct apart from the error manager and
     client data. */
  progress.progress_monitor = limit_scans;
  d.progress = &progress;
  jpeg_mem_src(&d, data, (unsigned long)size);
  jpeg_read_header(&d, TRUE);
  /* Checked on the header alone, before the output blocks are sized from it. The product is taken
     in 64 bits so that it cannot wrap. */
  if (d.image_width == 0 || d.image_height == 0 || d.image_width > (JDIMENSION)max_side ||
      d.image_height > (JDIMENSION)max_side || (long long)d.image_width * d.image_height > max_pixels) {
    if (message && message_size) snprintf(message, message_size, "picture too large");
    jpeg_destroy_decompress(&d);
    return 0;
  }
  const int cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  d.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&d);
  const size_t w = d.output_width, h = d.output_height, channels = (size_t)d.output_components;
  out = malloc(w * h * 3);
  row = malloc(w * channels);
  if (!out || !row) {
    if (message && message_size) snprintf(message, message_size, "out of memory");
    jpeg_destroy_decompress(&d);
    free(out);
    free(row);
    return 0;
  }
  while (d.output_scanline < d.output_height) {
    /* Taken before the read, which advances output_scanline. */
    const size_t y = d.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&d, rows, 1);
    unsigned char* dst = out + y * w * 3;
    for (size_t x = 0; x < w; ++x) {
      if (cmyk) {
        /* Inverted CMYK, as the common writers store it. */
        const unsigned k = row[x * 4 + 3];
        /* A stored 255 means no ink, so channel times black gives the light left: 200 with k at
           128 gives 25600 / 255 = 100. */
        dst[x * 3] = (unsigned char)(row[x * 4] * k / 255);
        dst[x * 3 + 1] = (unsigned char)(row[x * 4 + 1] * k / 255);
        dst[x * 3 + 2] = (unsigned char)(row[x * 4 + 2] * k / 255);
      } else if (channels == 3) {
        memcpy(dst + x * 3, row + x * 3, 3);
      } else {
        dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = row[x];
      }
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  /* Only `row` is freed; `out` now belongs to the caller. */
  free(row);
  *rgb = out;
  *width = (int)w;
  *height = (int)h;
  return 1;
}
