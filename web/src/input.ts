// Player input on the 3D view: touch joystick and camera drag, WASD/arrow keys, mouse look,
// taps as world rays, pointer drags as world rays while the game asks for them, and Esc.
import type { InputEvent, Vec3 } from './types';

const STICK_RADIUS = 56;
const TAP_SLOP = 9;
const TAP_TIME = 450;
const STICK_INTERVAL = 50; // at most 20 stick updates a second
const DRAG_INTERVAL = 50; // at most 20 drag rays a second

type Mode = 'stick' | 'look' | 'drag';

interface Press {
  id: number;
  mode: Mode;
  x0: number;
  y0: number;
  x: number;
  y: number;
  t0: number;
  moved: boolean;
}

const KEY_DIRS: Record<string, [number, number]> = {
  KeyW: [0, 1], ArrowUp: [0, 1],
  KeyS: [0, -1], ArrowDown: [0, -1],
  KeyA: [-1, 0], ArrowLeft: [-1, 0],
  KeyD: [1, 0], ArrowRight: [1, 0],
};

function typingInto(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT';
}

export class Controls {
  private readonly presses = new Map<number, Press>();
  private readonly keys = new Set<string>();
  private stick: [number, number] = [0, 0];
  private sent: [number, number] = [0, 0];
  private sentAt = 0;
  private readonly knob: HTMLElement;
  private touchSeen = false;
  private dragMode = false;
  private dragSentAt = 0;

  constructor(
    private readonly view: HTMLElement,
    private readonly stickEl: HTMLElement,
    private readonly send: (ev: InputEvent) => void,
    private readonly rayAt: (x: number, y: number) => { o: Vec3; d: Vec3 },
  ) {
    this.knob = stickEl.querySelector('.knob') as HTMLElement;
    view.style.touchAction = 'none';
    view.addEventListener('pointerdown', (e) => this.down(e));
    view.addEventListener('pointermove', (e) => this.move(e));
    view.addEventListener('pointerup', (e) => this.up(e, true));
    view.addEventListener('pointercancel', (e) => this.up(e, false));
    view.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => this.key(e, true));
    window.addEventListener('keyup', (e) => this.key(e, false));
    window.addEventListener('blur', () => this.keys.clear());
    if (window.matchMedia('(pointer: coarse)').matches) this.showRestingStick();
  }

  /** While on, a press on the 3D view drags what the game placed (a piece of furniture). */
  setDragMode(on: boolean): void {
    if (this.dragMode === on) return;
    this.dragMode = on;
    // Presses under the old mode end with it: each finger starts over.
    for (const p of this.presses.values()) if (p.mode === 'stick') this.releaseStick();
    this.presses.clear();
  }

  private sendDrag(x: number, y: number, now: number, force: boolean): void {
    if (!force && now - this.dragSentAt < DRAG_INTERVAL) return;
    this.dragSentAt = now;
    const { o, d } = this.rayAt(x, y);
    this.send({ t: 'drag', o, d });
  }

  private releaseStick(): void {
    this.stick = [0, 0];
    this.stickEl.classList.remove('active');
    this.stickEl.style.left = '';
    this.stickEl.style.top = '';
    this.knob.style.transform = '';
  }

  private showRestingStick(): void {
    this.touchSeen = true;
    this.stickEl.classList.add('resting');
  }

  private down(e: PointerEvent): void {
    if (e.pointerType === 'touch' && !this.touchSeen) this.showRestingStick();
    const rect = this.view.getBoundingClientRect();
    const leftHalf = e.clientX - rect.left < rect.width / 2;
    // The left half is the stick's, the right half turns the camera: a drag on the left never turns it.
    // While the game asks for drags, the whole view drags instead.
    const mode: Mode = this.dragMode ? 'drag' : leftHalf ? 'stick' : 'look';
    // One thumb on the stick and one turning the camera; further fingers are ignored.
    if ([...this.presses.values()].some((p) => p.mode === mode)) return;
    const p: Press = { id: e.pointerId, mode, x0: e.clientX, y0: e.clientY, x: e.clientX, y: e.clientY, t0: performance.now(), moved: false };
    this.presses.set(e.pointerId, p);
    try { this.view.setPointerCapture(e.pointerId); } catch { /* the pointer is already gone */ }
    if (mode === 'drag') this.sendDrag(e.clientX, e.clientY, performance.now(), true);
    if (mode === 'stick') {
      this.stickEl.classList.add('active');
      this.stickEl.style.left = `${p.x0 - rect.left}px`;
      this.stickEl.style.top = `${p.y0 - rect.top}px`;
      this.knob.style.transform = 'translate(-50%, -50%)';
    }
  }

  private move(e: PointerEvent): void {
    const p = this.presses.get(e.pointerId);
    if (!p) return;
    const dx = e.clientX - p.x;
    const dy = e.clientY - p.y;
    p.x = e.clientX;
    p.y = e.clientY;
    if (!p.moved && Math.hypot(p.x - p.x0, p.y - p.y0) > TAP_SLOP) p.moved = true;
    if (p.mode === 'drag') {
      this.sendDrag(p.x, p.y, performance.now(), false);
    } else if (p.mode === 'stick') {
      let sx = (p.x - p.x0) / STICK_RADIUS;
      let sy = -(p.y - p.y0) / STICK_RADIUS;
      const len = Math.hypot(sx, sy);
      if (len > 1) { sx /= len; sy /= len; }
      // A small dead zone keeps a resting thumb from creeping.
      this.stick = len < 0.12 ? [0, 0] : [sx, sy];
      this.knob.style.transform = `translate(calc(-50% + ${sx * STICK_RADIUS}px), calc(-50% + ${-sy * STICK_RADIUS}px))`;
    } else if (p.moved && (dx !== 0 || dy !== 0)) {
      this.send({ t: 'look', dx: Math.round(dx), dy: Math.round(dy) });
    }
  }

  private up(e: PointerEvent, finished: boolean): void {
    const p = this.presses.get(e.pointerId);
    if (!p) return;
    this.presses.delete(e.pointerId);
    if (p.mode === 'stick') this.releaseStick();
    // The piece ends where the finger left it, whatever the throttle held back.
    if (p.mode === 'drag') {
      if (finished && p.moved) this.sendDrag(e.clientX, e.clientY, performance.now(), true);
      return;
    }
    if (finished && !p.moved && performance.now() - p.t0 < TAP_TIME) {
      const { o, d } = this.rayAt(e.clientX, e.clientY);
      this.send({ t: 'ray', o, d });
    }
  }

  private key(e: KeyboardEvent, down: boolean): void {
    if (typingInto(e.target)) return;
    if (e.key === 'Escape' || e.code === 'Escape') {
      if (down && !e.repeat) this.send({ t: 'key', key: 'Escape' });
      return;
    }
    if (!(e.code in KEY_DIRS)) return;
    e.preventDefault();
    if (down) this.keys.add(e.code);
    else this.keys.delete(e.code);
  }

  private keyStick(): [number, number] {
    let x = 0;
    let y = 0;
    for (const k of this.keys) {
      x += KEY_DIRS[k][0];
      y += KEY_DIRS[k][1];
    }
    x = Math.max(-1, Math.min(1, x));
    y = Math.max(-1, Math.min(1, y));
    const len = Math.hypot(x, y);
    return len > 1 ? [x / len, y / len] : [x, y];
  }

  /** Called every frame: sends the stick when it changed, at most 20 times a second. */
  update(now: number): void {
    const touching = [...this.presses.values()].some((p) => p.mode === 'stick');
    const [x, y] = touching ? this.stick : this.keyStick();
    const rx = Math.round(x * 100) / 100;
    const ry = Math.round(y * 100) / 100;
    if (rx === this.sent[0] && ry === this.sent[1]) return;
    const release = rx === 0 && ry === 0;
    if (!release && now - this.sentAt < STICK_INTERVAL) return;
    this.sent = [rx, ry];
    this.sentAt = now;
    this.send({ t: 'joystick', x: rx, y: ry });
  }
}
