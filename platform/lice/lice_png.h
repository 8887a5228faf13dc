#pragma once
// PNG images through libpng.
//
// Every PNG (palette, grey, grey+alpha, RGB, RGBA; 1 to 16 bits; interlaced or
// not) decodes to a 32-bit LICE bitmap with straight alpha: palette and grey
// are expanded, a tRNS chunk becomes alpha, images without alpha get 255, and
// 16-bit samples are scaled to 8 bits as round(v * 255 / 65535). Gamma and
// colour-space chunks are not applied: pixels are taken as they stand.
//
// On failure libpng's default handlers have written their warning and error
// text to standard error, and the calls return null. Images wider or taller
// than LICE_MAX_DIMENSION are refused. The calls share no state: any thread
// may decode while another does.

#include "lice/lice.h"

// With bmp given, the image goes into it (resized) and bmp is returned (on
// failure its contents are undefined); with nullptr a new LICE_MemBitmap is
// made, which the caller deletes.
LICE_IBitmap* LICE_LoadPNG(const char* filename, LICE_IBitmap* bmp = nullptr);
// As LICE_LoadPNG, from len bytes at data. Any data is safe to pass: short,
// cut-off or garbage input gives null.
LICE_IBitmap* LICE_LoadPNGFromMemory(const void* data, int len, LICE_IBitmap* bmp = nullptr);

// Writes bmp as an 8-bit RGBA PNG (wantAlpha) or RGB PNG (alpha dropped).
// Returns false when the file cannot be written.
bool LICE_WritePNG(const char* filename, LICE_IBitmap* bmp, bool wantAlpha = true);
