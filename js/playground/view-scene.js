// The scene's canvas: drawn when something changes (a drag, a key, a toggle)
// or every frame while it spins, with a status line per frame.
import { clear, fillTriangle } from './raster.js';
import { HEIGHT, renderFrame, START, torus, WIDTH } from './scene.js';

const DRAG_RADIANS_PER_PIXEL = 0.01;
const KEY_STEP = Math.PI / 360; // half a degree: small enough to watch the vertices snap
const SPIN_STEP = Math.PI / 720;
const BACKGROUND = 0xff2a1a14; // 0xAABBGGRR
const CONSOLE_HZ = 33_868_800;

export function createSceneView({ canvas, precise, spin, reset, status }, gte) {
  const context = canvas.getContext('2d');
  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  const mesh = torus();
  const view = { ...START };
  let pending = false;
  let frames = 0;

  function draw() {
    pending = false;
    const frame = renderFrame(gte, mesh, { ...view, precise: precise.checked });
    clear(pixels, BACKGROUND);
    const { xy, rgb } = frame;
    for (let i = 0; i < frame.count; ++i) {
      fillTriangle(pixels, WIDTH, HEIGHT, xy[6 * i], xy[6 * i + 1], xy[6 * i + 2], xy[6 * i + 3], xy[6 * i + 4], xy[6 * i + 5],
        rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    context.putImageData(image, 0, 0);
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

  let drag = null;
  canvas.addEventListener('pointerdown', (event) => {
    canvas.setPointerCapture(event.pointerId);
    drag = { id: event.pointerId, x: event.clientX, y: event.clientY };
  });
  canvas.addEventListener('pointermove', (event) => {
    if (drag === null || event.pointerId !== drag.id) return;
    rotate((event.clientX - drag.x) * DRAG_RADIANS_PER_PIXEL, (event.clientY - drag.y) * DRAG_RADIANS_PER_PIXEL);
    drag.x = event.clientX;
    drag.y = event.clientY;
  });
  const endDrag = () => { drag = null; };
  canvas.addEventListener('pointerup', endDrag);
  canvas.addEventListener('pointercancel', endDrag);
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
    schedule();
  });
  schedule();
}
