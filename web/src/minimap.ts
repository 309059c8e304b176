// The minimap: a small corner map of a city scene, drawn from the "minimap" channel (streets,
// water, areas, doors with their names, markers) and the avatar's arrow from "minimapAvatar".
import type { MapAvatar, MapInfo } from './types';

const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const rect = (r: unknown): [number, number, number, number] | null =>
  Array.isArray(r) && r.length === 4 && r.every((x) => typeof x === 'number' && Number.isFinite(x))
    ? (r as [number, number, number, number])
    : null;

/** Metres of town shown across the map: enough to read the doors around the avatar. */
const VIEW_WIDTH = 90;

export class MiniMapView {
  readonly canvas: HTMLCanvasElement;
  private map: MapInfo | null = null;
  private avatar: MapAvatar | null = null;
  private queued = false;

  constructor(parent: HTMLElement) {
    this.canvas = document.createElement('canvas');
    this.canvas.id = 'minimap';
    this.canvas.hidden = true;
    parent.appendChild(this.canvas);
    new ResizeObserver(() => this.queue()).observe(this.canvas);
  }

  get shown(): boolean {
    return !this.canvas.hidden;
  }

  setMap(info: MapInfo | null): void {
    this.map = info && Array.isArray(info.size) ? info : null;
    this.canvas.hidden = !this.map;
    this.queue();
  }

  setAvatar(a: MapAvatar | null): void {
    this.avatar = a;
    this.queue();
  }

  /** One drawing per frame at most, however many updates came. */
  private queue(): void {
    if (this.queued || !this.map) return;
    this.queued = true;
    requestAnimationFrame(() => {
      this.queued = false;
      this.draw();
    });
  }

  private draw(): void {
    const m = this.map;
    if (!m) return;
    const cssW = this.canvas.clientWidth;
    const cssH = this.canvas.clientHeight;
    if (cssW === 0 || cssH === 0) return;
    const dpr = Math.min(window.devicePixelRatio || 1, 2);
    if (this.canvas.width !== Math.round(cssW * dpr)) this.canvas.width = Math.round(cssW * dpr);
    if (this.canvas.height !== Math.round(cssH * dpr)) this.canvas.height = Math.round(cssH * dpr);
    const g = this.canvas.getContext('2d');
    if (!g) return;
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, cssW, cssH);

    const sizeX = Math.max(1, num(m.size?.[0], 100));
    const sizeZ = Math.max(1, num(m.size?.[1], 100));
    // A window of the map around the avatar, kept inside the map; x east is right, z north up.
    const viewW = Math.min(VIEW_WIDTH, sizeX);
    const viewH = Math.min((viewW * cssH) / cssW, sizeZ);
    const scale = cssW / viewW;
    const ax = num(this.avatar?.pos?.[0], sizeX / 2);
    const az = num(this.avatar?.pos?.[1], sizeZ / 2);
    const cx = Math.min(Math.max(ax, viewW / 2), sizeX - viewW / 2);
    const cz = Math.min(Math.max(az, viewH / 2), sizeZ - viewH / 2);
    const X = (x: number) => (x - cx) * scale + cssW / 2;
    const Y = (z: number) => cssH / 2 - (z - cz) * scale;
    const fill = (r: [number, number, number, number], style: string) => {
      g.fillStyle = style;
      g.fillRect(X(r[0]), Y(r[3]), (r[2] - r[0]) * scale, (r[3] - r[1]) * scale);
    };

    g.fillStyle = 'rgba(222, 228, 208, 0.92)';
    g.fillRect(0, 0, cssW, cssH);
    for (const a of m.areas ?? []) {
      const r = rect(a?.rect);
      if (r) fill(r, '#c9dcb0');
    }
    for (const w of m.water ?? []) {
      const r = rect(w);
      if (r) fill(r, '#8fc1e3');
    }
    for (const s of m.streets ?? []) {
      const r = rect(s?.rect);
      if (r) fill(r, '#fbf8f0');
    }
    const taken: [number, number, number, number][] = [];
    const free = (b: [number, number, number, number]) =>
      !taken.some((t) => b[0] < t[2] && t[0] < b[2] && b[1] < t[3] && t[1] < b[3]);
    const text = (s: string, x: number, y: number, style: string, font: string) => {
      g.font = font;
      const w = g.measureText(s).width;
      const box: [number, number, number, number] = [x - w / 2 - 1, y - 6, x + w / 2 + 1, y + 6];
      if (box[2] < 0 || box[0] > cssW || box[3] < 0 || box[1] > cssH || !free(box)) return;
      taken.push(box);
      g.lineWidth = 3;
      g.strokeStyle = 'rgba(255,255,255,0.85)';
      g.strokeText(s, x, y);
      g.fillStyle = style;
      g.fillText(s, x, y);
    };
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    // The avatar's arrow first claims its place, then doors, then the names of areas and streets.
    const px = X(ax);
    const py = Y(az);
    taken.push([px - 7, py - 7, px + 7, py + 7]);
    for (const d of m.doors ?? []) {
      const x = X(num(d?.pos?.[0], NaN));
      const y = Y(num(d?.pos?.[1], NaN));
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      g.fillStyle = '#c0502a';
      g.beginPath();
      g.arc(x, y, 2.6, 0, Math.PI * 2);
      g.fill();
      text(d.label || d.name || '', x, y - 8, '#5a2d18', '10px sans-serif');
    }
    for (const k of m.markers ?? []) {
      const x = X(num(k?.pos?.[0], NaN));
      const y = Y(num(k?.pos?.[1], NaN));
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      // Courier markers: the pick-up orange, the customer green, each with its place's name.
      const courier = k?.icon === 'takeout_pickup' ? '#f08a00' : k?.icon === 'takeout_drop' ? '#1f9d55' : '';
      g.fillStyle = courier || '#e2a400';
      g.beginPath();
      g.moveTo(x, y - 5);
      g.lineTo(x + 4, y);
      g.lineTo(x, y + 5);
      g.lineTo(x - 4, y);
      g.closePath();
      g.fill();
      if (courier) text(k.name || '', x, y - 8, courier, 'bold 10px sans-serif');
    }
    for (const a of [...(m.areas ?? []), ...(m.streets ?? [])]) {
      const r = rect(a?.rect);
      if (r && a.name) text(a.name, X((r[0] + r[2]) / 2), Y((r[1] + r[3]) / 2), '#4d5a48', '9px sans-serif');
    }
    if (this.avatar?.pos) {
      g.save();
      g.translate(px, py);
      g.rotate((num(this.avatar.heading, 0) * Math.PI) / 180);
      g.fillStyle = '#1f6fd1';
      g.strokeStyle = '#ffffff';
      g.lineWidth = 1.5;
      g.beginPath();
      g.moveTo(0, -7);
      g.lineTo(5, 5);
      g.lineTo(0, 2.5);
      g.lineTo(-5, 5);
      g.closePath();
      g.fill();
      g.stroke();
      g.restore();
    }
  }
}
