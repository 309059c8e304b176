// A scratch-off surface: the server's text lies under a silver layer that a finger or the mouse
// erases. The erased share is measured on a coarse grid and sent as `scratch` events (throttled,
// and always once when the stroke ends). A new generation from the server lays a fresh cover.
import type { InputEvent, Widget } from './types';

const GRID = 24; // cells across and down that the erased share is counted on
const SEND_EVERY_MS = 100;

export interface ScratchView {
  el: HTMLElement;
  update(w: Widget, usable: boolean): void;
}

export function makeScratch(id: () => string, send: (ev: InputEvent) => void): ScratchView {
  const el = document.createElement('div');
  el.className = 'w-scratch';
  const prize = document.createElement('div');
  prize.className = 'w-scratch-prize';
  const canvas = document.createElement('canvas');
  canvas.className = 'w-scratch-cover';
  el.append(prize, canvas);
  const ctx = canvas.getContext('2d');
  let gen: number | undefined;
  let canScratch = false;
  let drawing = false;
  let last: { x: number; y: number } | null = null;
  let lastSend = 0;
  let pending = 0;
  let sent = 0;

  const paint = () => {
    const r = el.getBoundingClientRect();
    const w = Math.max(1, Math.round(r.width));
    const h = Math.max(1, Math.round(r.height));
    canvas.width = w;
    canvas.height = h;
    if (!ctx) return;
    ctx.globalCompositeOperation = 'source-over';
    const g = ctx.createLinearGradient(0, 0, w, h);
    g.addColorStop(0, '#b9bec6');
    g.addColorStop(0.5, '#dfe3e8');
    g.addColorStop(1, '#a9afb8');
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = 'rgba(90, 96, 106, 0.55)';
    ctx.font = `600 ${Math.max(12, Math.round(h / 6))}px sans-serif`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText('刮开涂层', w / 2, h / 2);
    sent = 0;
  };

  const erased = (): number => {
    if (!ctx || canvas.width < 2 || canvas.height < 2) return 0;
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    let clear = 0;
    for (let gy = 0; gy < GRID; gy++) {
      const y = Math.min(canvas.height - 1, Math.floor(((gy + 0.5) * canvas.height) / GRID));
      for (let gx = 0; gx < GRID; gx++) {
        const x = Math.min(canvas.width - 1, Math.floor(((gx + 0.5) * canvas.width) / GRID));
        if (data[(y * canvas.width + x) * 4 + 3] < 128) clear++;
      }
    }
    return clear / (GRID * GRID);
  };

  const push = () => {
    pending = 0;
    lastSend = performance.now();
    const f = Math.min(1, Math.max(0, erased()));
    if (f <= sent) return;
    sent = f;
    send({ t: 'scratch', id: id(), fraction: Math.round(f * 1000) / 1000 });
  };
  const schedule = () => {
    const wait = SEND_EVERY_MS - (performance.now() - lastSend);
    if (wait <= 0) push();
    else if (!pending) pending = window.setTimeout(push, wait);
  };

  const at = (ev: PointerEvent) => {
    const r = canvas.getBoundingClientRect();
    return {
      x: ((ev.clientX - r.left) * canvas.width) / Math.max(1, r.width),
      y: ((ev.clientY - r.top) * canvas.height) / Math.max(1, r.height),
    };
  };
  const stroke = (p: { x: number; y: number }) => {
    if (!ctx) return;
    ctx.globalCompositeOperation = 'destination-out';
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.lineWidth = Math.max(16, canvas.height / 6);
    ctx.beginPath();
    const from = last ?? p;
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(p.x + 0.01, p.y);
    ctx.stroke();
    last = p;
  };

  canvas.addEventListener('pointerdown', (ev) => {
    ev.stopPropagation();
    if (!canScratch) return;
    drawing = true;
    last = null;
    canvas.setPointerCapture?.(ev.pointerId);
    stroke(at(ev));
    schedule();
  });
  canvas.addEventListener('pointermove', (ev) => {
    if (!drawing || !canScratch) return;
    ev.stopPropagation();
    stroke(at(ev));
    schedule();
  });
  const end = () => {
    if (!drawing) return;
    drawing = false;
    last = null;
    if (pending) window.clearTimeout(pending);
    push();
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  // The page must not pan or turn the camera while the card is scratched.
  canvas.style.touchAction = 'none';

  return {
    el,
    update(w: Widget, usable: boolean) {
      prize.textContent = w.text ?? '';
      canScratch = usable;
      el.classList.toggle('scratchable', usable);
      const g = typeof w.gen === 'number' ? w.gen : 0;
      // A fresh cover on a new card, and once the element has a size to paint.
      if (g !== gen || canvas.width <= 1) {
        gen = g;
        requestAnimationFrame(paint);
      }
    },
  };
}
