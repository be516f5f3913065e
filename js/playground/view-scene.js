// The scene's canvas: drawn when something changes (a drag, a key, a toggle)
// or every frame while it spins, with a status line per frame. Each frame is
// rasterised twice, from SX2/SY2 and from the precise hook's sub-pixel
// corners: the scene shows one, the comparison a magnified square of both,
// corners marked, and how many pixels the two pictures differ in.
import { clear, fillTriangle } from './raster.js';
import { HEIGHT, renderFrame, START, torus, WIDTH } from './scene.js';

const DRAG_RADIANS_PER_PIXEL = 0.01;
const KEY_STEP = Math.PI / 360; // half a degree: small enough to watch the vertices snap
export const SPIN_STEP = Math.PI / 720; // a frame's turn while spinning: a fraction of a pixel at the edges
const BACKGROUND = 0xff2a1a14; // 0xAABBGGRR
const CONSOLE_HZ = 33_868_800;
const ZOOM = 8; // the comparison's magnification
const SQUARE = 30; // scene pixels across the magnified square
const START_SQUARE = Object.freeze({ x: 62, y: 128 }); // its top left at first: on the torus's outer edge
const CLICK_SLOP = 3; // pixels a pointer may move and still click
const TINT = 0xfff03dff; // magenta (0xAABBGGRR), mixed into the pixels another triangle covers in the other picture

// Half the pixel, half the tint, channel by channel.
const tinted = (pixel) => ((((pixel & 0xfefefe) >>> 1) + ((TINT & 0xfefefe) >>> 1)) | 0xff000000) >>> 0;

// Draws a frame's triangles from `corners` (xy or sub) into a pixel buffer,
// and which triangle covers each pixel (-1 for none) into `ids`.
function rasterise(pixels, ids, frame, corners) {
  clear(pixels, BACKGROUND);
  ids.fill(-1);
  const { rgb, triangle } = frame;
  for (let i = 0; i < frame.count; ++i) {
    const c = corners.subarray(6 * i, 6 * i + 6);
    fillTriangle(pixels, WIDTH, HEIGHT, c[0], c[1], c[2], c[3], c[4], c[5], rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], ids, triangle[i]);
  }
}

export function createSceneView({ canvas, precise, spin, reset, status, compare, compareStatus }, gte) {
  const context = canvas.getContext('2d');
  const image = context.createImageData(WIDTH, HEIGHT);
  const consolePixels = new Uint32Array(WIDTH * HEIGHT);
  const precisePixels = new Uint32Array(WIDTH * HEIGHT);
  const consoleIds = new Int32Array(WIDTH * HEIGHT);
  const preciseIds = new Int32Array(WIDTH * HEIGHT);
  const compareContext = compare.getContext('2d');
  const half = SQUARE * ZOOM;
  const zoomed = compareContext.createImageData(2 * half, half);
  const zoomedPixels = new Uint32Array(zoomed.data.buffer);
  const mesh = torus();
  const view = { ...START };
  const square = { ...START_SQUARE };
  let pending = false;
  let frames = 0;

  // The magnified square of both pictures, side by side, the pixels that
  // another triangle covers in the other picture tinted, with each picture's
  // corners: squares where SX2/SY2 put them, dots where the precise hook does,
  // and the step between.
  function drawComparison(frame) {
    for (let y = 0; y < half; ++y) {
      const row = (square.y + Math.floor(y / ZOOM)) * WIDTH + square.x;
      for (let x = 0; x < half; ++x) {
        const from = row + Math.floor(x / ZOOM);
        const moved = consoleIds[from] !== preciseIds[from];
        zoomedPixels[y * 2 * half + x] = moved ? tinted(consolePixels[from]) : consolePixels[from];
        zoomedPixels[y * 2 * half + half + x] = moved ? tinted(precisePixels[from]) : precisePixels[from];
      }
    }
    compareContext.putImageData(zoomed, 0, 0);
    const at = (v, origin) => (v - origin) * ZOOM;
    compareContext.lineWidth = 1;
    for (const [offset, corners, other] of [[0, frame.xy, frame.sub], [half, frame.sub, null]]) {
      compareContext.save();
      compareContext.beginPath();
      compareContext.rect(offset, 0, half, half);
      compareContext.clip();
      compareContext.translate(offset, 0);
      compareContext.strokeStyle = 'rgba(255, 255, 255, 0.45)';
      compareContext.beginPath();
      for (let i = 0; i < frame.count; ++i) {
        const c = corners.subarray(6 * i, 6 * i + 6);
        compareContext.moveTo(at(c[0], square.x), at(c[1], square.y));
        compareContext.lineTo(at(c[2], square.x), at(c[3], square.y));
        compareContext.lineTo(at(c[4], square.x), at(c[5], square.y));
        compareContext.closePath();
      }
      compareContext.stroke();
      compareContext.fillStyle = '#ffffff';
      compareContext.strokeStyle = '#ff3df0';
      compareContext.lineWidth = 2;
      for (let i = 0; i < 3 * frame.count; ++i) {
        const x = at(corners[2 * i], square.x);
        const y = at(corners[2 * i + 1], square.y);
        if (x < -4 || y < -4 || x > half + 4 || y > half + 4) continue;
        if (other === null) {
          compareContext.beginPath();
          compareContext.arc(x, y, 2.5, 0, 2 * Math.PI);
          compareContext.fill();
        } else {
          compareContext.beginPath();
          compareContext.moveTo(at(other[2 * i], square.x), at(other[2 * i + 1], square.y));
          compareContext.lineTo(x, y);
          compareContext.stroke();
          compareContext.fillRect(x - 2.5, y - 2.5, 5, 5);
        }
      }
      compareContext.restore();
    }
  }

  function draw() {
    pending = false;
    const frame = renderFrame(gte, mesh, view);
    rasterise(consolePixels, consoleIds, frame, frame.xy);
    rasterise(precisePixels, preciseIds, frame, frame.sub);
    image.data.set(new Uint8ClampedArray((precise.checked ? precisePixels : consolePixels).buffer));
    context.putImageData(image, 0, 0);
    context.strokeStyle = '#ff3df0';
    context.strokeRect(square.x - 0.5, square.y - 0.5, SQUARE + 1, SQUARE + 1);
    drawComparison(frame);

    let differ = 0;
    let covered = 0; // by another triangle, or by none
    for (let i = 0; i < consolePixels.length; ++i) {
      differ += consolePixels[i] !== precisePixels[i] ? 1 : 0;
      covered += consoleIds[i] !== preciseIds[i] ? 1 : 0;
    }
    let step = 0;
    let largest = 0;
    for (let i = 0; i < 6 * frame.count; i += 2) {
      const d = Math.hypot(frame.xy[i] - frame.sub[i], frame.xy[i + 1] - frame.sub[i + 1]);
      step += d;
      largest = Math.max(largest, d);
    }
    const n = (v) => v.toLocaleString('en');
    compareStatus.textContent = `${n(differ)} of ${n(WIDTH * HEIGHT)} pixels differ between the two pictures: ` +
      `${n(covered)} covered by another triangle (magenta), the rest shaded apart · SX2/SY2 lie ` +
      `${(step / (3 * frame.count)).toFixed(2)} px from the precise corner on average, ${largest.toFixed(2)} px at most`;
    Object.assign(compareStatus.dataset, { differ, covered });

    const s = frame.stats;
    const counts = Object.entries(s.counts).map(([name, n]) => `${name} ${n}`).join(', ');
    status.textContent = `${s.drawn} of ${s.triangles} triangles drawn · ${s.commands} commands (${counts}) · ` +
      `${s.cycles.toLocaleString('en')} console cycles (${((1000 * s.cycles) / CONSOLE_HZ).toFixed(2)} ms at 33.8688 MHz) · ` +
      `${s.modelMs.toFixed(2)} ms in the model`;
    frames += 1;
    Object.assign(status.dataset, { frame: frames, drawn: s.drawn, cycles: s.cycles, counts: JSON.stringify(s.counts) });
    if (spin.checked) {
      view.yaw += SPIN_STEP;
      schedule();
    }
  }

  function schedule() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(draw);
  }

  function rotate(dYaw, dPitch) {
    view.yaw += dYaw;
    view.pitch = Math.max(-Math.PI / 2, Math.min(Math.PI / 2, view.pitch + dPitch));
    schedule();
  }

  // A point of the page in scene pixels.
  function scenePoint(event) {
    const box = canvas.getBoundingClientRect();
    return { x: ((event.clientX - box.left) * WIDTH) / box.width, y: ((event.clientY - box.top) * HEIGHT) / box.height };
  }

  let drag = null;
  canvas.addEventListener('pointerdown', (event) => {
    canvas.setPointerCapture(event.pointerId);
    drag = { id: event.pointerId, x: event.clientX, y: event.clientY, moved: 0 };
  });
  canvas.addEventListener('pointermove', (event) => {
    if (drag === null || event.pointerId !== drag.id) return;
    drag.moved += Math.abs(event.clientX - drag.x) + Math.abs(event.clientY - drag.y);
    rotate((event.clientX - drag.x) * DRAG_RADIANS_PER_PIXEL, (event.clientY - drag.y) * DRAG_RADIANS_PER_PIXEL);
    drag.x = event.clientX;
    drag.y = event.clientY;
  });
  canvas.addEventListener('pointerup', (event) => {
    if (drag !== null && drag.moved <= CLICK_SLOP) {
      // A click: the magnified square moves there, kept inside the picture.
      const { x, y } = scenePoint(event);
      square.x = Math.max(0, Math.min(WIDTH - SQUARE, Math.round(x - SQUARE / 2)));
      square.y = Math.max(0, Math.min(HEIGHT - SQUARE, Math.round(y - SQUARE / 2)));
      schedule();
    }
    drag = null;
  });
  canvas.addEventListener('pointercancel', () => { drag = null; });
  canvas.addEventListener('keydown', (event) => {
    const step = event.shiftKey ? 10 * KEY_STEP : KEY_STEP;
    const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    if (!(event.key in moves)) return;
    event.preventDefault();
    rotate(...moves[event.key]);
  });
  precise.addEventListener('change', schedule);
  spin.addEventListener('change', schedule);
  reset.addEventListener('click', () => {
    Object.assign(view, START);
    Object.assign(square, START_SQUARE);
    schedule();
  });
  schedule();
}
