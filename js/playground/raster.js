// A small software rasteriser for the scene: Gouraud-shaded triangles into a
// 32-bit pixel buffer (ImageData's bytes, R G B A in memory order), sampled at
// pixel centres, so that sub-pixel vertex positions move edges as they would.

/** Fills the buffer with one colour (0xAABBGGRR as a little-endian word). */
export function clear(pixels, colour) {
  pixels.fill(colour);
}

const channel = (c, shift) => (c >>> shift) & 0xff;

/**
 * Draws a triangle with colours c0-c2 (0xBBGGRR, as RGB0-RGB2 hold them, the
 * code byte ignored) at its corners, interpolated across it; either winding.
 * With `ids`, a buffer beside the pixels, each pixel drawn also gets `id`.
 */
export function fillTriangle(pixels, width, height, x0, y0, x1, y1, x2, y2, c0, c1, c2, ids = null, id = 0) {
  const area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (area === 0 || !Number.isFinite(area)) return;
  const minX = Math.max(0, Math.floor(Math.min(x0, x1, x2)));
  const maxX = Math.min(width - 1, Math.ceil(Math.max(x0, x1, x2)));
  const minY = Math.max(0, Math.floor(Math.min(y0, y1, y2)));
  const maxY = Math.min(height - 1, Math.ceil(Math.max(y0, y1, y2)));
  const inv = 1 / area;
  const r = [channel(c0, 0), channel(c1, 0), channel(c2, 0)];
  const g = [channel(c0, 8), channel(c1, 8), channel(c2, 8)];
  const b = [channel(c0, 16), channel(c1, 16), channel(c2, 16)];
  for (let y = minY; y <= maxY; ++y) {
    const py = y + 0.5;
    for (let x = minX; x <= maxX; ++x) {
      const px = x + 0.5;
      // Barycentric weights: each edge's function at the pixel over the whole area.
      const w0 = ((x2 - x1) * (py - y1) - (y2 - y1) * (px - x1)) * inv;
      const w1 = ((x0 - x2) * (py - y2) - (y0 - y2) * (px - x2)) * inv;
      const w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const red = (w0 * r[0] + w1 * r[1] + w2 * r[2]) | 0;
      const green = (w0 * g[0] + w1 * g[1] + w2 * g[2]) | 0;
      const blue = (w0 * b[0] + w1 * b[1] + w2 * b[2]) | 0;
      pixels[y * width + x] = (0xff000000 | (blue << 16) | (green << 8) | red) >>> 0;
      if (ids !== null) ids[y * width + x] = id;
    }
  }
}
