#ifndef DELVO_IMAGEKIT_JPEG_READ_H
#define DELVO_IMAGEKIT_JPEG_READ_H
/* JPEG decoding in C alone: libjpeg leaves through longjmp on any error,
   which must never cross a C++ frame. The pixels are RGB, three bytes each,
   top row first, in a block the caller frees with free(). */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int delvo_jpeg_read(const unsigned char* data, size_t size, long max_side, long long max_pixels,
                    unsigned char** rgb, int* width, int* height, char* message, size_t message_size);

#ifdef __cplusplus
}
#endif

#endif
