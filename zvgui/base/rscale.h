// Filtered resampling of RGB rasters: two separable passes over per-pixel
// contribution lists (horizontal into a work raster, then vertical), with
// the transparent marker kept where it carries most of a pixel's weight.
#pragma once

struct rasterDef;

// New w x h raster resampled with the Mitchell filter (support 2); the
// source is unchanged.  Result pixel i samples source position i * (source
// size / new size): pixel corners, not centres, are aligned.  A contributor
// that is the transparent marker adds its weight to a transparent share
// instead of the colour sums; a share above 0.5 makes the pixel transparent.
// Sums are truncated and clamped to 0..255, not renormalised.  Same size
// gives a copy.  NULL for a NULL or empty raster, a size below 1 or past the
// raster limits, or when memory runs out.
rasterDef *rasterScale(const rasterDef *r, int w, int h);

// The reconstruction kernels: x is the distance in source pixels.
// Supports (half-widths): Hermite 1, box 0.5, triangle 1, bell 1.5,
// B-spline 2, sinc unbounded, Lanczos3 3, Mitchell 2.
double filterHermite(double x);
double filterBox(double x);
double filterTriangle(double x);
double filterBell(double x);
double filterBSpline(double x);
double filterSinc(double x);
double filterLanczos3(double x);
// Mitchell-Netravali cubic with B = C = 1/3.
double filterMitchell(double x);
