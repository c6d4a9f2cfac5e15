// JPEG through libjpeg (version 62 interface).  Both directions use the
// standard error manager with a recovering error exit: the library prints its
// message and jumps back, and the call fails instead of ending the process.
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>

#include "imgfile.h"
#include "imgint.h"
#include "raster.h"
#include "zvmem.h"

// Progressive files may hold any number of scans; real ones have a dozen.
#define JPEG_MAX_SCANS 500

struct jpegErrorDef {
  jpeg_error_mgr mgr;   // first, so the library's pointer is ours too
  jmp_buf jump;
};

static void jpegErrorExit(j_common_ptr cinfo)
{
  jpegErrorDef *err = (jpegErrorDef *)cinfo->err;
  (*cinfo->err->output_message)(cinfo);
  longjmp(err->jump, 1);
}

static void jpegProgress(j_common_ptr cinfo)
{
  if (cinfo->is_decompressor && ((j_decompress_ptr)cinfo)->input_scan_number > JPEG_MAX_SCANS)
    longjmp(((jpegErrorDef *)cinfo->err)->jump, 1);
}

// All libjpeg calls of a read sit between setjmp and the end of this
// function, which owns nothing that needs a destructor.
rasterDef *jpegReadMem(const uint8_t *data, size_t size)
{
  if (!data || size == 0)
    return NULL;
  jpeg_decompress_struct cinfo;
  jpegErrorDef err;
  jpeg_progress_mgr progress;
  rasterDef *volatile r = NULL;
  uint8_t *volatile line = NULL;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    memFree(line);
    rasterFree(r);
    return NULL;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = jpegProgress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, (unsigned char *)data, (unsigned long)size);
  if (jpeg_read_header(&cinfo, FALSE) != JPEG_HEADER_OK ||
      !imgSizeOk(cinfo.image_width, cinfo.image_height, (int64_t)size)) {
    jpeg_destroy_decompress(&cinfo);
    return NULL;
  }
  jpeg_start_decompress(&cinfo);
  int width = (int)cinfo.output_width, comps = cinfo.output_components;
  line = (uint8_t *)memAlloc((int64_t)width * comps);
  r = rasterNew(width, (int)cinfo.output_height, 0);
  if (!line || !r) {
    jpeg_destroy_decompress(&cinfo);
    memFree(line);
    rasterFree(r);
    return NULL;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    uint32_t *row = r->pixels + (int64_t)cinfo.output_scanline * width;
    JSAMPROW rows[1] = {line};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
      break;
    if (comps == 1) {
      for (int x = 0; x < width; x++)
        row[x] = line[x] * 0x010101u;
    } else if (comps == 3) {
      for (int x = 0; x < width; x++)
        row[x] = (uint32_t)(line[3 * x] << 16 | line[3 * x + 1] << 8 | line[3 * x + 2]);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  memFree(line);
  return r;
}

rasterDef *jpegRead(const char *path) { return imgReadPath(path, jpegReadMem); }

// ---- Writing ---------------------------------------------------------------------

// Destination manager that hands the compressed bytes to the checked writer.
struct jpegDestDef {
  jpeg_destination_mgr mgr;   // first, so the library's pointer is ours too
  imgWriterDef *w;
  JOCTET buf[16384];
};

static void jpegDestInit(j_compress_ptr cinfo)
{
  jpegDestDef *d = (jpegDestDef *)cinfo->dest;
  d->mgr.next_output_byte = d->buf;
  d->mgr.free_in_buffer = sizeof d->buf;
}

static boolean jpegDestEmpty(j_compress_ptr cinfo)
{
  jpegDestDef *d = (jpegDestDef *)cinfo->dest;
  imgPutBytes(d->w, d->buf, sizeof d->buf);
  d->mgr.next_output_byte = d->buf;
  d->mgr.free_in_buffer = sizeof d->buf;
  return TRUE;
}

static void jpegDestTerm(j_compress_ptr cinfo)
{
  jpegDestDef *d = (jpegDestDef *)cinfo->dest;
  imgPutBytes(d->w, d->buf, (int64_t)(sizeof d->buf - d->mgr.free_in_buffer));
}

int jpegWrite(rasterDef *r, const char *path)
{
  if (!r || r->width < 1 || r->height < 1)
    return 0;
  jpeg_compress_struct cinfo;
  jpegErrorDef err;
  imgWriterDef w;
  jpegDestDef *volatile dest = NULL;
  uint8_t *volatile line = NULL;
  memset(&w, 0, sizeof w);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    memFree(line);
    memFree(dest);
    imgWriterAbort(&w);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  if (!imgWriterOpen(&w, path)) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  dest = (jpegDestDef *)memCalloc(1, sizeof(jpegDestDef));
  line = (uint8_t *)memAlloc((int64_t)r->width * 3);
  if (!dest || !line) {
    memFree(line);
    memFree(dest);
    jpeg_destroy_compress(&cinfo);
    imgWriterAbort(&w);
    return 0;
  }
  dest->w = &w;
  dest->mgr.init_destination = jpegDestInit;
  dest->mgr.empty_output_buffer = jpegDestEmpty;
  dest->mgr.term_destination = jpegDestTerm;
  cinfo.dest = &dest->mgr;
  cinfo.image_width = (JDIMENSION)r->width;
  cinfo.image_height = (JDIMENSION)r->height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < r->height; y++) {
    imgPackRow(r->pixels + (int64_t)y * r->width, r->width, line, 0);
    JSAMPROW rows[1] = {line};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  memFree(line);
  memFree(dest);
  return imgWriterClose(&w);
}
