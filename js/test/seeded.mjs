// Words from a seeded sequence, so that a failing test repeats its case.

/** A function giving the next word (0 .. 2^32-1) of the sequence `seed` starts. */
export function words(seed) {
  let x = seed;
  return () => {
    x = (x + 0x9e3779b9) >>> 0;
    let z = Math.imul(x ^ (x >>> 16), 0x85ebca6b);
    z = Math.imul(z ^ (z >>> 13), 0xc2b2ae35);
    return (z ^ (z >>> 16)) >>> 0;
  };
}
