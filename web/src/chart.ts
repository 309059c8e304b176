// Line charts of the 'chart' widget: each named series is a polyline in an SVG, scaled so its
// values fill the box, with the highest and lowest value written at the side. x = 0 is drawn at
// the right: the series the server sends put the newest value there.
const SVG = 'http://www.w3.org/2000/svg';
export const W = 300;
export const H = 120;
export const PAD = 8;

export type ChartSeries = Record<string, Array<[number, number]>>;

function finitePoints(list: unknown): Array<[number, number]> {
  if (!Array.isArray(list)) return [];
  const out: Array<[number, number]> = [];
  for (const p of list) {
    if (Array.isArray(p) && p.length === 2 && Number.isFinite(p[0]) && Number.isFinite(p[1])) {
      out.push([Number(p[0]), Number(p[1])]);
    }
  }
  return out;
}

function fmt(v: number): string {
  return Math.abs(v) >= 100 ? v.toFixed(0) : v.toFixed(1);
}

export function makeChart(): HTMLElement {
  const el = document.createElement('div');
  el.className = 'w-chart';
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', `0 0 ${W} ${H}`);
  svg.setAttribute('preserveAspectRatio', 'none');
  el.appendChild(svg);
  const labels = document.createElement('div');
  labels.className = 'w-chart-labels';
  el.appendChild(labels);
  return el;
}

export interface ChartGeometry {
  /** Each series' points in the chart box (x = 0 at the right), sorted from x = 0 outwards. */
  lines: Array<{ name: string; points: Array<[number, number]> }>;
  min: number;
  max: number;
}

/** Where the series' points fall in a W × H box; points that are not two finite numbers drop. */
export function chartGeometry(series: unknown): ChartGeometry {
  const all: Array<[string, Array<[number, number]>]> = [];
  if (series && typeof series === 'object' && !Array.isArray(series)) {
    for (const [name, list] of Object.entries(series as Record<string, unknown>)) {
      const pts = finitePoints(list);
      if (pts.length) all.push([name, pts]);
    }
  }
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  for (const [, pts] of all) {
    for (const [x, y] of pts) {
      minX = Math.min(minX, x); maxX = Math.max(maxX, x);
      minY = Math.min(minY, y); maxY = Math.max(maxY, y);
    }
  }
  const spanX = maxX - minX || 1;
  const spanY = maxY - minY;
  const sx = (x: number) => W - PAD - ((x - minX) / spanX) * (W - 2 * PAD);
  // A flat series runs along the middle.
  const sy = (y: number) => (spanY ? H - PAD - ((y - minY) / spanY) * (H - 2 * PAD) : H / 2);
  return {
    lines: all.map(([name, pts]) => ({
      name,
      points: [...pts].sort((a, b) => a[0] - b[0]).map(([x, y]) => [sx(x), sy(y)] as [number, number]),
    })),
    min: all.length ? minY : 0,
    max: all.length ? maxY : 0,
  };
}

/** Redraws the chart's series; an empty series draws nothing (the chart is waiting). */
export function drawChart(el: HTMLElement, series: unknown): void {
  const svg = el.querySelector('svg');
  const labels = el.querySelector('.w-chart-labels') as HTMLElement | null;
  if (!svg || !labels) return;
  const key = JSON.stringify(series ?? null);
  if (el.dataset.drawn === key) return;
  el.dataset.drawn = key;
  svg.replaceChildren();
  labels.replaceChildren();
  const g = chartGeometry(series);
  el.classList.toggle('empty', g.lines.length === 0);
  if (!g.lines.length) return;
  for (const frac of [0, 0.5, 1]) {
    const grid = document.createElementNS(SVG, 'line');
    const y = PAD + frac * (H - 2 * PAD);
    grid.setAttribute('x1', String(PAD)); grid.setAttribute('x2', String(W - PAD));
    grid.setAttribute('y1', String(y)); grid.setAttribute('y2', String(y));
    grid.setAttribute('class', 'w-chart-grid');
    svg.appendChild(grid);
  }
  for (const { name, points } of g.lines) {
    const line = document.createElementNS(SVG, 'polyline');
    line.setAttribute('points', points.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(' '));
    line.setAttribute('class', 'w-chart-line');
    line.setAttribute('data-series', name);
    line.setAttribute('vector-effect', 'non-scaling-stroke');
    svg.appendChild(line);
    // The newest value (x = 0) gets a dot: a zero-length round-capped line stays round however
    // the box stretches the chart.
    const [nx, ny] = points[0];
    const dot = document.createElementNS(SVG, 'line');
    dot.setAttribute('x1', nx.toFixed(1)); dot.setAttribute('y1', ny.toFixed(1));
    dot.setAttribute('x2', nx.toFixed(1)); dot.setAttribute('y2', ny.toFixed(1));
    dot.setAttribute('vector-effect', 'non-scaling-stroke');
    dot.setAttribute('class', 'w-chart-dot');
    svg.appendChild(dot);
  }
  const hi = document.createElement('span');
  hi.className = 'w-chart-hi';
  hi.textContent = fmt(g.max);
  const lo = document.createElement('span');
  lo.className = 'w-chart-lo';
  lo.textContent = fmt(g.min);
  labels.append(hi, lo);
}
