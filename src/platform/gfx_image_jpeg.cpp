// JPEG decoding through libjpeg. Its errors long-jump back here; its warnings (a truncated or
// damaged stream, which libjpeg would otherwise paint grey) count as errors too.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/gfx_image_decoders.h"

namespace gfx {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  if (level < 0) OnError(info);  // a warning: corrupt or truncated data
}

uint32_t FromCmyk(const JSAMPLE* p, bool inverted) {
  uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  // Adobe files store inverted CMYK: each channel is already (255 - ink).
  uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Decodes into `out`; kept apart from DecodeJpeg so no object with a destructor lives in the
// frame that setjmp returns into.
bool Run(jpeg_decompress_struct& info, ErrorManager& err, const uint8_t* data, size_t size,
         Gfx_Image& out, std::string& error, std::vector<JSAMPLE>& row) {
  if (setjmp(err.jump)) {
    error = std::string("JPEG: ") + err.message;
    return false;
  }
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!CheckImageSize(info.image_width, info.image_height, error)) return false;
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  int channels = info.output_components;
  if ((cmyk && channels != 4) || (!cmyk && channels != 3)) {
    error = "JPEG: unexpected colour layout";
    return false;
  }
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.hasAlpha = false;
  out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
  row.assign(static_cast<size_t>(out.width) * channels, 0);
  bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    int y = static_cast<int>(info.output_scanline);
    if (jpeg_read_scanlines(&info, rows, 1) != 1) {
      error = "JPEG: truncated data";
      return false;
    }
    uint32_t* dst = out.argb.data() + static_cast<size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      const JSAMPLE* p = row.data() + static_cast<size_t>(x) * channels;
      dst[x] = cmyk ? FromCmyk(p, inverted)
                    : 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error) {
  jpeg_decompress_struct info;
  ErrorManager err;
  std::vector<JSAMPLE> row;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  err.message[0] = '\0';
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = static_cast<long>(kGfxMaxImageBytes);
  bool ok = Run(info, err, data, size, out, error, row);
  jpeg_destroy_decompress(&info);
  return ok;
}

}  // namespace gfx
